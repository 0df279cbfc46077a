// A server that accepts the connection and then says nothing must fail the open after the
// connection's time-out instead of holding the program for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/db/test_database.h"
#include "platform/db/silent_server.h"

TEST(SilentServer, OpenFailsAfterTheConnectionTimeout) {
  if (OdbcDriverNames().empty()) GTEST_SKIP() << "no ODBC drivers installed";
  TSilentServer silent;
  Connection connection;
  connection.ConnectionString = TestDbConnectionString(silent.Port());
  connection.ConnectionTimeout = 1;
  connection.CommandTimeout = 1;
  auto open = std::async(std::launch::async, [&] { connection.Open("nobody", "nothing"); });
  // Generous against a busy machine; without the time-out the open never returns.
  if (open.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the open still waits for the silent server after 20 s";
    silent.Close();  // hanging up frees the driver, so the test can end
  }
  EXPECT_THROW(open.get(), DbError);
  EXPECT_GE(silent.Accepted(), 1);
  EXPECT_FALSE(connection.Connected());
  ASSERT_FALSE(connection.Errors().empty());
}
