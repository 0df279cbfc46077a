// The database session against the private MariaDB: the connection check with a server that
// goes away and comes back, the last generated key, and the staff write pattern.
#include "app/session.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/db/test_database.h"
#include "platform/dialogs/scripted_dialogs.h"

namespace {

// Scripted dialogs that can act (start a server, kill a connection) just before answering.
class THookedDialogs : public TScriptedDialogs {
 public:
  using TScriptedDialogs::TScriptedDialogs;
  // Called with the number of dialogs already recorded, so 0 on the first. It runs while the code
  // under test waits for this answer, which lets a test change the server at a chosen step.
  std::function<void(std::size_t shownBefore)> BeforeAnswer;
  TModalResult Message(TDialogKind kind, const std::string& caption, const std::string& text,
              const TDialogButtons& buttons) override {
    if (BeforeAnswer) BeforeAnswer(Shown().size());
    return TScriptedDialogs::Message(kind, caption, text, buttons);
  }
};

// Returns a reference to the installed dialogs so a test can read what was shown. TearDown's
// SetDialogs(nullptr) ends its use.
THookedDialogs& InstallDialogs(std::vector<std::string> answers) {
  auto dialogs = std::make_unique<THookedDialogs>(std::move(answers));
  THookedDialogs& installed = *dialogs;
  SetDialogs(std::move(dialogs));
  return installed;
}

const std::string kFirstLoss =
    "Нет соединения с сервером!\rПожалуйста, проверьте сетевое соединение (связь с "
    "интернетом)\r и затем нажмите ОК.";
// Ends with \r because the driver's reason follows, so tests compare it only as a prefix.
const std::string kStillLost =
    "А связи так и нет... Попробуйте ещё раз проверить работу интернета.\rПопытаться снова "
    "подсоединиться к серверу?\r";

// Each test gets a TSession opened on the shared test server. SetUp skips the test when no test
// database is configured.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    Live.Open(TestDbConnectionString(TestDbSetting("VESK_TEST_DB_PORT")));
  }
  void TearDown() override { SetDialogs(nullptr); }

  int CountDisciplines(const std::string& name) {
    Query count(Db);
    count.SetSQL("select Count(*) as c from ravn.disciplines where dname=:n");
    count.SetStringParam("n", name);
    count.Open();
    return count.FieldByName("c").AsInteger();
  }

  TSession Live;
  // Bound in-class to Live's connection. Live is declared first, so it already exists when the
  // reference is made.
  Connection& Db = Live.MainConnection;
};

}  // namespace

TEST_F(Session, HealthyConnectionPassesTheCheckSilently) {
  auto& dialogs = InstallDialogs({});
  EXPECT_TRUE(Live.CheckConnection());
  EXPECT_TRUE(dialogs.Shown().empty());
  // A healthy check leaves the command time-out at 10 s. After a reconnect it is 20, as the next
  // test pins.
  EXPECT_EQ(Db.CommandTimeout, 10);
}

TEST_F(Session, KilledIdleConnectionReconnectsSilently) {
  auto& dialogs = InstallDialogs({});
  const long long before = ConnectionId(Db);
  // The server ends this connection by id. The check must notice, reconnect without any dialog and
  // come back with a new connection id.
  KillConnection(before);
  EXPECT_TRUE(Live.CheckConnection());
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(Db.CommandTimeout, 20);
  EXPECT_NE(ConnectionId(Db), before);
}

TEST_F(Session, LastInsertIdBothForms) {
  const std::string name = "last insert " + std::to_string(getpid());
  ASSERT_TRUE(ExecuteInTransaction(Db, "insert into ravn.disciplines(dname) values(:n)",
                                   [&](Command& c) { c.SetStringParam("n", name); }));
  Query q(Db);
  q.SetSQL("select id from ravn.disciplines where dname=:n");
  q.SetStringParam("n", name);
  q.Open();
  const int id = q.FieldByName("id").AsInteger();
  // LastInsertIdOn reuses the given query. Afterwards the query is closed and holds the
  // LAST_INSERT_ID statement, so the caller's own SQL in it is gone.
  EXPECT_EQ(LastInsertId(Db), id);
  EXPECT_EQ(LastInsertIdOn(q), id);
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(q.SQL(), "SELECT LAST_INSERT_ID() as id");
  // A statement that inserts nothing leaves the value as it was.
  Command update(Db);
  update.SetSQL("update ravn.disciplines set dname=dname where id=:id");
  update.SetIntegerParam("id", id);
  update.Execute();
  EXPECT_EQ(LastInsertId(Db), id);

  Command remove(Db);
  remove.SetSQL("delete from ravn.disciplines where id=:id");
  remove.SetIntegerParam("id", id);
  remove.Execute();
}

