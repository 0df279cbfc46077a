// Importing result files against the test database: a good file stores its answers and mark
// once, the same attempt again is refused, and every refusal writes nothing.
#include "testing/result_import.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/imports_store.h"
#include "session/password_hash.h"
#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"
#include "platform/db/transaction.h"

namespace {

void Exec(Connection& connection, const std::string& sql) {
  Command command(connection);
  command.SetSQL(sql);
  command.Execute();
}

int Insert(Connection& connection, const std::string& sql) {
  Exec(connection, sql);
  Query query(connection);
  query.SetSQL("select LAST_INSERT_ID() as id");
  query.Open();
  return query.FieldByName("id").AsInteger();
}

std::string Count(Connection& connection, const std::string& sql) {
  Query query(connection);
  query.SetSQL(sql);
  query.Open();
  return query.Fields(0).AsString();
}

std::string S(int n) { return std::to_string(n); }

class ResultImportDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    OpenTestDb(Db);
    OpenTestSession(Db, 1);
    Clean();
    Student = Insert(Root, "insert into ravn.accounts_list(aname, apsw, is_active, id_priv) "
                         "values ('resimptest', 'F00DF00DF00DF00D', 1, 4)");
    const int faculty = Insert(Root, "insert into ravn.faculties(fname) values ('resimptest')");
    const int discipline = Insert(Root, "insert into ravn.disciplines(dname) values ('resimptest')");
    DisTo = Insert(Root, "insert into ravn.discipline_to(id_faculty, session, id_discipline) values (" +
                           S(faculty) + ", 1, " + S(discipline) + ")");
    const int test = Insert(Root, "insert into ravn.tests(test_name, qcount, try_count) values ('resimptest', 3, 3)");
    TestTo = Insert(Root, "insert into ravn.test_to(id_discipline_to, id_test) values (" + S(DisTo) + ", " + S(test) + ")");
    // Q1 single choice (A[0] right), Q2 multiple (B[0], B[1] right), Q3 single (C[0] right),
    // Q4 in no set of the student.
    auto question = [&](std::vector<int> isTrue) {
      const int q = Insert(Root, "insert into ravn.test_quests(id_test, qtext) values (" + S(test) + ", 'q')");
      std::vector<int> answers;
      for (int t : isTrue)
        answers.push_back(Insert(Root, "insert into ravn.tq_answers(id_quest, atext, is_true) values (" + S(q) +
                                         ", 'a', " + S(t) + ")"));
      return std::pair{q, answers};
    };
    auto [q1, a] = question({1, 0});
    auto [q2, b] = question({1, 1, 0});
    auto [q3, c] = question({1, 0});
    auto [q4, d] = question({1, 0});
    A = a, B = b, C = c, D = d;
    // Attempt 1: Q1, Q2, Q3. Attempt 2: Q1 drawn twice. Attempt 3: Q3, drawn but never begun
    // (no log row). Attempt 4: begun, but without a set.
    for (auto [q, tryNum] : std::vector<std::pair<int, int>>{{q1, 1}, {q2, 1}, {q3, 1}, {q1, 2}, {q1, 2}, {q3, 3}})
      Exec(Root, "insert into ravn.test_quests_to(id_test_quests, id_account, try_num) values (" + S(q) + ", " +
                   S(Student) + ", " + S(tryNum) + ")");
    for (int tryNum : {1, 2, 4})
      Exec(Root, "insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (" + S(test) + ", " +
                   S(Student) + ", " + S(tryNum) + ", now())");
  }
  void TearDown() override {
    if (Root.Connected()) Clean();
  }
  void Clean() {
    Exec(Root, "delete from ravn.accounts_list where aname='resimptest'");
    Exec(Root, "delete from ravn.tests where test_name='resimptest'");
    Exec(Root, "delete from ravn.discipline_to where id_discipline in "
             "(select id from ravn.disciplines where dname='resimptest')");
    Exec(Root, "delete from ravn.disciplines where dname='resimptest'");
    Exec(Root, "delete from ravn.faculties where fname='resimptest'");
  }

  // A file of the student as the test run writes it, read back.
  TResultRead File(int tryNum, const std::vector<int>& answers, int account = 0, int testTo = 0) {
    std::string body = S(account ? account : Student) + "\r\n" + S(testTo ? testTo : TestTo) + "\r\n" + S(tryNum) + "\r\n";
    for (int id : answers) body += S(id) + "\r\n";
    TResultRead read = ReadResultText(body + PasswordHash(body) + "\r\n");
    EXPECT_TRUE(read.Ok) << read.Error;
    // Ids from the server make the length of the text what they make it: whether the check value
    // protects it is tested apart, so here every file counts as protected.
    read.File.Protected = true;
    return read;
  }

  std::string Marks() {
    return Count(Root, "select coalesce(group_concat(coalesce(mark, 'null')), '') from ravn.marks where id_account=" + S(Student));
  }
  std::string Answers(int tryNum) {
    return Count(Root, "select count(*) from ravn.test_answers_from where id_account=" + S(Student) +
                         " and id_test_to=" + S(TestTo) + " and try_num=" + S(tryNum));
  }

  // Db: the program's connection, the client's account in a session of the demo administrator;
  // Root: the fixture's rows, written and read back as the server's root.
  Connection Db, Root;
  int Student = 0, DisTo = 0, TestTo = 0;
  std::vector<int> A, B, C, D;
};

}  // namespace

