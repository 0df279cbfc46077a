// What the stores share: a key with its display text (the items of a combo box), the row source
// of a list made from a store's query, and the rule every store operation follows.
//
// A store operation is one transaction (RunTransaction) or, where the write is a single
// statement, one statement (RunStatement, which inside a transaction the caller holds runs as
// part of it): either is run again when the
// server refuses it under load (deadlock, lock wait time-out). A failure is thrown as DbError
// with nothing written; a store never shows anything. The screen that started the operation
// catches it and tells the user.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/query_rows.h"

class Connection;

struct TNamedId {
  int Id = 0;
  std::string Name;
  bool operator==(const TNamedId&) const = default;
};
using TNamedIds = std::vector<TNamedId>;

// The rows of `sql` as a list's row source on `connection`, not opened yet.
std::unique_ptr<TQueryRows> RowsOf(Connection& connection, const char* sql);

// Whether `sql` (with an integer parameter :id) returns a row.
bool RowExists(Connection& connection, const char* sql, int id);

// A query's result read whole, for printing: its column names and every row's values as text
// (NULL as empty).
struct TTextTable {
  std::vector<std::string> Columns;
  std::vector<std::vector<std::string>> Rows;
};
// Opens `query`, reads it into a table and closes it.
TTextTable ReadTextTable(Query& query);

// Reads (integer column `idField`, text column `nameField`) pairs of `query`, opening it.
TNamedIds ReadNamedIds(Query& query, const char* idField, const char* nameField);