TEST_F(Session, FailedStaffWriteLeavesNothingBehind) {
  auto& dialogs = InstallDialogs({});
  const std::string name = "staff write " + std::to_string(getpid());
  // SaveInTransaction runs the block in a transaction. Here the second statement fails, so the
  // first insert is rolled back, one dialog shows the error text with the driver's message, and
  // the result is false.
  const bool saved = SaveInTransaction(Db, [&] {
    Command insert(Db);
    insert.SetSQL("insert into ravn.disciplines(dname) values(:n)");
    insert.SetStringParam("n", name);
    insert.Execute();
    Command broken(Db);
    broken.SetSQL("insert into ravn.marks(mark, id_account, id_discipline_to) values(5, -1, -1)");
    broken.Execute();  // foreign keys refuse it
  });
  EXPECT_FALSE(saved);
  EXPECT_FALSE(Db.InTransaction());
  EXPECT_EQ(CountDisciplines(name), 0);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Text.rfind("Ошибка при сохранении данных:\r", 0), 0u);
  EXPECT_NE(dialogs.Shown()[0].Text.find("foreign key"), std::string::npos) << dialogs.Shown()[0].Text;

  // The connection dies inside the write: the rollback fails too, and still nothing escapes.
  const long long id = ConnectionId(Db);
  // The same insert runs twice around the kill, so the second execution is the one that fails. The
  // first row was never committed and goes with the connection. The later CheckConnection has to
  // reconnect before the count can be read.
  EXPECT_FALSE(SaveInTransaction(Db, [&] {
    Command insert(Db);
    insert.SetSQL("insert into ravn.disciplines(dname) values(:n)");
    insert.SetStringParam("n", name);
    insert.Execute();
    KillConnection(id);
    insert.Execute();
  }));
  EXPECT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_FALSE(Db.InTransaction());
  EXPECT_TRUE(Live.CheckConnection());
  EXPECT_EQ(CountDisciplines(name), 0);
}

// A server of its own, stopped and started again by the test (the shared one keeps serving
// the tests that run beside this one).
class SessionWithOwnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    // Server files go under the build folder, named by process id, on a port found free just
    // before the start.
    Dir = std::filesystem::path(VESK_BINARY_DIR) / ("check-connection-" + std::to_string(getpid()));
    Port = std::to_string(FreePort());
    ASSERT_EQ(Script("start"), 0) << "scripts/db start failed";
    Live.Open(TestDbConnectionString(Port));
  }
  void TearDown() override {
    SetDialogs(nullptr);
    // Dir stays empty when SetUp skipped before setting it, and then there is no server to stop
    // and no folder to remove.
    if (!Dir.empty()) {
      Script("stop");
      std::filesystem::remove_all(Dir);
    }
  }

  // Passes the folder, the port and VESK_DB_DEMO=0 to the script through the environment, discards
  // its output, and returns std::system's status, which is 0 on success.
  int Script(const std::string& action) {
    const std::string command = "VESK_DB_DIR='" + Dir.string() + "' VESK_DB_PORT=" + Port +
                                " VESK_DB_DEMO=0 '" VESK_SOURCE_DIR "/scripts/db' " + action +
                                " >/dev/null 2>&1";
    return std::system(command.c_str());
  }

  // Binding to port 0 lets the system pick a free loopback port, which getsockname reads back. The
  // socket is closed before the server binds that port.
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
  }

  // The server process frozen (SIGSTOP) until the returned guard is destroyed: it keeps its
  // port and accepts connections, but answers nothing.
  struct TFrozen {
    pid_t Pid = 0;
    ~TFrozen() {
      if (Pid > 0) kill(Pid, SIGCONT);
    }
  };
  // Reads the server's pid from mysqld.pid in Dir. With no file, Pid stays 0, nothing is stopped
  // and the tests' ASSERT_GT fails. The guard's SIGCONT lets the server resume even when a test
  // fails, so TearDown can still stop it.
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

