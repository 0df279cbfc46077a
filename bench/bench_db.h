// What the database benchmarks share: the settings scripts/with-test-db puts in the environment,
// the ODBC driver the program itself would pick, and one-line statements for their fixtures.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/case_mapping.h"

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

// Opens `db` on the test database at VESK_TEST_DB_PORT as the client's account, over TLS
// verified against VESK_TEST_DB_CA as the program connects.
inline void OpenBenchDb(Connection& db) {
  db.ConnectionString = WithTls("Provider=MSDASQL.1;Extended Properties=\"Driver=" + BenchDriver() +
                                    ";SERVER={127.0.0.1};DATABASE=ravn;PORT=" + BenchSetting("VESK_TEST_DB_PORT") +
                                    ";COLUMN_SIZE_S32=1\"",
                                BenchSetting("VESK_TEST_DB_CA"));
  db.Open(BenchSetting("VESK_TEST_DB_USER", "vesk_desk"), BenchSetting("VESK_TEST_DB_PASSWORD", "vesk-desk-2026"));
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
