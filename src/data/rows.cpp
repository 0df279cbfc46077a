/*
 * Helpers the stores share: they build unopened row sources, read a query whole into named ids or
 * a text table, and test whether a row exists.
 */
#include "data/rows.h"

std::unique_ptr<TQueryRows> RowsOf(Connection& connection, const char* sql) {
  auto rows = std::make_unique<TQueryRows>(connection);
  rows->Sql().SetSQL(sql);
  return rows;
}

TNamedIds ReadNamedIds(Query& query, const char* idField, const char* nameField) {
  query.Open();
  TNamedIds items;
  // Each row adds one pair, so an empty result yields an empty vector.
  for (; !query.Eof(); query.Next())
    items.push_back({query.FieldByName(idField).AsInteger(), query.FieldByName(nameField).AsString()});
  query.Close();
  return items;
}

TTextTable ReadTextTable(Query& query) {
  query.Open();
  TTextTable table;
  for (int i = 0; i < query.FieldCount(); ++i) table.Columns.push_back(query.Column(i).Name);
  for (; !query.Eof(); query.Next()) {
    std::vector<std::string>& row = table.Rows.emplace_back();
    for (int i = 0; i < query.FieldCount(); ++i) row.push_back(query.Fields(i).AsString());
  }
  query.Close();
  return table;
}

bool RowExists(Connection& connection, const char* sql, int id) {
  Query query(connection);
  query.SetSQL(sql);
  query.SetIntegerParam("id", id);
  query.Open();
  // Any row count above zero gives true, even when the procedure returns several rows.
  return query.RecordCount() > 0;
}