TEST_F(ResultImportDb, AGoodFileIsStoredOnceTheSameAttemptAgainIsRefused) {
  const TResultRead read = File(1, {A[0], B[0], B[1], C[0]});
  const TResultOutcome checked = ImportResult(Db, read, false, false);
  EXPECT_EQ(checked.Verdict, TResultVerdict::Accepted);
  EXPECT_FALSE(checked.Stored);
  EXPECT_EQ(Answers(1), "0");  // checking writes nothing

  const TResultOutcome first = ImportResult(Db, read, true, false);
  EXPECT_EQ(first.Verdict, TResultVerdict::Accepted);
  EXPECT_TRUE(first.Stored);
  EXPECT_EQ(first.Score, 100);
  EXPECT_EQ(first.Mark, 5);
  EXPECT_EQ(Answers(1), "4");
  EXPECT_EQ(Marks(), "5");
  EXPECT_FALSE(Db.InTransaction());

  const TResultOutcome again = ImportResult(Db, read, true, false);
  EXPECT_EQ(again.Verdict, TResultVerdict::AlreadyImported);
  EXPECT_FALSE(again.Stored);
  EXPECT_EQ(Answers(1), "4");
  EXPECT_EQ(Marks(), "5");
}

TEST_F(ResultImportDb, TheScoreComesFromTheStoredSetAndAFailingMarkIsNotStored) {
  // Q1 right (1), Q2 one right and one wrong (1/3), Q3 none: 1.33 / 3 = 44 -> mark 2.
  const TResultOutcome outcome = ImportResult(Db, File(1, {A[0], B[0], B[2]}), true, false);
  EXPECT_EQ(outcome.Verdict, TResultVerdict::Accepted);
  EXPECT_EQ(outcome.Score, 44);
  EXPECT_EQ(outcome.Mark, 2);
  EXPECT_TRUE(outcome.Stored);
  EXPECT_EQ(Answers(1), "3");
  EXPECT_EQ(Marks(), "");
}

TEST_F(ResultImportDb, AQuestionDrawnTwiceKeepsItsTwoAnswersApart) {
  // First place right, second place wrong: 1 + 0 of 2 = 50, not one place with both (25).
  // The right answer at both places is 100, not one place credited twice.
  EXPECT_EQ(ImportResult(Db, File(2, {A[0], A[0]}), false, false).Score, 100);
  const TResultOutcome outcome = ImportResult(Db, File(2, {A[0], A[1]}), true, false);
  EXPECT_EQ(outcome.Score, 50);
  EXPECT_EQ(outcome.Mark, 3);
  EXPECT_EQ(Marks(), "3");
}

