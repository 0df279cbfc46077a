#include "platform/db/connection.h"

#include <algorithm>

#include "platform/db/odbc.h"
#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"

// --- Handles and diagnostics -----------------------------------------------------------------

TOdbcHandle::TOdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  const SQLRETURN rc = SQLAllocHandle(type, parent, &Handle);
  if (!Succeeded(rc)) {
    Handle = SQL_NULL_HANDLE;
    throw DbError("Не удалось получить дескриптор ODBC");
  }
}

TOdbcHandle::TOdbcHandle(TOdbcHandle&& other) noexcept
    : type_(other.type_), Handle(other.Handle) {
  other.Handle = SQL_NULL_HANDLE;
}

TOdbcHandle& TOdbcHandle::operator=(TOdbcHandle&& other) noexcept {
  if (this != &other) {
    Reset();
    type_ = other.type_;
    Handle = other.Handle;
    other.Handle = SQL_NULL_HANDLE;
  }
  return *this;
}

void TOdbcHandle::Reset() {
  if (Handle != SQL_NULL_HANDLE) SQLFreeHandle(type_, Handle);
  Handle = SQL_NULL_HANDLE;
}

std::vector<TDbErrorRecord> OdbcDiagnostics(const TOdbcHandle& handle) {
  std::vector<TDbErrorRecord> records;
  if (!handle) return records;
  for (SQLSMALLINT number = 1;; ++number) {
    std::u16string state(6, u'\0');
    std::u16string message(1024, u'\0');
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLGetDiagRecW(handle.Type(), handle.Get(), number, OdbcText(state), &native,
                       OdbcText(message), static_cast<SQLSMALLINT>(message.size()), &length);
    if (!Succeeded(rc)) break;
    state.resize(5);
    message.resize(std::min<std::size_t>(length, message.size() - 1));
    // The driver counts a message's length in bytes of UTF-8, which for Cyrillic exceeds its
    // UTF-16 characters: the rest of the buffer is zeros, which do not belong to the text.
    if (const std::size_t end = message.find(u'\0'); end != std::u16string::npos) message.resize(end);
    records.push_back({Utf16ToUtf8(state), static_cast<int>(native), Utf16ToUtf8(message)});
  }
  return records;
}

void Connection::TImpl::Check(SQLRETURN rc, const TOdbcHandle& handle) {
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return;
  auto records = OdbcDiagnostics(handle);
  if (records.empty()) records.push_back({{}, 0, "Ошибка ODBC (код " + std::to_string(rc) + ")"});
  Errors = records;
  throw DbError(std::move(records));
}

void Connection::TImpl::Fail(const std::string& message) {
  Errors = {TDbErrorRecord{{}, 0, message}};
  throw DbError(message);
}

// --- Connection strings ----------------------------------------------------------------------

