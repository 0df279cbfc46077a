// Running a transaction again when the server refuses it under load: which errors are retried,
// how often, a real deadlock between two connections that the retry gets past, and (given a
// cluster) a conflict between two of its nodes that the retry gets past as well.
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <functional>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"
#include "platform/db/transaction.h"

namespace {

DbError ServerError(int nativeError, const std::string& sqlState = "HY000") {
  return DbError(std::vector<TDbErrorRecord>{{sqlState, nativeError, "refused"}});
}

// Runs student(0) and student(1) on two threads at once; what either throws is a failure.
void RunBothStudents(const std::function<void(int)>& student) {
  std::exception_ptr failures[2];
  auto run = [&](int who) {
    try {
      student(who);
    } catch (...) {
      failures[who] = std::current_exception();
    }
  };
  std::thread t0(run, 0), t1(run, 1);
  t0.join();
  t1.join();
  for (auto& failure : failures) {
    if (!failure) continue;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace

TEST(TransactionRetry, OnlyDeadlockAndLockWaitTimeOutAreRetried) {
  struct TCase {
    const char* Name;
    DbError Error;
    bool Retried;
  };
  const TCase cases[] = {
      {"deadlock", ServerError(1213, "40001"), true},
      {"lock wait time-out", ServerError(1205), true},
      {"duplicate key", ServerError(1062, "23000"), false},
      {"server gone away", ServerError(2006, "08S01"), false},
      {"lost connection", ServerError(2013, "08S01"), false},
      {"the layer's own error", DbError(std::string("Поле не найдено")), false},
      {"no records", DbError(std::vector<TDbErrorRecord>{}), false},
      {"deadlock in a later record",
       DbError(std::vector<TDbErrorRecord>{{"01000", 0, "warning"}, {"40001", 1213, "deadlock"}}),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsRetryableTransactionError(c.Error), c.Retried);
  }
}

TEST(TransactionRetry, PauseIsShortAndBounded) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    SCOPED_TRACE(attempt);
    const auto pause = TransactionRetryPause(attempt);
    EXPECT_GE(pause.count(), 5);
    EXPECT_LE(pause.count(), 105);
  }
}

// The retries run plain statements on a table, which the client's account may not touch: the
// connections are the server's root.
class TransactionRetryDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Db);
  }
  void TearDown() override {
    if (!Db.Connected()) return;
    for (int id : Created) {
      Command remove(Db);
      remove.SetSQL("delete from ravn.disciplines where id=:id");
      remove.SetIntegerParam("id", id);
      remove.Execute();
    }
  }
  int AddDiscipline(const std::string& name) {
    Command insert(Db);
    insert.SetSQL("insert into ravn.disciplines(dname) values(:dname)");
    insert.SetStringParam("dname", name);
    insert.Execute();
    Query id(Db);
    id.SetSQL("SELECT LAST_INSERT_ID() as id");
    id.Open();
    Created.push_back(id.FieldByName("id").AsInteger());
    return Created.back();
  }
  std::string Name(int id) {
    Query q(Db);
    q.SetSQL("select dname from ravn.disciplines where id=:id");
    q.SetIntegerParam("id", id);
    q.Open();
    return q.FieldByName("dname").AsString();
  }
  void Rename(Connection& connection, int id, const std::string& name) {
    Command update(connection);
    update.SetSQL("update ravn.disciplines set dname=:dname where id=:id");
    update.SetStringParam("dname", name);
    update.SetIntegerParam("id", id);
    update.Execute();
  }

  Connection Db;
  std::vector<int> Created;
};