TEST_F(ResultImportDb, AnExistingMarkIsKeptAnEmptiedOneTakesTheNewMark) {
  const struct {
    const char* id;
    const char* existing;
    const char* after;
  } cases[] = {{"mark 4 kept", "4", "4"}, {"emptied mark set", "NULL", "5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The attempt as it was before the import: no answers, result or ticks on the server.
    Exec(Root, "delete from ravn.test_answers_from where id_account=" + S(Student));
    for (const char* table : {"attempt_results", "attempt_ticks"})
      Exec(Root, std::string("delete from ravn.") + table +
                     " where id_log in (select id from ravn.log_test_passing where id_account=" + S(Student) + ")");
    Exec(Root, "delete from ravn.marks where id_account=" + S(Student));
    Exec(Root, "insert into ravn.marks(mark, id_account, id_discipline_to) values (" + std::string(c.existing) + ", " +
                 S(Student) + ", " + S(DisTo) + ")");
    const TResultOutcome outcome = ImportResult(Db, File(1, {A[0], B[0], B[1], C[0]}), true, false);
    EXPECT_TRUE(outcome.Stored);
    EXPECT_EQ(Marks(), c.after);
    EXPECT_EQ(Answers(1), "4");
  }
}

TEST_F(ResultImportDb, RefusedFilesWriteNothing) {
  TResultRead unprotected = File(1, {A[0], B[0], B[1], C[0]});
  unprotected.File.Protected = false;
  TResultRead damaged = File(1, {A[0]});
  damaged.Ok = false;
  damaged.Error = "контрольное значение не совпадает";
  const struct {
    const char* id;
    TResultRead read;
    TResultVerdict verdict;
  } cases[] = {
      {"damaged", damaged, TResultVerdict::Damaged},
      {"unprotected without force", unprotected, TResultVerdict::Unprotected},
      {"unknown account", File(1, {A[0]}, 987654321), TResultVerdict::UnknownAccountOrTest},
      {"unknown test", File(1, {A[0]}, 0, 987654321), TResultVerdict::UnknownAccountOrTest},
      {"answer of a question outside the set", File(1, {A[0], D[0]}), TResultVerdict::ForeignAnswers},
      {"attempt without a set", File(4, {}), TResultVerdict::ForeignAnswers},
      {"attempt drawn but never begun", File(3, {C[0]}), TResultVerdict::NotStarted},
      // One right answer named four times would count four times (200 points).
      {"an answer named twice in one place", File(1, {A[0], A[0], A[0], A[0], B[0], B[1], C[0]}),
       TResultVerdict::Damaged},
      {"an answer named more often than its question is drawn", File(2, {A[0], A[0], A[0]}), TResultVerdict::Damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const TResultOutcome outcome = ImportResult(Db, c.read, true, false);
    EXPECT_EQ(outcome.Verdict, c.verdict);
    EXPECT_FALSE(outcome.Stored);
    EXPECT_FALSE(outcome.Detail.empty());
    EXPECT_EQ(Count(Root, "select count(*) from ravn.test_answers_from where id_account=" + S(Student)), "0");
    EXPECT_EQ(Marks(), "");
    EXPECT_FALSE(Db.InTransaction());
  }
  // Confirmed by the user, the unprotected file is stored.
  EXPECT_TRUE(ImportResult(Db, unprotected, true, true).Stored);
  EXPECT_EQ(Marks(), "5");
}

// The rows an import locks stay locked until its transaction ends, though each lock is taken
// inside a procedure: another import of the same attempt waits (here until its lock wait time
// runs out) and goes on once the first has committed.
TEST_F(ResultImportDb, TheRowsAnImportLocksStayLockedUntilItsTransactionEnds) {
  Connection other;
  OpenTestDb(other);
  OpenTestSession(other, 2);
  Exec(other, "set session innodb_lock_wait_timeout=1");
  const TImportsStore mine(Db), theirs(other);
  auto waitsForTheLock = [](const std::function<void()>& call) {
    try {
      call();
      return false;
    } catch (const DbError& error) {
      constexpr int kLockWaitTimeout = 1205;
      for (const TDbErrorRecord& record : error.Records())
        if (record.NativeError == kLockWaitTimeout) return true;
      ADD_FAILURE() << error.what();
      return false;
    }
  };
  {
    Transaction transaction(Db);
    ASSERT_TRUE(mine.LockAccount(Student));
    EXPECT_TRUE(waitsForTheLock([&] { theirs.LockAccount(Student); }));
    transaction.Commit();
  }
  EXPECT_TRUE(theirs.LockAccount(Student));
}