namespace {

struct TKeyValue {
  std::string Key;
  std::string Value;
};

// Splits "key=value;key="quoted; value";..." as ADO reads it: blanks around keys and
// unquoted values are dropped, a value in double or single quotes may hold ';' and doubles its
// quote character to include it.
std::vector<TKeyValue> SplitAdoString(std::string_view text) {
  std::vector<TKeyValue> pairs;
  std::size_t pos = 0;
  auto trim = [](std::string s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
  };
  while (pos < text.size()) {
    const std::size_t equals = text.find('=', pos);
    const std::size_t semicolon = text.find(';', pos);
    if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
      // A piece without '=': nothing ADO would use.
      if (semicolon == std::string_view::npos) break;
      pos = semicolon + 1;
      continue;
    }
    TKeyValue pair;
    pair.Key = trim(std::string(text.substr(pos, equals - pos)));
    pos = equals + 1;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
      const char quote = text[pos++];
      while (pos < text.size()) {
        if (text[pos] == quote) {
          if (pos + 1 < text.size() && text[pos + 1] == quote) {
            pair.Value += quote;
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        pair.Value += text[pos++];
      }
      const std::size_t end = text.find(';', pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      const std::size_t end = text.find(';', pos);
      pair.Value = trim(std::string(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos)));
      pos = end == std::string_view::npos ? text.size() : end + 1;
    }
    if (!pair.Key.empty()) pairs.push_back(std::move(pair));
  }
  return pairs;
}

// An ODBC attribute value in braces, '}' doubled, so that ';' and '=' in a password are safe.
std::string Braced(const std::string& value) {
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

void Append(std::string& odbc, std::string_view piece) {
  while (!piece.empty() && (piece.front() == ';' || piece.front() == ' ')) piece.remove_prefix(1);
  while (!piece.empty() && (piece.back() == ';' || piece.back() == ' ')) piece.remove_suffix(1);
  if (piece.empty()) return;
  if (!odbc.empty()) odbc += ';';
  odbc += piece;
}

// Whether the ODBC string leaves the connection's character set at UTF-8 (ours adds utf8mb4).
bool UsesUtf8(const std::string& odbc) {
  const std::string upper = UpperCase(odbc);
  const std::size_t at = upper.find("CHARSET=");
  return at == std::string::npos || upper.compare(at + 8, 4, "UTF8") == 0;
}

}  // namespace

std::string OdbcConnectionString(std::string_view adoString, const std::string& userName,
                                 const std::string& password, int timeoutSeconds,
                                 int connectTimeoutSeconds) {
  std::string odbc;
  for (const auto& [key, value] : SplitAdoString(adoString)) {
    if (SameText(key, "Provider") || SameText(key, "Persist Security Info") ||
        SameText(key, "User ID") || SameText(key, "UID") || SameText(key, "Password") ||
        SameText(key, "PWD"))
      continue;
    if (SameText(key, "Extended Properties"))
      Append(odbc, value);
    else if (SameText(key, "Data Source"))
      Append(odbc, "DSN=" + value);
    else
      Append(odbc, key + "=" + value);
  }
  // The Unicode functions carry all of Unicode; the connection must too, or Cyrillic would be
  // narrowed by the server.
  const std::string upper = UpperCase(odbc);
  if (upper.find("CHARSET=") == std::string::npos && upper.find("CHARSET =") == std::string::npos)
    Append(odbc, "CHARSET=utf8mb4");
  // The driver ignores the statement time-out attribute; its network time-outs bound every
  // wait for the server instead, so a hung server fails a statement rather than the program.
  if (timeoutSeconds > 0 && upper.find("READ_TIMEOUT=") == std::string::npos)
    Append(odbc, "READ_TIMEOUT=" + std::to_string(timeoutSeconds) +
                     ";WRITE_TIMEOUT=" + std::to_string(timeoutSeconds));
  // The driver ignores the login time-out attribute as well, and its read time-out does not
  // cover the server's greeting: a server that accepts and stays silent would hold the
  // connect for ever. CONN_TIMEOUT bounds the TCP connect and the wait for the greeting.
  if (connectTimeoutSeconds > 0 && upper.find("CONN_TIMEOUT=") == std::string::npos)
    Append(odbc, "CONN_TIMEOUT=" + std::to_string(connectTimeoutSeconds));
  Append(odbc, "UID=" + Braced(userName));
  Append(odbc, "PWD=" + Braced(password));
  return odbc;
}

namespace {

// Whether the ADO string sets ODBC key `key`, at the top or inside Extended Properties.
bool SetsKey(std::string_view adoString, std::string_view key) {
  for (const auto& pair : SplitAdoString(adoString)) {
    if (SameText(pair.Key, key)) return true;
    if (SameText(pair.Key, "Extended Properties"))
      for (const auto& inner : SplitAdoString(pair.Value))
        if (SameText(inner.Key, key)) return true;
  }
  return false;
}

// A value for the ODBC string inside ADO double quotes: braced with '}' doubled (a path may hold
// ';' or '='), then '"' doubled for ADO.
std::string AdoQuotedOdbcValue(std::string_view value) {
  std::string out = "\"";
  for (const char c : Braced(std::string(value))) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace

std::string WithTls(std::string_view adoString, std::string_view caFile) {
  std::string text(adoString);
  while (!text.empty() && (text.back() == ';' || text.back() == ' ')) text.pop_back();
  const auto add = [&text](const std::string& piece) { text += (text.empty() ? "" : ";") + piece; };
  if (!caFile.empty() && !SetsKey(adoString, "SSLCA")) add("SSLCA=" + AdoQuotedOdbcValue(caFile));
  if (!SetsKey(adoString, "SSLVERIFY")) add("SSLVERIFY=1");
  if (!SetsKey(adoString, "FORCETLS")) add("FORCETLS=1");
  return text;
}

TTlsFailure TlsFailureOf(const DbError& error) {
  // The driver reports every TLS fault as client error 2026 "TLS/SSL error: <reason>"; the
  // reason is OpenSSL's or the connector's text.
  static constexpr struct {
    std::string_view Text;
    TTlsFailure Failure;
  } kReasons[] = {
      // First the file's faults: "no certificate or crl found" is what a file that holds no
      // certificate (or a folder) gives.
      {"No such file", TTlsFailure::CaFileUnreadable},
      {"Permission denied", TTlsFailure::CaFileUnreadable},
      {"no certificate or crl found", TTlsFailure::CaFileUnreadable},
      {"PEM", TTlsFailure::CaFileUnreadable},
      {"does not support", TTlsFailure::ServerWithoutTls},
      {"doesn't support", TTlsFailure::ServerWithoutTls},
      {"certificate", TTlsFailure::CertificateNotVerified},
  };
  for (const auto& record : error.Records()) {
    if (record.NativeError != 2026 && record.Message.find("TLS/SSL error") == std::string::npos) continue;
    for (const auto& reason : kReasons)
      if (record.Message.find(reason.Text) != std::string::npos) return reason.Failure;
    return TTlsFailure::Other;
  }
  return TTlsFailure::None;
}

std::vector<std::string> OdbcDriverNames() {
  std::vector<std::string> names;
  try {
    TOdbcHandle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    SQLSetEnvAttr(environment.Get(), SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
      std::u16string name(512, u'\0');
      std::u16string attributes(2048, u'\0');
      SQLSMALLINT nameLength = 0;
      SQLSMALLINT attributesLength = 0;
      const SQLRETURN rc = SQLDriversW(environment.Get(), direction, OdbcText(name),
                                       static_cast<SQLSMALLINT>(name.size()), &nameLength,
                                       OdbcText(attributes),
                                       static_cast<SQLSMALLINT>(attributes.size()),
                                       &attributesLength);
      if (!Succeeded(rc)) break;
      name.resize(std::min<std::size_t>(nameLength, name.size() - 1));
      names.push_back(Utf16ToUtf8(name));
      direction = SQL_FETCH_NEXT;
    }
  } catch (const DbError&) {
  }
  return names;
}

// --- Connection ------------------------------------------------------------------------------

Connection::Connection() : impl_(std::make_unique<TImpl>()) {}

Connection::~Connection() { Disconnect(); }

bool Connection::Connected() const { return impl_->Open; }
bool Connection::InTransaction() const { return impl_->Transaction; }
const std::vector<TDbErrorRecord>& Connection::Errors() const { return impl_->Errors; }

void Connection::Open(const std::string& userName, const std::string& password) {
  Close();
  auto& impl = *impl_;
  impl.Errors.clear();
  if (!impl.Environment) {
    impl.Environment = TOdbcHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    impl.Check(SQLSetEnvAttr(impl.Environment.Get(), SQL_ATTR_ODBC_VERSION,
                             reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
               impl.Environment);
  }
  TOdbcHandle dbc(SQL_HANDLE_DBC, impl.Environment.Get());
  SQLSetConnectAttrW(dbc.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(0, ConnectionTimeout))), 0);
  std::string odbcText =
      OdbcConnectionString(ConnectionString, userName, password, CommandTimeout, ConnectionTimeout);
  impl.Utf8Data = UsesUtf8(odbcText);
  std::u16string odbc = Utf8ToUtf16(odbcText);
  const SQLRETURN rc = SQLDriverConnectW(dbc.Get(), nullptr, OdbcText(odbc), SQL_NTS, nullptr, 0,
                                         nullptr, SQL_DRIVER_NOPROMPT);
  // The string held the password: do not leave it in freed memory.
  std::fill(odbc.begin(), odbc.end(), u'\0');
  std::fill(odbcText.begin(), odbcText.end(), '\0');
  impl.Check(rc, dbc);
  // Warnings of the open stay in the error collection, as the program's check reads it.
  if (rc == SQL_SUCCESS_WITH_INFO) impl.Errors = OdbcDiagnostics(dbc);
  impl.Dbc = std::move(dbc);
  impl.Open = true;
  impl.Transaction = false;
  if (OnAfterOpen) OnAfterOpen(*this);
}

void Connection::TakeOver(Connection& opened) {
  if (&opened == this) return;
  Close();
  std::swap(impl_, opened.impl_);
  if (impl_->Open && OnAfterOpen) OnAfterOpen(*this);
}

namespace {

// Runs one statement without parameters or rows on the connection; the driver's return code.
// Throws DbError when the connection cannot give a statement handle.
SQLRETURN RunText(Connection::TImpl& impl, std::u16string sql, TOdbcHandle& statement) {
  statement = TOdbcHandle(SQL_HANDLE_STMT, impl.Dbc.Get());
  return SQLExecDirectW(statement.Get(), OdbcText(sql), static_cast<SQLINTEGER>(sql.size()));
}

// ROLLBACK where nothing may be thrown: success or not.
bool TryRollback(Connection::TImpl& impl, TOdbcHandle& statement) {
  try {
    return Succeeded(RunText(impl, u"ROLLBACK", statement));
  } catch (const DbError&) {
    return false;
  }
}

}  // namespace

void Connection::Disconnect() {
  auto& impl = *impl_;
  if (!impl.Dbc) return;
  if (impl.Transaction) {
    TOdbcHandle statement;
    TryRollback(impl, statement);
  }
  SQLDisconnect(impl.Dbc.Get());
  impl.Dbc.Reset();
  impl.Open = false;
  impl.Transaction = false;
}

void Connection::Close() {
  const bool wasOpen = impl_->Open;
  Disconnect();
  if (wasOpen && OnAfterClose) OnAfterClose(*this);
}

// A transaction is begun and ended by statements while the connection stays in autocommit
// mode: two round trips to the server instead of three (switching autocommit off, the commit,
// switching it on again), which counts when a whole group starts a test at once.
void Connection::BeginTrans() {
  auto& impl = *impl_;
  if (!impl.Open) impl.Fail("Нет соединения с базой данных");
  if (impl.Transaction) impl.Fail("Транзакция уже начата");
  TOdbcHandle statement;
  impl.Check(RunText(impl, u"START TRANSACTION", statement), statement);
  impl.Transaction = true;
}

void Connection::CommitTrans() {
  auto& impl = *impl_;
  if (!impl.Open || !impl.Transaction) impl.Fail("Транзакция не начата");
  TOdbcHandle statement;
  impl.Check(RunText(impl, u"COMMIT", statement), statement);
  impl.Transaction = false;
}

void Connection::RollbackTrans() {
  auto& impl = *impl_;
  if (!impl.Open || !impl.Transaction) impl.Fail("Транзакция не начата");
  impl.Transaction = false;
  TOdbcHandle statement;
  if (TryRollback(impl, statement)) return;
  // The rollback failed (mostly: the connection is gone). Leaving the transaction open would
  // let later writes join it; disconnecting makes the server drop it, and the connection
  // check reconnects.
  auto records = OdbcDiagnostics(statement);
  if (records.empty()) records.push_back({{}, 0, "Не удалось откатить транзакцию"});
  impl.Errors = records;
  // The statement belongs to the connection: it is freed before the connection is, never after.
  statement.Reset();
  Disconnect();
  throw DbError(std::move(records));
}
