// The private test database that scripts/with-test-db starts: its settings come from the
// environment, and tests that need it skip when they are absent (a plain ctest without server).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/session_row.h"
#include "platform/text/case_mapping.h"

inline std::string TestDbSetting(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

inline bool TestDbAvailable() { return !TestDbSetting("VESK_TEST_DB_PORT").empty(); }

#define VESK_REQUIRE_TEST_DB()                                                              \
  do {                                                                                      \
    if (!TestDbAvailable())                                                                 \
      GTEST_SKIP() << "no test database: VESK_TEST_DB_PORT is not set (run the tests under " \
                      "scripts/with-test-db, as ./test does)";                              \
  } while (0)

// The first installed driver whose name holds "MySQL", as the program finds it.
inline std::string TestDbDriver() {
  for (const auto& name : OdbcDriverNames())
    if (UpperCase(name).find("MYSQL") != std::string::npos) return name;
  return "MariaDB Unicode";
}

// The CA certificate of the test server (scripts/with-test-db exports it; it lies in the
// server's folder).
inline std::string TestDbCa() {
  const std::string ca = TestDbSetting("VESK_TEST_DB_CA");
  return ca.empty() ? TestDbSetting("VESK_TEST_DB_DIR") + "/ca.pem" : ca;
}

// The program's kind of connection string for a server on 127.0.0.1 at `port`, without TLS: the
// client's account is refused on it.
inline std::string PlainTestDbConnectionString(const std::string& port) {
  return "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=" +
         TestDbDriver() + ";SERVER={127.0.0.1};DATABASE=ravn;PORT=" + port +
         ";COLUMN_SIZE_S32=1\"";
}

// The same over TLS, the server verified against `ca`, as the program connects.
inline std::string TestDbConnectionString(const std::string& port, const std::string& ca = TestDbCa()) {
  return WithTls(PlainTestDbConnectionString(port), ca);
}

inline std::string TestDbUser() { return TestDbSetting("VESK_TEST_DB_USER", "vesk_desk"); }
inline std::string TestDbPassword() { return TestDbSetting("VESK_TEST_DB_PASSWORD", "vesk-desk-2026"); }

// Opens `connection` on the test database as the client's account.
inline void OpenTestDb(Connection& connection) {
  connection.ConnectionString = TestDbConnectionString(TestDbSetting("VESK_TEST_DB_PORT"));
  connection.Open(TestDbUser(), TestDbPassword());
}

// Runs one statement of a test's fixture; InsertTestRow also returns the id it inserted.
inline void ExecTestSql(Connection& connection, const std::string& sql) {
  Command command(connection);
  command.SetSQL(sql);
  command.Execute();
}
inline int InsertTestRow(Connection& connection, const std::string& sql) {
  ExecTestSql(connection, sql);
  Query query(connection);
  query.SetSQL("select LAST_INSERT_ID() as id");
  query.Open();
  return query.FieldByName("id").AsInteger();
}

// The server's id of `connection`'s session.
inline long long ConnectionId(Connection& connection) {
  Query id(connection);
  id.SetSQL("select CONNECTION_ID() as id");
  id.Open();
  return id.FieldByName("id").AsLargeInt();
}

// Opens `connection` as the server's root over its socket, for a test's fixture: the rows it
// writes, checks and removes, since the client's account may touch no table; what the client
// does is still tested on a connection of the client's account.
inline void OpenTestDbAsRoot(Connection& connection) {
  connection.ConnectionString = "Provider=MSDASQL.1;Extended Properties=\"Driver=" + TestDbDriver() +
                                ";SERVER=localhost;SOCKET=" + TestDbSetting("VESK_TEST_DB_SOCKET") +
                                ";DATABASE=ravn;COLUMN_SIZE_S32=1\"";
  connection.Open("root", "");
}

// Ends a session from another connection, as a server that drops idle connections does (the
// server's root, who may end any account's connection).
inline void KillConnection(long long connectionId) {
  Connection killer;
  OpenTestDbAsRoot(killer);
  Command kill(killer);
  kill.SetSQL("KILL :id");
  kill.SetIntegerParam("id", connectionId);
  kill.Execute();
}

// Opens a session of account `accountId` on `connection`, as log_in does after a right
// password: a fresh key, whose hash the server's root writes into sessions with the account's
// role (or `role`, a role code, when given). A test of an operation needs a session of some
// role, not an account's password. The demo data's staff accounts: 1 administrator,
// 2 methodist, 3 director, 4 consultant.
inline void OpenTestSession(Connection& connection, int accountId, const std::string& role = "") {
  Connection root;
  OpenTestDbAsRoot(root);
  connection.Session = WriteSessionRow(root, accountId, role);
}
