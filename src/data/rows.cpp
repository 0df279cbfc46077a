#include "data/rows.h"

std::unique_ptr<TQueryRows> RowsOf(Connection& connection, const char* sql) {
  auto rows = std::make_unique<TQueryRows>(connection);
  rows->Sql().SetSQL(sql);
  return rows;
}

TNamedIds ReadNamedIds(Query& query, const char* idField, const char* nameField) {
  query.Open();
  TNamedIds items;
  for (; !query.Eof(); query.Next())
    items.push_back({query.FieldByName(idField).AsInteger(), query.FieldByName(nameField).AsString()});
  query.Close();
  return items;
}

bool RowExists(Connection& connection, const char* sql, int id) {
  Query query(connection);
  query.SetSQL(sql);
  query.SetIntegerParam("id", id);
  query.Open();
  return query.RecordCount() > 0;
}
