/*
 * Rewrites SQL with :name parameters into ODBC's ? markers, keeps a statement's parameters and
 * runs statements. ParseNamedParameters records for each marker its parameter's index and its
 * offset in the rewritten text. SetSQL rebuilds params_ from those names, keeping values set
 * earlier under the same name. ExecuteStatement fills an unset :session, then either writes
 * integer values straight into the text for a statement without a result set, or builds one
 * TParamBuffer per parameter and binds every marker to its buffer before SQLExecDirectW.
 */
#include "platform/db/statement.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/db/odbc.h"
#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"

// --- Named parameters ------------------------------------------------------------------------

namespace {

// Only ASCII letters, digits and underscore count, so any other byte, including one of a
// multi-byte UTF-8 character, ends a name.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// A single pass in which quoted text and comments are copied unchanged, so a colon inside them is
// never a parameter. A repeated name shares one index: "a = :x or b = :X" gives Names ["x"],
// Markers [0, 0] and Text "a = ? or b = ?".
TParsedSql ParseNamedParameters(std::string_view sql) {
  TParsedSql parsed;
  parsed.Text.reserve(sql.size());
  std::size_t pos = 0;
  // end is clamped to the text's size, so npos or a position past the end copies the rest.
  auto copyUntil = [&](std::size_t end) {
    end = std::min(end, sql.size());
    parsed.Text.append(sql.substr(pos, end - pos));
    pos = end;
  };
  while (pos < sql.size()) {
    const char c = sql[pos];
    if (c == '\'' || c == '"' || c == '`') {
      // A quoted literal or name: up to the closing quote; a doubled quote or (outside
      // backquotes) a backslash escape does not close it.
      std::size_t end = pos + 1;
      while (end < sql.size()) {
        // A backslash skips the next character, so 'it\'s' stays one literal; inside backquotes it
        // is an ordinary character.
        if (sql[end] == '\\' && c != '`') {
          end += 2;
          continue;
        }
        if (sql[end] == c) {
          // A doubled quote, as in 'it''s', stays inside the literal.
          if (end + 1 < sql.size() && sql[end + 1] == c) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      // Copies through the closing quote; an unclosed quote copies the rest of the text.
      copyUntil(end + 1);
    } else if ((c == '-' && sql.substr(pos, 3) == "-- ") || c == '#') {
      // A "--" comment counts only with a following space, and "#" always starts one. Text is
      // copied up to the newline, which the next step copies as an ordinary character; without a
      // newline the rest is copied.
      copyUntil(sql.find('\n', pos));
    } else if (c == '/' && pos + 1 < sql.size() && sql[pos + 1] == '*') {
      const std::size_t end = sql.find("*/", pos + 2);
      // An unclosed block comment takes the rest of the text.
      copyUntil(end == std::string_view::npos ? sql.size() : end + 2);
    } else if (c == ':' && pos + 1 < sql.size() && IsNameChar(sql[pos + 1]) &&
               (pos == 0 || sql[pos - 1] != ':')) {
      // A colon preceded by a colon is left as text, so "x::name" has no parameter.
      std::size_t end = pos + 1;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      const std::string name(sql.substr(pos + 1, end - pos - 1));
      std::size_t index = 0;
      while (index < parsed.Names.size() && !SameText(parsed.Names[index], name)) ++index;
      if (index == parsed.Names.size()) parsed.Names.push_back(name);
      parsed.Markers.push_back(index);
      // Records the position of the '?' in Text, which WithIntegersWritten replaces.
      parsed.Offsets.push_back(parsed.Text.size());
      parsed.Text += '?';
      pos = end;
    } else {
      parsed.Text += c;
      ++pos;
    }
  }
  return parsed;
}

// --- Parameters ------------------------------------------------------------------------------

void TDbStatement::SetSQL(std::string_view sql) {
  // Sql keeps the text as given, while Parsed holds the rewritten text.
  Sql = std::string(sql);
  Parsed = ParseNamedParameters(Sql);
  std::vector<TParameter> params;
  // New parameters come in order of first appearance, Unknown and empty unless a same-named
  // parameter already had a type and value. Names no longer in the text are dropped.
  for (const auto& name : Parsed.Names) {
    TParameter param{name, TDataType::Unknown, {}};
    for (const auto& old : params_)
      if (SameText(old.Name, name)) {
        param.DataType = old.DataType;
        param.Value = old.Value;
      }
    params.push_back(std::move(param));
  }
  params_ = std::move(params);
}

// Throws for a name absent from the text, so the setters cannot add parameters.
TParameter& TDbStatement::ParamByName(std::string_view name) {
  for (auto& param : params_)
    if (SameText(param.Name, name)) return param;
  throw DbError("Параметр \"" + std::string(name) + "\" не найден в тексте запроса");
}

void TDbStatement::SetStringParam(std::string_view name, std::string_view value) {
  auto& param = ParamByName(name);
  param.DataType = TDataType::String;
  param.Value = std::string(value);
}

void TDbStatement::SetIntegerParam(std::string_view name, long long value) {
  auto& param = ParamByName(name);
  param.DataType = TDataType::Integer;
  param.Value = value;
}

void TDbStatement::SetFloatParam(std::string_view name, double value) {
  auto& param = ParamByName(name);
  param.DataType = TDataType::Float;
  param.Value = value;
}

void TDbStatement::SetBlobParam(std::string_view name, std::string bytes) {
  auto& param = ParamByName(name);
  param.DataType = TDataType::Blob;
  param.Value = std::move(bytes);
}

// The type is kept, so the NULL binds with that SQL type instead of as text.
void TDbStatement::SetNullParam(std::string_view name, TDataType type) {
  auto& param = ParamByName(name);
  param.DataType = type;
  param.Value = std::monostate{};
}

// --- Execution -------------------------------------------------------------------------------

namespace {

// The bytes one parameter sends, kept alive until the statement has run.
struct TParamBuffer {
  SQLSMALLINT CType = SQL_C_WCHAR;
  SQLSMALLINT SqlType = SQL_WVARCHAR;
  SQLULEN ColumnSize = 1;
  SQLSMALLINT Digits = 0;
  std::u16string Text;
  std::string Bytes;
  long long Integer = 0;
  double Float = 0;
  SQL_TIMESTAMP_STRUCT Stamp{};
  // An empty blob's data pointer points at this byte.
  char Empty = 0;
  SQLLEN Indicator = 0;

  // Points into this buffer, so the buffer must stay at one address until the statement has run.
  SQLPOINTER Data() {
    switch (CType) {
      case SQL_C_SBIGINT: return &Integer;
      case SQL_C_DOUBLE: return &Float;
      case SQL_C_TYPE_TIMESTAMP: return &Stamp;
      case SQL_C_BINARY: return Bytes.empty() ? &Empty : Bytes.data();
      default: return Text.data();
    }
  }
  // Binary gives its byte count and wide text its bytes including the zero; the fixed-size types
  // give 0.
  SQLLEN BufferLength() const {
    if (CType == SQL_C_BINARY) return static_cast<SQLLEN>(Bytes.size());
    if (CType == SQL_C_WCHAR) return static_cast<SQLLEN>((Text.size() + 1) * sizeof(char16_t));
    return 0;
  }
};

std::string NumberText(double value) {
  char buffer[64];
  // %.15g writes 0.1 as "0.1" and 1e20 as "1e+20".
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// Fail always throws, which is why the function can be noreturn.
[[noreturn]] void BadValue(Connection& connection, const TParameter& param, const std::string& what) {
  connection.Impl().Fail("Параметр \"" + param.Name + "\": " + what);
}

long long IntegerOf(Connection& connection, const TParameter& param) {
  if (const auto* integer = std::get_if<long long>(&param.Value)) return *integer;
  if (const auto* number = std::get_if<double>(&param.Value)) {
    // 9.2e18 is just below the largest long long, so the conversion cannot overflow.
    if (!std::isfinite(*number) || std::fabs(*number) > 9.2e18)
      BadValue(connection, param, "число вне допустимого диапазона");
    // nearbyint follows the current rounding mode; with the default, 2.5 becomes 2.
    return static_cast<long long>(std::nearbyint(*number));
  }
  const auto& text = std::get<std::string>(param.Value);
  long long value = 0;
  // Text is accepted when it holds an integer, trailing blanks allowed; otherwise BadValue throws.
  if (TryStrToInt64(text, value, {.TrailingBlanks = true})) return value;
  BadValue(connection, param, "\"" + text + "\" не является целым числом");
}

std::unique_ptr<TParamBuffer> MakeBuffer(Connection& connection, const TParameter& param) {
  auto buffer = std::make_unique<TParamBuffer>();
  TDataType type = param.DataType;
  // An untyped parameter takes its kind from its value; a NULL or text value binds as a string.
  if (type == TDataType::Unknown) {
    if (std::holds_alternative<long long>(param.Value))
      type = TDataType::Integer;
    else if (std::holds_alternative<double>(param.Value))
      type = TDataType::Float;
    else
      type = TDataType::String;
  }
  const bool isNull = IsNullValue(param.Value);
  if (isNull) buffer->Indicator = SQL_NULL_DATA;
  switch (type) {
    case TDataType::Integer:
      buffer->CType = SQL_C_SBIGINT;
      buffer->SqlType = SQL_BIGINT;
      // 19 is the number of digits of the largest BIGINT.
      buffer->ColumnSize = 19;
      if (!isNull) buffer->Integer = IntegerOf(connection, param);
      break;
    case TDataType::Float:
      buffer->CType = SQL_C_DOUBLE;
      buffer->SqlType = SQL_DOUBLE;
      buffer->ColumnSize = 15;
      // An integer value is widened to double; text in a Float parameter is an error.
      if (const auto* integer = std::get_if<long long>(&param.Value))
        buffer->Float = static_cast<double>(*integer);
      else if (const auto* number = std::get_if<double>(&param.Value))
        buffer->Float = *number;
      else if (!isNull)
        BadValue(connection, param, "ожидалось число");
      break;
    case TDataType::DateTime: {
      buffer->CType = SQL_C_TYPE_TIMESTAMP;
      buffer->SqlType = SQL_TYPE_TIMESTAMP;
      buffer->ColumnSize = 19;
      if (isNull) break;
      const auto* number = std::get_if<double>(&param.Value);
      // A date is held as a double; any other value throws.
      if (!number) BadValue(connection, param, "ожидалась дата");
      const TStamp stamp = DecodeStamp(*number);
      buffer->Stamp = {static_cast<SQLSMALLINT>(stamp.Year), stamp.Month, stamp.Day,
                       stamp.Hour, stamp.Minute, stamp.Second,
                       static_cast<SQLUINTEGER>(stamp.Millisecond) * 1000000u};
      break;
    }
    case TDataType::Blob:
      buffer->CType = SQL_C_BINARY;
      buffer->SqlType = SQL_LONGVARBINARY;
      if (const auto* bytes = std::get_if<std::string>(&param.Value)) buffer->Bytes = *bytes;
      else if (!isNull) BadValue(connection, param, "ожидались двоичные данные");
      // The column size is at least 1, even for an empty or NULL value.
      buffer->ColumnSize = std::max<SQLULEN>(1, buffer->Bytes.size());
      if (!isNull) buffer->Indicator = static_cast<SQLLEN>(buffer->Bytes.size());
      break;
    case TDataType::String:
    case TDataType::Unknown: {
      std::string text;
      if (const auto* s = std::get_if<std::string>(&param.Value)) text = *s;
      else if (const auto* integer = std::get_if<long long>(&param.Value)) text = std::to_string(*integer);
      else if (const auto* number = std::get_if<double>(&param.Value)) text = NumberText(*number);
      buffer->Text = Utf8ToUtf16(text);
      // More than 4000 UTF-16 units binds as long text, the same limit reading uses to mark a
      // column Long.
      const bool isLong = buffer->Text.size() > 4000;
      buffer->SqlType = isLong ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
      buffer->ColumnSize = std::max<SQLULEN>(1, buffer->Text.size());
      // The length is in bytes and leaves out the zero; a NULL keeps SQL_NULL_DATA.
      if (!isNull) buffer->Indicator = static_cast<SQLLEN>(buffer->Text.size() * sizeof(char16_t));
      break;
    }
  }
  return buffer;
}

// The text of a statement with its integer parameters written in as numbers; empty when a
// parameter is of another kind. A statement without markers goes to the server as it is,
// while one with markers is prepared there first and closed after: three commands for the
// server instead of one, for every insert of a student's start of a test.
std::string WithIntegersWritten(const TParsedSql& parsed, const std::vector<TParameter>& params) {
  // With id = -5, "DELETE FROM t WHERE id = ?" becomes "DELETE FROM t WHERE id = (-5)".
  std::string text;
  text.reserve(parsed.Text.size() + 8 * parsed.Offsets.size());
  std::size_t from = 0;
  for (std::size_t marker = 0; marker < parsed.Markers.size(); ++marker) {
    const TParameter& param = params[parsed.Markers[marker]];
    const bool integerType = param.DataType == TDataType::Integer || param.DataType == TDataType::Unknown;
    const auto* value = std::get_if<long long>(&param.Value);
    // A marker whose parameter is not integer-typed or holds something other than an integer or
    // NULL makes the whole result empty, and the caller binds instead.
    if (!integerType || !(value || IsNullValue(param.Value))) return {};
    text.append(parsed.Text, from, parsed.Offsets[marker] - from);
    // A negative number in brackets: "3--5" must not read as the start of a comment.
    if (!value) text += "NULL";
    else if (*value < 0) text += "(" + std::to_string(*value) + ")";
    else text += std::to_string(*value);
    // Moves past the one '?' character the marker occupied.
    from = parsed.Offsets[marker] + 1;
  }
  text.append(parsed.Text, from, std::string::npos);
  return text;
}

// The statement's parameters with an unset :session given the connection's Session; nullptr
// when there is none to fill (the parameters go as they are, without a copy).
std::unique_ptr<std::vector<TParameter>> WithSession(const Connection& connection,
                                                     const std::vector<TParameter>& params) {
  // SetSQL keeps names unique, so at most one parameter can match. The copy leaves the caller's
  // parameters untouched.
  for (std::size_t i = 0; i < params.size(); ++i) {
    const TParameter& param = params[i];
    if (!SameText(param.Name, "session") || param.DataType != TDataType::Unknown || !IsNullValue(param.Value))
      continue;
    auto filled = std::make_unique<std::vector<TParameter>>(params);
    (*filled)[i].DataType = TDataType::String;
    (*filled)[i].Value = connection.Session;
    return filled;
  }
  return nullptr;
}

}  // namespace

// Fills :session, checks that the connection is open and the text is not empty, then allocates a
// statement handle on the connection.
TOdbcHandle ExecuteStatement(Connection& connection, const TParsedSql& parsed,
                             const std::vector<TParameter>& givenParams, TResult result) {
  const auto withSession = WithSession(connection, givenParams);
  const std::vector<TParameter>& params = withSession ? *withSession : givenParams;
  auto& impl = connection.Impl();
  if (!impl.Open) impl.Fail("Нет соединения с базой данных");
  if (parsed.Text.empty()) impl.Fail("Текст запроса пуст");
  TOdbcHandle statement(SQL_HANDLE_STMT, impl.Dbc.Get());
  // A negative time-out becomes 0, which ODBC takes as no time-out; the call's result is not
  // checked.
  SQLSetStmtAttrW(statement.Get(), SQL_ATTR_QUERY_TIMEOUT,
                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(0, connection.CommandTimeout))), 0);

  // Writing numbers in is tried only for statements without a result set and with markers; an
  // empty result means binding.
  const std::string written = result == TResult::None && !parsed.Markers.empty()
                                  ? WithIntegersWritten(parsed, params)
                                  : std::string();
  // The bound values live until the statement has run.
  std::vector<std::unique_ptr<TParamBuffer>> buffers;
  if (written.empty()) {
    // One buffer per parameter, not per marker, so a repeated name binds all its markers to one
    // buffer. unique_ptr keeps each buffer at a fixed address while the vector grows.
    for (const auto& param : params) buffers.push_back(MakeBuffer(connection, param));
    // ODBC numbers parameter markers from 1.
    for (std::size_t marker = 0; marker < parsed.Markers.size(); ++marker) {
      auto& buffer = *buffers[parsed.Markers[marker]];
      impl.Check(SQLBindParameter(statement.Get(), static_cast<SQLUSMALLINT>(marker + 1),
                                  SQL_PARAM_INPUT, buffer.CType, buffer.SqlType, buffer.ColumnSize,
                                  buffer.Digits, buffer.Data(), buffer.BufferLength(),
                                  &buffer.Indicator),
                 statement);
    }
  }
  std::u16string text = Utf8ToUtf16(written.empty() ? parsed.Text : written);
  // The length is passed in UTF-16 units, so the text needs no terminating zero.
  impl.Check(SQLExecDirectW(statement.Get(), OdbcText(text), static_cast<SQLINTEGER>(text.size())),
             statement);
  // Any result set stays open on the returned handle for the caller. The parameter buffers are
  // freed only after SQLExecDirectW has run.
  return statement;
}

long long AffectedRows(Connection& connection, const TOdbcHandle& statement) {
  SQLLEN rows = 0;
  connection.Impl().Check(SQLRowCount(statement.Get(), &rows), statement);
  // A negative count, such as -1 when the driver cannot tell, becomes 0.
  return rows < 0 ? 0 : static_cast<long long>(rows);
}
