// What the database benchmarks share: the settings scripts/with-test-db puts in the environment,
// the ODBC driver the program itself would pick, and one-line statements for their fixtures.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/case_mapping.h"
#include "../tests/platform/db/session_row.h"

inline std::string BenchSetting(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// The first installed driver whose name holds "MySQL", as the program finds it.
inline std::string BenchDriver() {
  for (const auto& name : OdbcDriverNames())
    if (UpperCase(name).find("MYSQL") != std::string::npos) return name;
  return "MariaDB Unicode";
}

// The test database at VESK_TEST_DB_PORT over TLS verified against VESK_TEST_DB_CA, as the
// program connects.
inline std::string BenchConnectionString() {
  return WithTls("Provider=MSDASQL.1;Extended Properties=\"Driver=" + BenchDriver() +
                     ";SERVER={127.0.0.1};DATABASE=ravn;PORT=" + BenchSetting("VESK_TEST_DB_PORT") +
                     ";COLUMN_SIZE_S32=1\"",
                 BenchSetting("VESK_TEST_DB_CA"));
}

// Opens `db` on the test database as the client's account, as the program connects.
inline void OpenBenchDb(Connection& db) {
  db.ConnectionString = BenchConnectionString();
  db.Open(BenchSetting("VESK_TEST_DB_USER", "vesk_desk"), BenchSetting("VESK_TEST_DB_PASSWORD", "vesk-desk-2026"));
}

// Opens `db` the same way as the server's root, for a benchmark that times reads of rows the
// client's account may not read (the server's number sequences) over the program's own path.
inline void OpenBenchDbOverTlsAsRoot(Connection& db) {
  db.ConnectionString = BenchConnectionString();
  db.Open("root", "");
}

// Opens `db` on the same server as the server's root over its socket (VESK_TEST_DB_SOCKET), for
// what the client's account may not do: a benchmark's fixture rows and the bare reads of its
// peers. The program's own operations stay on OpenBenchDb's connection with a session.
inline void OpenBenchDbAsRoot(Connection& db) {
  db.ConnectionString = "Provider=MSDASQL.1;Extended Properties=\"Driver=" + BenchDriver() +
                        ";SERVER=localhost;SOCKET=" + BenchSetting("VESK_TEST_DB_SOCKET") +
                        ";DATABASE=ravn;COLUMN_SIZE_S32=1\"";
  db.Open("root", "");
}

// Opens a session of account `accountId` on `db` as log_in does after a right password (a fresh
// key whose hash root writes into sessions, with the account's role or `role` when given), as
// the tests do. The demo's staff accounts: 1 administrator, 2 methodist, 3 director, 4 consultant.
inline void OpenBenchSession(Connection& db, int accountId, const std::string& role = "") {
  Connection root;
  OpenBenchDbAsRoot(root);
  db.Session = WriteSessionRow(root, accountId, role);
}

inline long long Scalar(Connection& db, const std::string& sql) {
  Query q(db);
  q.SetSQL(sql);
  q.Open();
  return q.Fields(0).AsLargeInt();
}

inline void Execute(Connection& db, const std::string& sql) {
  Command c(db);
  c.SetSQL(sql);
  c.Execute();
}
