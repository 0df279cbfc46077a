/*
 * Runs a statement that returns no rows and records how many rows it changed.
 */
#include "platform/db/command.h"

#include "platform/db/odbc.h"

long long Command::Execute() {
  // Reset first, so a call that throws leaves 0 rather than the previous count.
  RowsAffected = 0;
  const TOdbcHandle statement = ExecuteStatement(GetConnection(), Parsed, params_, TResult::None);
  RowsAffected = AffectedRows(GetConnection(), statement);
  return RowsAffected;
}