TEST_F(SessionWithOwnServer, FrozenServerEndsInTheConnectionDialogsWithinTheTimeouts) {
  // Short time-outs for the test; the program's own are 10 to 30 s.
  Db.CommandTimeout = 1;
  Db.ConnectionTimeout = 1;
  // Open comes after the time-outs are set, so the connection is made with the short values.
  Live.Open(TestDbConnectionString(Port));
  const auto frozen = Freeze();
  ASSERT_GT(frozen->Pid, 0);

  auto& dialogs = InstallDialogs({"OK", "Отмена"});
  // Runs on another thread so that a check which hangs becomes a failure after 60 s, and SIGCONT
  // then wakes the server so get() can return. The answers OK then Отмена stop after the second
  // dialog, so the check returns false.
  auto check = std::async(std::launch::async, [&] { return Live.CheckConnection(); });
  // The probe waits at most its time-out, and each reconnect at most the connect time-out.
  if (check.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the connection check still waits for the frozen server after 60 s";
    kill(frozen->Pid, SIGCONT);
  }
  EXPECT_FALSE(check.get());
  ASSERT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(dialogs.Shown()[0].Text, kFirstLoss);
  EXPECT_EQ(dialogs.Shown()[1].Text.rfind(kStillLost, 0), 0u);
}

TEST_F(SessionWithOwnServer, FrozenServerFailsAStatementAfterTheCommandTimeout) {
  Db.CommandTimeout = 1;
  Live.Open(TestDbConnectionString(Port));
  const auto frozen = Freeze();
  ASSERT_GT(frozen->Pid, 0);
  // The read must end in DbError once the 1 s command time-out passes, rather than wait on the
  // frozen server.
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

  // OK on the first dialog, OK on the second; the server is back before the third answer.
  auto& dialogs = InstallDialogs({"OK", "OK", "OK"});
  // The hook fires before the third answer, when two dialogs were shown before it. The server is
  // started at that point, so the OK that follows reconnects and the check returns true after
  // three dialogs.
  dialogs.BeforeAnswer = [&](std::size_t shownBefore) {
    if (shownBefore == 2) {
      ASSERT_EQ(Script("start"), 0);
    }
  };
  EXPECT_TRUE(Live.CheckConnection());
  ASSERT_EQ(dialogs.Shown().size(), 3u);
  EXPECT_EQ(dialogs.Shown()[0].Text, kFirstLoss);
  EXPECT_EQ(dialogs.Shown()[0].Buttons, (std::vector<std::string>{"OK"}));
  for (std::size_t i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& shown = dialogs.Shown()[i];
    ASSERT_EQ(shown.Text.rfind(kStillLost, 0), 0u);
    EXPECT_GT(shown.Text.size(), kStillLost.size());  // the driver's text follows
    EXPECT_NE(shown.Text.find("127.0.0.1"), std::string::npos) << shown.Text;
    EXPECT_EQ(shown.Buttons, (std::vector<std::string>{"OK", "Отмена"}));
  }
  Query works(Db);
  works.SetSQL("select 1 as one from dual");
  works.Open();
  EXPECT_EQ(works.FieldByName("one").AsInteger(), 1);

  // With the server down again, OK then Отмена makes the check give up after two dialogs and leave
  // the connection closed.
  ASSERT_EQ(Script("stop"), 0);
  auto& giveUp = InstallDialogs({"OK", "Отмена"});
  EXPECT_FALSE(Live.CheckConnection());
  EXPECT_EQ(giveUp.Shown().size(), 2u);
  EXPECT_FALSE(Db.Connected());
}
