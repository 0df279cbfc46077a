// A statement run for its effect (insert, update, delete), with parameters.
#pragma once

#include "platform/db/statement.h"

class Command : public TDbStatement {
 public:
  explicit Command(Connection& connection) : TDbStatement(connection) {}

  // Runs the SQL; returns the number of rows it changed (also kept in RowsAffected).
  // Throws DbError.
  long long Execute();
  long long RowsAffected = 0;
};
