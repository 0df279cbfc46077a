// The database session against the private MariaDB: the connection check with a server that
// goes away and comes back (and the question it asks meanwhile), and the last generated key.
#include "session/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/db/loopback_port.h"
#include "platform/db/test_database.h"
#include "platform/db/command.h"

namespace {

// The reconnect question answered from a list, remembering what was asked; it can act (start a
// server) just before it answers.
struct TScriptedQuestion {
  std::vector<bool> Answers;
  std::vector<std::pair<int, std::string>> Asked;  // attempt, reason
  std::function<void(std::size_t askedBefore)> BeforeAnswer;

  TReconnectQuestion Install() {
    return [this](int attempt, const std::string& reason) {
      if (BeforeAnswer) BeforeAnswer(Asked.size());
      Asked.emplace_back(attempt, reason);
      return Asked.size() <= Answers.size() && Answers[Asked.size() - 1];
    };
  }
};

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    Live.Open(TestDbConnectionString(TestDbSetting("VESK_TEST_DB_PORT")));
  }
  int CountDisciplines(const std::string& name) {
    Query count(Db);
    count.SetSQL("select Count(*) as c from ravn.disciplines where dname=:n");
    count.SetStringParam("n", name);
    count.Open();
    return count.FieldByName("c").AsInteger();
  }

  TSession Live;
  Connection& Db = Live.MainConnection;
};

}  // namespace

TEST_F(Session, HealthyConnectionPassesTheCheckSilently) {
  TScriptedQuestion question;
  Live.AskReconnect = question.Install();
  EXPECT_TRUE(Live.CheckConnection());
  EXPECT_TRUE(question.Asked.empty());
  EXPECT_EQ(Db.CommandTimeout, 10);
}

TEST_F(Session, KilledIdleConnectionReconnectsSilently) {
  TScriptedQuestion question;
  Live.AskReconnect = question.Install();
  const long long before = ConnectionId(Db);
  KillConnection(before);
  EXPECT_TRUE(Live.CheckConnection());
  EXPECT_TRUE(question.Asked.empty());
  EXPECT_EQ(Db.CommandTimeout, 20);
  EXPECT_NE(ConnectionId(Db), before);
}

// A server of its own, stopped and started again by the test (the shared one keeps serving
// the tests that run beside this one).
class SessionWithOwnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    Dir = std::filesystem::path(VESK_BINARY_DIR) / ("check-connection-" + std::to_string(getpid()));
    Port = std::to_string(FreeLoopbackPort());
    ASSERT_EQ(Script("start"), 0) << "scripts/db start failed";
    Live.Open(TestDbConnectionString(Port, (Dir / "ca.pem").string()));
  }
  void TearDown() override {
    if (!Dir.empty()) {
      Script("stop");
      std::filesystem::remove_all(Dir);
    }
  }

  int Script(const std::string& action) {
    const std::string command = "VESK_DB_DIR='" + Dir.string() + "' VESK_DB_PORT=" + Port +
                                " VESK_DB_DEMO=0 '" VESK_SOURCE_DIR "/scripts/db' " + action +
                                " >/dev/null 2>&1";
    return std::system(command.c_str());
  }

  // The server process frozen (SIGSTOP) until the returned guard is destroyed: it keeps its
  // port and accepts connections, but answers nothing.
  struct TFrozen {
    pid_t Pid = 0;
    ~TFrozen() {
      if (Pid > 0) kill(Pid, SIGCONT);
    }
  };
  std::unique_ptr<TFrozen> Freeze() {
    auto frozen = std::make_unique<TFrozen>();
    std::ifstream pidFile(Dir / "mysqld.pid");
    pidFile >> frozen->Pid;
    if (frozen->Pid > 0) kill(frozen->Pid, SIGSTOP);
    return frozen;
  }

  std::filesystem::path Dir;
  std::string Port;
  TSession Live;
  Connection& Db = Live.MainConnection;
};

TEST_F(SessionWithOwnServer, FrozenServerEndsInTheReconnectQuestionWithinTheTimeouts) {
  // Short time-outs for the test; the program's own are 10 to 30 s.
  Db.CommandTimeout = 1;
  Db.ConnectionTimeout = 1;
  Live.Open(TestDbConnectionString(Port, (Dir / "ca.pem").string()));
  const auto frozen = Freeze();
  ASSERT_GT(frozen->Pid, 0);

  TScriptedQuestion question;
  question.Answers = {true, false};
  Live.AskReconnect = question.Install();
  auto check = std::async(std::launch::async, [&] { return Live.CheckConnection(); });
  // The probe waits at most its time-out, and each reconnect at most the connect time-out.
  if (check.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the connection check still waits for the frozen server after 60 s";
    kill(frozen->Pid, SIGCONT);
  }
  EXPECT_FALSE(check.get());
  ASSERT_EQ(question.Asked.size(), 2u);
  EXPECT_EQ(question.Asked[0].first, 1);
  EXPECT_EQ(question.Asked[1].first, 2);
}

TEST_F(SessionWithOwnServer, FrozenServerFailsAStatementAfterTheCommandTimeout) {
  Db.CommandTimeout = 1;
  Live.Open(TestDbConnectionString(Port, (Dir / "ca.pem").string()));
  const auto frozen = Freeze();
  ASSERT_GT(frozen->Pid, 0);
  auto read = std::async(std::launch::async, [&] {
    Query query(Db);
    query.SetSQL("select 1 as one from dual");
    query.Open();
  });
  if (read.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the statement still waits for the frozen server after 30 s";
    kill(frozen->Pid, SIGCONT);
  }
  EXPECT_THROW(read.get(), DbError);
}

TEST_F(SessionWithOwnServer, ServerDownAsksUntilItIsBackOrTheUserGivesUp) {
  ASSERT_EQ(Script("stop"), 0);

  // Yes to the first question, yes to the second; the server is back before the third answer.
  TScriptedQuestion question;
  question.Answers = {true, true, true};
  question.BeforeAnswer = [&](std::size_t askedBefore) {
    if (askedBefore == 2) {
      ASSERT_EQ(Script("start"), 0);
    }
  };
  Live.AskReconnect = question.Install();
  EXPECT_TRUE(Live.CheckConnection());
  ASSERT_EQ(question.Asked.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(question.Asked[i].first, int(i) + 1);
    // The driver's text names the server it could not reach.
    EXPECT_NE(question.Asked[i].second.find("127.0.0.1"), std::string::npos) << question.Asked[i].second;
  }
  Query works(Db);
  works.SetSQL("select 1 as one from dual");
  works.Open();
  EXPECT_EQ(works.FieldByName("one").AsInteger(), 1);

  ASSERT_EQ(Script("stop"), 0);
  TScriptedQuestion giveUp;
  giveUp.Answers = {true, false};
  Live.AskReconnect = giveUp.Install();
  EXPECT_FALSE(Live.CheckConnection());
  EXPECT_EQ(giveUp.Asked.size(), 2u);
  EXPECT_FALSE(Db.Connected());

  // Nobody to ask (vesk-admin): the first failed reconnect ends the check.
  Live.AskReconnect = nullptr;
  EXPECT_FALSE(Live.CheckConnection());
}