TEST_F(TransactionRetryDb, RefusedRunsAreRolledBackAndBounded) {
  const int id = AddDiscipline("retry-bounded");
  struct TCase {
    const char* Name;
    int Refusals;      // runs that write and are then refused
    int NativeError;
    int Attempts;
    int ExpectedRuns;
    bool Throws;
  };
  const TCase cases[] = {
      {"succeeds at once", 0, 1213, 3, 1, false},
      {"two deadlocks, then through", 2, 1213, 3, 3, false},
      {"lock wait time-out, then through", 1, 1205, 3, 2, false},
      {"deadlocks past the bound", 5, 1213, 3, 3, true},
      {"one attempt only", 1, 1213, 1, 1, true},
      {"duplicate key is not retried", 5, 1062, 3, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Rename(Db, id, "retry-bounded");
    int runs = 0;
    auto run = [&] {
      RunTransaction(
          Db,
          [&] {
            ++runs;
            Rename(Db, id, "run " + std::to_string(runs));
            if (runs <= c.Refusals) throw ServerError(c.NativeError);
          },
          c.Attempts);
    };
    if (c.Throws) {
      EXPECT_THROW(run(), DbError);
      EXPECT_EQ(Name(id), "retry-bounded");  // every refused run was rolled back
    } else {
      EXPECT_NO_THROW(run());
      EXPECT_EQ(Name(id), "run " + std::to_string(runs));
    }
    EXPECT_EQ(runs, c.ExpectedRuns);
    EXPECT_FALSE(Db.InTransaction());
  }
}

// A single statement runs on its own (autocommit): a refusal is run again up to the bound, and
// never inside a transaction the caller holds, whose rollback the statement cannot undo.
TEST_F(TransactionRetryDb, OneStatementIsRunAgainOnlyOnItsOwn) {
  const int id = AddDiscipline("statement-retry");
  struct TCase {
    const char* Name;
    bool InCallersTransaction;
    int Refusals;
    int NativeError;
    int ExpectedRuns;
    bool Throws;
  };
  const TCase cases[] = {
      {"succeeds at once", false, 0, 1213, 1, false},
      {"deadlock, then through", false, 1, 1213, 2, false},
      {"lock wait time-outs, then through", false, 2, 1205, 3, false},
      {"deadlocks past the bound", false, 5, 1213, 3, true},
      {"duplicate key is not retried", false, 5, 1062, 1, true},
      {"inside the caller's transaction", true, 1, 1213, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Rename(Db, id, "statement-retry");
    int runs = 0;
    auto run = [&] {
      RunStatement(Db, [&] {
        ++runs;
        if (runs <= c.Refusals) throw ServerError(c.NativeError);
        Rename(Db, id, "run " + std::to_string(runs));
      });
    };
    std::optional<Transaction> callers;
    if (c.InCallersTransaction) callers.emplace(Db);
    if (c.Throws) EXPECT_THROW(run(), DbError);
    else EXPECT_NO_THROW(run());
    EXPECT_EQ(runs, c.ExpectedRuns);
    EXPECT_EQ(Db.InTransaction(), c.InCallersTransaction);
    callers.reset();
    EXPECT_EQ(Name(id), c.Throws ? "statement-retry" : "run " + std::to_string(runs));
  }
}

// Two connections lock the same two rows in opposite orders: InnoDB refuses one of them with a
// deadlock, which runs again after the other has committed, and both writes are stored.
TEST_F(TransactionRetryDb, RealDeadlockIsRunAgainAndBothCommit) {
  const int a = AddDiscipline("deadlock-a");
  const int b = AddDiscipline("deadlock-b");
  Connection first, second;
  OpenTestDbAsRoot(first);
  OpenTestDbAsRoot(second);
  std::latch bothHoldTheirFirstRow(2);
  std::atomic<int> runs{0};
  std::atomic<bool> firstRound[2] = {true, true};

  auto student = [&](int who, Connection& connection, int one, int other) {
    RunTransaction(connection, [&] {
      ++runs;
      Rename(connection, one, "w" + std::to_string(who));
      // Only the first run of each waits for the other: the retry just goes through.
      if (firstRound[who].exchange(false)) bothHoldTheirFirstRow.arrive_and_wait();
      Rename(connection, other, "w" + std::to_string(who));
    });
  };
  RunBothStudents([&](int who) {
    if (who == 0) student(0, first, a, b);
    else student(1, second, b, a);
  });
  EXPECT_EQ(runs.load(), 3);  // one of the two was refused once and ran again
  // The one run again committed last, so both rows carry its name.
  EXPECT_EQ(Name(a), Name(b));
}

// Two nodes of a cluster (scripts/galera; VESK_TEST_GALERA_PORTS="3410,3411" and its CA certificate
// in VESK_TEST_GALERA_CA, build/galera/ca.pem) each change the same
// row in a transaction: neither waits for the other's lock, and the one whose commit comes second
// is refused by the cluster with a deadlock. The retry runs it again and both commits are stored,
// the same on both nodes. Skipped without a cluster.
TEST(TransactionRetryCluster, AConflictBetweenNodesIsRunAgainAndBothCommit) {
  std::vector<std::string> ports;
  const std::string list = TestDbSetting("VESK_TEST_GALERA_PORTS");
  for (std::size_t from = 0; from < list.size();) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    if (comma > from) ports.push_back(list.substr(from, comma - from));
    from = comma + 1;
  }
  if (ports.size() < 2) GTEST_SKIP() << "no cluster: VESK_TEST_GALERA_PORTS names fewer than two nodes";
  Connection nodes[2];
  for (int n = 0; n < 2; ++n) {
    nodes[n].ConnectionString = TestDbConnectionString(ports[std::size_t(n)], TestDbSetting("VESK_TEST_GALERA_CA"));
    nodes[n].Open("root", "");  // plain statements on a table, which the client's account may not run
    Command wait(nodes[n]);
    wait.SetSQL("SET SESSION wsrep_sync_wait=1");  // reads see what the cluster committed before
    wait.Execute();
  }
  auto exec = [](Connection& connection, const std::string& sql) {
    Command command(connection);
    command.SetSQL(sql);
    command.Execute();
  };
  auto name = [](Connection& connection, int id) {
    Query q(connection);
    q.SetSQL("select dname from ravn.disciplines where id=:id");
    q.SetIntegerParam("id", id);
    q.Open();
    return q.FieldByName("dname").AsString();
  };
  exec(nodes[0], "insert into ravn.disciplines(dname) values('cluster-conflict')");
  Query inserted(nodes[0]);
  inserted.SetSQL("select LAST_INSERT_ID() as id");
  inserted.Open();
  const int id = inserted.FieldByName("id").AsInteger();
  ASSERT_EQ(name(nodes[1], id), "cluster-conflict");

  std::latch bothChanged(2);
  std::atomic<int> runs{0};
  std::atomic<bool> firstRound[2] = {true, true};
  RunBothStudents([&](int who) {
    RunTransaction(nodes[who], [&] {
      ++runs;
      exec(nodes[who], "update ravn.disciplines set dname='w" + std::to_string(who) +
                           "' where id=" + std::to_string(id));
      if (firstRound[who].exchange(false)) bothChanged.arrive_and_wait();
    });
  });
  EXPECT_EQ(runs.load(), 3);  // one of the two was refused once and ran again
  const std::string last = name(nodes[0], id);
  EXPECT_TRUE(last == "w0" || last == "w1") << last;
  EXPECT_EQ(name(nodes[1], id), last);
  exec(nodes[0], "delete from ravn.disciplines where id=" + std::to_string(id));
}
