// Inside the data-access layer only: the ODBC handles behind Connection, Query and Command,
// the one place where return codes are checked and turned into DbError.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/statement.h"

// Owns one ODBC handle and frees it.
class TOdbcHandle {
 public:
  TOdbcHandle() = default;
  // Allocates a handle of `type` under `parent` (SQL_NULL_HANDLE for an environment).
  TOdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  ~TOdbcHandle() { Reset(); }
  TOdbcHandle(TOdbcHandle&& other) noexcept;
  TOdbcHandle& operator=(TOdbcHandle&& other) noexcept;

  SQLHANDLE Get() const { return Handle; }
  SQLSMALLINT Type() const { return type_; }
  explicit operator bool() const { return Handle != SQL_NULL_HANDLE; }
  void Reset();

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE Handle = SQL_NULL_HANDLE;
};

inline bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The diagnostic records of a handle, messages in UTF-8.
std::vector<TDbErrorRecord> OdbcDiagnostics(const TOdbcHandle& handle);

// SQLWCHAR is 16 bits with unixODBC: our UTF-16 strings pass as they are.
inline SQLWCHAR* OdbcText(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

struct Connection::TImpl {
  TOdbcHandle Environment;
  TOdbcHandle Dbc;
  bool Open = false;
  bool Transaction = false;
  // The connection's character set is UTF-8, so text columns are fetched as narrow UTF-8 and
  // converted by us: the driver converts to UTF-16 through a fresh iconv descriptor per
  // value, which would triple the time of a large fetch.
  bool Utf8Data = true;
  std::vector<TDbErrorRecord> Errors;

  // Returns when `rc` is a success or a warning; otherwise stores the handle's records in
  // Errors and throws DbError with them.
  void Check(SQLRETURN rc, const TOdbcHandle& handle);
  // Throws DbError with a message of our own (stored in Errors too).
  [[noreturn]] void Fail(const std::string& message);
};

// Runs `parsed` with `params` on an open connection with its command time-out; returns the
// statement handle, positioned before its result set when it has one. Throws DbError. A
// statement that returns no rows (`TResult::None`) and has only integer parameters goes with
// the numbers written into its text.
enum class TResult { Rows, None };
TOdbcHandle ExecuteStatement(Connection& connection, const TParsedSql& parsed,
                             const std::vector<TParameter>& params, TResult result);
// Rows changed by an executed statement.
long long AffectedRows(Connection& connection, const TOdbcHandle& statement);
