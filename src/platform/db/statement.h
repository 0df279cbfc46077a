// What queries and commands share: the SQL text with named parameters and their values.
// Parameters are written ":name" (letters, digits, '_'); names compare case-insensitively; the
// same name may appear several times and takes one value. A ':' inside a quoted literal
// ('...', "...", `...`) or a comment, and ":=", are left alone. Each parameter is declared
// (DataType) and then given a value; a parameter never given one goes to the server as NULL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/value.h"

struct TParameter {
  std::string Name;  // without the ':', as first written in the SQL
  TDataType DataType = TDataType::Unknown;  // Unknown: taken from the value
  TDbValue Value;                           // monostate = NULL
};

// The SQL text with each parameter replaced by the ODBC marker '?', and for each marker the
// index of its parameter in `names` (names in order of first appearance) and its offset in
// `Text`.
struct TParsedSql {
  std::string Text;
  std::vector<std::string> Names;
  std::vector<std::size_t> Markers;
  std::vector<std::size_t> Offsets;
};
TParsedSql ParseNamedParameters(std::string_view sql);

class TDbStatement {
 public:
  explicit TDbStatement(Connection& connection) : connection_(&connection) {}
  virtual ~TDbStatement() = default;
  TDbStatement(const TDbStatement&) = delete;
  TDbStatement& operator=(const TDbStatement&) = delete;

  Connection& GetConnection() const { return *connection_; }
  void SetConnection(Connection& connection) { connection_ = &connection; }

  // Replaces the text and rebuilds the parameter list from it (values of parameters that keep
  // their name are kept). A query that is open is closed first.
  virtual void SetSQL(std::string_view sql);
  const std::string& SQL() const { return Sql; }

  std::vector<TParameter>& Params() { return params_; }
  // Throws DbError when the SQL has no such parameter.
  TParameter& ParamByName(std::string_view name);

  // Declare the type, then set the value: the usual way to fill a parameter.
  void SetStringParam(std::string_view name, std::string_view value);
  void SetIntegerParam(std::string_view name, long long value);
  void SetFloatParam(std::string_view name, double value);
  void SetBlobParam(std::string_view name, std::string bytes);
  void SetNullParam(std::string_view name, TDataType type);

 protected:
  std::string Sql;
  TParsedSql Parsed;
  std::vector<TParameter> params_;
  Connection* connection_;
};
