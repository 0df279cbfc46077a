// A database connection over ODBC (unixODBC and the MariaDB driver, through the driver's Unicode
// functions). The program describes it with an ADO-style connection string, as its
// configuration stores it, for example
//   Provider=MSDASQL.1;Persist Security Info=False;Extended Properties="Driver=MySQL ODBC;
//   SERVER={127.0.0.1};DATABASE=ravn;PORT=3307;COLUMN_SIZE_S32=1"
// Opening turns that into an ODBC connection string (the Extended Properties, the other keys
// that are not ADO's own, the character set and time-outs the driver needs, the user and
// password) without changing ConnectionString itself. All texts are UTF-8.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db_error.h"

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  std::string ConnectionString;  // ADO style, see above
  // Seconds a statement may wait for the server; 0 = no limit. The value in force when the
  // connection opens applies to it (the driver enforces it as its network read and write
  // time-outs and cannot change them on an open connection).
  int CommandTimeout = 30;
  // Seconds an open may wait for the TCP connect and again for the server's greeting; 0 = no
  // limit. A server that accepts and then says nothing fails the open after this time.
  int ConnectionTimeout = 15;

  // The value of every statement parameter named :session that the statement leaves unset: the
  // key the server's login handed out, which the server's procedures take as their first
  // argument. Kept across Close and Open (a reconnect stays in the session). A secret: never
  // written anywhere.
  std::string Session;
  // Fired after a successful Open and after Close of an open connection.
  std::function<void(Connection&)> OnAfterOpen;
  std::function<void(Connection&)> OnAfterClose;

  // Closes first when open. Clears Errors(). Throws DbError when the driver refuses; the
  // driver's records are then also in Errors(). Warnings of a successful open stay in Errors().
  void Open(const std::string& userName, const std::string& password);
  // Rolls back an open transaction and disconnects; never throws (a connection the server
  // has already dropped closes quietly).
  void Close();
  bool Connected() const;
  // Takes over the open connection of `opened` (made on another thread, for instance, so that
  // the wait for the server never holds up the window): this connection is closed first, then
  // has the other's driver connection and error collection; `opened` is left closed.
  // OnAfterOpen fires when the taken connection is open.
  void TakeOver(Connection& opened);

  // One transaction at a time; each throws DbError on failure (BeginTrans also when one is
  // already open or the connection is closed). RollbackTrans ends the transaction state even
  // when the rollback itself fails, so the connection can be used or closed afterwards.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const;

  // The error collection: the driver's records of the last operation on this connection that
  // failed or warned (the open, a statement, a transaction call).
  const std::vector<TDbErrorRecord>& Errors() const;

  struct TImpl;  // the ODBC handles; used by Query and Command
  TImpl& Impl() { return *impl_; }

 private:
  void Disconnect();
  std::unique_ptr<TImpl> impl_;
};

// The ODBC connection string that Open uses for an ADO-style string and the credentials:
// ADO's own keys (Provider, Persist Security Info) are dropped, Extended Properties are taken
// as written, "Data Source" becomes DSN, other keys are kept; CHARSET=utf8mb4 is added unless
// the string names a character set; a positive `timeoutSeconds` adds the driver's read and
// write time-outs and a positive `connectTimeoutSeconds` its connect time-out, unless the
// string sets them; user and password come last, braced.
std::string OdbcConnectionString(std::string_view adoString, const std::string& userName,
                                 const std::string& password, int timeoutSeconds = 0,
                                 int connectTimeoutSeconds = 0);

// `adoString` with the driver's keys for TLS added: the connection is encrypted and the server's
// certificate verified (its chain against `caFile`, or against the system's trusted
// authorities when `caFile` is empty, and its name against the server's address), else the
// open fails. A key the string already sets (SSLCA, SSLVERIFY, FORCETLS, at the top or in
// Extended Properties) is left as written. Verification is what makes the driver insist on
// TLS: FORCETLS alone lets it fall back to plain text on a server without TLS.
std::string WithTls(std::string_view adoString, std::string_view caFile);

// Why an open failed on the TLS layer, from the driver's records.
enum class TTlsFailure {
  None,                    // not a TLS failure (refused login, no server, ...)
  ServerWithoutTls,        // the server offers no TLS
  CertificateNotVerified,  // the chain does not lead to a trusted authority, or the name differs
  CaFileUnreadable,        // the authority's certificate file is missing or not a certificate
  Other,
};
TTlsFailure TlsFailureOf(const DbError& error);

// Names of the installed ODBC drivers in the driver manager's order (the order of
// odbcinst.ini); empty when there are none or the driver manager cannot list them.
std::vector<std::string> OdbcDriverNames();
