// Attempt question sets against the private test database: the sets stored for fixed seeds
// compared with a small model of the draw written here, the results 1 / 0 / -1 with nothing
// left behind on failure, two clients drawing at once, and the attempt counter.
#include "testing/question_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"
#include "platform/db/transaction.h"

namespace {

using TSets = std::map<int, std::vector<int>>;  // try_num -> question ids, sorted

// The generator written out again, so that the model does not lean on the code under test.
struct TModelGenerator {
  std::uint32_t State;
  std::size_t Below(std::size_t n) {
    State = State * 134775813u + 1u;
    return static_cast<std::size_t>((std::uint64_t{State} * n) >> 32);
  }
};

// A group's order: take a random position of what is left of the pool, one at a time.
std::vector<int> ModelOrder(std::vector<int> pool, TModelGenerator& generator) {
  std::vector<int> order;
  while (!pool.empty()) {
    const std::size_t k = generator.Below(pool.size());
    order.push_back(pool[k]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return order;
}

// The draw as a reader of the rules would write it: each slot's question found by arithmetic
// instead of cursors. Slot n goes to set n / q + 1 and to group n mod G, which served n / G
// slots before it.
TSets ModelSets(const std::vector<std::vector<int>>& groupsInQueryOrder, int q, int t,
                std::uint32_t seed) {
  TModelGenerator generator{seed};
  std::vector<std::vector<int>> orders;
  for (const auto& pool : groupsInQueryOrder) orders.push_back(ModelOrder(pool, generator));
  TSets sets;
  const int groupCount = static_cast<int>(orders.size());
  for (int n = 0; n < q * t; ++n) {
    const auto& order = orders[n % groupCount];
    sets[n / q + 1].push_back(order[(n / groupCount) % order.size()]);
  }
  for (auto& [tryNum, ids] : sets) std::sort(ids.begin(), ids.end());
  return sets;
}

// The root account through the server's socket: only it may create triggers.
void OpenAsRoot(Connection& connection) {
  connection.ConnectionString =
      "Provider=MSDASQL.1;Extended Properties=\"Driver=" + TestDbDriver() +
      ";SOCKET=" + TestDbSetting("VESK_TEST_DB_SOCKET") + ";DATABASE=ravn\"";
  connection.Open("root", "");
}

void Exec(Connection& connection, const std::string& sql) {
  Command command(connection);
  command.SetSQL(sql);
  command.Execute();
}

int InsertId(Connection& connection) {
  Query query(connection);
  query.SetSQL("select LAST_INSERT_ID() as id");
  query.Open();
  return query.FieldByName("id").AsInteger();
}

class QuestionSets : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDb(Db);
    // Sets go with their questions (on delete cascade) and their accounts.
    Exec(Db, "delete from ravn.tests where test_name like 'qsettest%'");
    Exec(Db, "delete from ravn.log_test_passing where id_account in "
             "(select id from ravn.accounts_list where aname like 'qsettest%')");
    Exec(Db, "delete from ravn.accounts_list where aname like 'qsettest%'");
    Student = AddAccount("qsettest_student");
    Other = AddAccount("qsettest_other");
  }
  void TearDown() override {
    if (TriggerCreated) {
      Connection root;
      OpenAsRoot(root);
      Exec(root, "drop trigger if exists ravn.qsettest_refuse");
    }
    // Nothing of this test stays for the others (a login test counts the accounts).
    if (Db.Connected()) {
      Exec(Db, "delete from ravn.tests where test_name like 'qsettest%'");
      Exec(Db, "delete from ravn.log_test_passing where id_account in "
               "(select id from ravn.accounts_list where aname like 'qsettest%')");
      Exec(Db, "delete from ravn.accounts_list where aname like 'qsettest%'");
    }
  }

  int AddAccount(const std::string& name) {
    Exec(Db, "insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values ('" + name +
                 "', 'F00DF00DF00DF00D', 1, 4)");
    return InsertId(Db);
  }

  // A test with questions in groups: groups[i] is the number of questions with gr_num
  // groupNumbers[i]. Questions are inserted group by group in the order given, so a group's ids
  // ascend. Returns the ids per group in ascending gr_num, as the draw queries them.
  std::vector<std::vector<int>> AddTest(int q, int t, const std::vector<int>& groupNumbers,
                                        const std::vector<int>& groupSizes) {
    Exec(Db, "insert into ravn.tests(test_name, qcount, try_count) values ('qsettest', " +
                 std::to_string(q) + ", " + std::to_string(t) + ")");
    TestId = InsertId(Db);
    std::map<int, std::vector<int>> byNumber;
    for (std::size_t i = 0; i < groupNumbers.size(); ++i)
      for (int k = 0; k < groupSizes[i]; ++k) {
        Exec(Db, "insert into ravn.test_quests(id_test, qtext, gr_num) values (" +
                     std::to_string(TestId) + ", 'вопрос', " + std::to_string(groupNumbers[i]) +
                     ")");
        byNumber[groupNumbers[i]].push_back(InsertId(Db));
      }
    std::vector<std::vector<int>> groups;
    for (auto& [number, ids] : byNumber) groups.push_back(ids);
    return groups;
  }

  void SetShape(int q, int t) {
    Exec(Db, "update ravn.tests set qcount=" + std::to_string(q) + ", try_count=" +
                 std::to_string(t) + " where id=" + std::to_string(TestId));
  }

  TSets StoredSets(int accountId) {
    Query query(Db);
    query.SetSQL("select id_test_quests, try_num from ravn.test_quests_to where id_account=:a");
    query.SetIntegerParam("a", accountId);
    TSets sets;
    for (query.Open(); !query.Eof(); query.Next())
      sets[query.FieldByName("try_num").AsInteger()].push_back(
          query.FieldByName("id_test_quests").AsInteger());
    for (auto& [tryNum, ids] : sets) std::sort(ids.begin(), ids.end());
    return sets;
  }

  int StoredRows(int accountId) {
    int rows = 0;
    for (const auto& [tryNum, ids] : StoredSets(accountId)) rows += static_cast<int>(ids.size());
    return rows;
  }

  void ClearSets() { Exec(Db, "delete from ravn.test_quests_to where id_account=" + std::to_string(Student)); }

  int Build(std::uint32_t seed) {
    TRandom random(seed);
    return BuildQuestionSet(Db, TestId, Student, random);
  }

  Connection Db;
  int Student = 0;
  int Other = 0;
  int TestId = 0;
  bool TriggerCreated = false;
};

// A group's drawn order for a seed, to name its questions a, b, c ... in expected sets.
std::vector<int> DrawnOrder(const std::vector<int>& ids, std::uint32_t seed) {
  TModelGenerator generator{seed};
  return ModelOrder(ids, generator);
}

TSets Sorted(TSets sets) {
  for (auto& [tryNum, ids] : sets) std::sort(ids.begin(), ids.end());
  return sets;
}

}  // namespace

TEST_F(QuestionSets, OneGroupIsReusedFromItsStartAcrossSets) {
  const auto groups = AddTest(3, 3, {0}, {4});
  const std::uint32_t seed = 20240901;
  const auto o = DrawnOrder(groups[0], seed);
  const int a = o[0], b = o[1], c = o[2], d = o[3];
  ASSERT_NE(o, groups[0]) << "pick a seed that shuffles";
  EXPECT_EQ(Build(seed), 1);
  EXPECT_EQ(StoredSets(Student), Sorted({{1, {a, b, c}}, {2, {d, a, b}}, {3, {c, d, a}}}));
}

TEST_F(QuestionSets, GroupsTakeTurnsOverTheWholeRunNotPerSet) {
  // Three groups of one question each: a set's ids name its groups. Group numbers are given
  // out of order and with gaps; the draw serves them in ascending gr_num.
  const auto groups = AddTest(5, 3, {30, 4, 17}, {1, 1, 1});
  const int g0 = groups[0][0], g1 = groups[1][0], g2 = groups[2][0];
  EXPECT_EQ(Build(7), 1);
  EXPECT_EQ(StoredSets(Student), Sorted({{1, {g0, g1, g2, g0, g1}},
                                         {2, {g2, g0, g1, g2, g0}},
                                         {3, {g1, g2, g0, g1, g2}}}));
}

TEST_F(QuestionSets, StoredSetsMatchTheModelOverSeedsAndShapes) {
  struct TShape {
    const char* Id;
    int Q, T;
    std::vector<int> GroupNumbers, GroupSizes;
  };
  const TShape shapes[] = {
      {"one group, fewer than a set", 5, 2, {0}, {3}},
      {"one question, repeated in a set", 3, 2, {1}, {1}},
      {"uneven groups", 5, 3, {2, 9, 5}, {4, 1, 3}},
      {"more groups than a set holds", 2, 3, {1, 2, 3, 4, 5}, {2, 2, 1, 3, 2}},
      {"one question per set", 1, 3, {0, 1}, {6, 6}},
      {"large groups", 7, 3, {0, 1}, {12, 9}},
      {"more slots than one insert holds", 150, 3, {0, 1, 2}, {60, 50, 40}},
  };
  for (const auto& shape : shapes) {
    const auto groups = AddTest(shape.Q, shape.T, shape.GroupNumbers, shape.GroupSizes);
    for (std::uint32_t seed : {0u, 1u, 2u, 99u, 12345u, 0x7FFFFFFFu, 0xDEADBEEFu, 0xFFFFFFFFu}) {
      SCOPED_TRACE(std::string(shape.Id) + ", seed " + std::to_string(seed));
      ClearSets();
      ASSERT_EQ(Build(seed), 1);
      EXPECT_EQ(StoredSets(Student), ModelSets(groups, shape.Q, shape.T, seed));
    }
  }
}

TEST_F(QuestionSets, SecondCallKeepsTheStoredSetsWhateverTheTestBecame) {
  AddTest(3, 2, {0, 1}, {3, 3});
  ASSERT_EQ(Build(5), 1);
  const TSets first = StoredSets(Student);
  SetShape(6, 3);
  EXPECT_EQ(Build(6), 0);
  EXPECT_EQ(BuildQuestionSet(Db, TestId, Student), 0);
  EXPECT_EQ(StoredSets(Student), first);
}

TEST_F(QuestionSets, SetsOfOneStudentLeaveOthersAlone) {
  AddTest(2, 2, {0}, {3});
  ASSERT_EQ(Build(1), 1);
  TRandom random(1);
  EXPECT_EQ(BuildQuestionSet(Db, TestId, Other, random), 1);
  EXPECT_EQ(StoredRows(Other), 4);
  EXPECT_EQ(StoredRows(Student), 4);
}

TEST_F(QuestionSets, EmptyShapesAndEmptyTests) {
  struct TCase {
    const char* Id;
    int Q, T, Questions, Expected;
  };
  const TCase cases[] = {
      {"no questions per set", 0, 3, 4, 1},
      {"no attempts", 3, 0, 4, 1},
      {"negative count drawn as none", -2, -3, 4, 1},
      {"no questions and nothing to draw", 0, 3, 0, 1},
      {"no questions to fill the sets", 3, 3, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    if (c.Questions > 0)
      AddTest(c.Q, c.T, {0}, {c.Questions});
    else
      AddTest(c.Q, c.T, {}, {});
    EXPECT_EQ(Build(3), c.Expected);
    EXPECT_EQ(StoredRows(Student), 0);
  }
}

TEST_F(QuestionSets, NothingStoredDrawsAgainOnTheNextCall) {
  AddTest(0, 3, {0}, {4});
  ASSERT_EQ(Build(3), 1);
  SetShape(2, 3);
  EXPECT_EQ(Build(3), 1);
  EXPECT_EQ(StoredRows(Student), 6);
}

TEST_F(QuestionSets, InsertRefusedHalfwayLeavesNoRow) {
  AddTest(3, 3, {0, 1}, {2, 2});
  Connection root;
  OpenAsRoot(root);
  TriggerCreated = true;
  // The fifth row of the student's sets is refused; rows of the same draw are already written.
  Exec(root,
       "create trigger ravn.qsettest_refuse before insert on ravn.test_quests_to for each row "
       "begin "
       "  if new.id_account = " + std::to_string(Student) + " and "
       "     (select Count(*) from ravn.test_quests_to where id_account = new.id_account) >= 4 "
       "  then signal sqlstate '45000' set message_text = 'refused by the test'; end if; "
       "end");
  EXPECT_EQ(Build(11), -1);
  EXPECT_EQ(StoredRows(Student), 0);
  EXPECT_FALSE(Db.InTransaction());

  // The connection stays usable: without the trigger the same call stores the sets.
  Exec(root, "drop trigger ravn.qsettest_refuse");
  EXPECT_EQ(Build(11), 1);
  EXPECT_EQ(StoredRows(Student), 9);
}

// Inside a transaction the caller holds, the draw's rows are the caller's: its rollback takes
// them away, and the draw has not committed anything of the caller's on its own.
TEST_F(QuestionSets, InsideTheCallersTransactionTheRowsGoWithIt) {
  AddTest(3, 3, {0, 1}, {2, 2});
  {
    Transaction transaction(Db);
    Exec(Db, "update ravn.tests set test_note='qsettest changed' where id=" + std::to_string(TestId));
    EXPECT_EQ(Build(5), 1);
    EXPECT_TRUE(Db.InTransaction());
  }  // rolled back
  EXPECT_EQ(StoredRows(Student), 0);
  Query note(Db);
  note.SetSQL("select test_note from ravn.tests where id=" + std::to_string(TestId));
  note.Open();
  EXPECT_TRUE(note.FieldByName("test_note").IsNull());
  EXPECT_EQ(Build(5), 1);
  EXPECT_EQ(StoredRows(Student), 9);
}

// A server that cannot read the draw's block (one that knows no BEGIN NOT ATOMIC; here the
// server's Oracle syntax, which has blocks of another form) gets the same store one statement
// at a time: the sets stored once, the next call finding them.
TEST_F(QuestionSets, AServerWithoutBlocksStoresTheSetsStatementByStatement) {
  AddTest(3, 3, {0, 1}, {2, 2});
  Exec(Db, "set session sql_mode='ORACLE'");
  EXPECT_EQ(Build(5), 1);
  EXPECT_EQ(StoredRows(Student), 9);
  EXPECT_EQ(Build(6), 0);
  EXPECT_EQ(StoredRows(Student), 9);
  EXPECT_FALSE(Db.InTransaction());
  Exec(Db, "set session sql_mode=default");
}

TEST_F(QuestionSets, CheckThatCannotRunReturnsFailure) {
  AddTest(3, 3, {0}, {4});
  Db.Close();
  EXPECT_EQ(Build(1), -1);
}

TEST_F(QuestionSets, TwoClientsAtOnceStoreOneSetOfSets) {
  AddTest(4, 3, {0, 1, 2}, {3, 3, 3});
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ClearSets();
    Connection first, second;
    OpenTestDb(first);
    OpenTestDb(second);
    std::latch start(2);
    int results[2] = {};
    auto client = [&](Connection& connection, int& result) {
      start.arrive_and_wait();
      result = BuildQuestionSet(connection, TestId, Student);
    };
    std::thread a(client, std::ref(first), std::ref(results[0]));
    std::thread b(client, std::ref(second), std::ref(results[1]));
    a.join();
    b.join();
    EXPECT_EQ(std::min(results[0], results[1]), 0);
    EXPECT_EQ(std::max(results[0], results[1]), 1);
    const TSets sets = StoredSets(Student);
    ASSERT_EQ(sets.size(), 3u);
    for (const auto& [tryNum, ids] : sets) EXPECT_EQ(ids.size(), 4u) << "try " << tryNum;
  }
}

TEST_F(QuestionSets, NextTryNumberCountsStartedAttempts) {
  AddTest(3, 3, {0}, {4});
  const int otherTest = TestId;
  AddTest(3, 3, {0}, {4});
  auto log = [&](int testId, int accountId, int tryNum) {
    Exec(Db, "insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (" +
                 std::to_string(testId) + ", " + std::to_string(accountId) + ", " +
                 std::to_string(tryNum) + ", Now())");
  };
  EXPECT_EQ(NextTryNumber(Db, TestId, Student), 1) << "never started";
  log(otherTest, Student, 2);  // another test and another student do not count
  log(TestId, Other, 3);
  EXPECT_EQ(NextTryNumber(Db, TestId, Student), 1);
  log(TestId, Student, 1);
  EXPECT_EQ(NextTryNumber(Db, TestId, Student), 2);
  log(TestId, Student, 2);
  log(TestId, Student, 2);  // the same attempt loaded twice is still one attempt
  EXPECT_EQ(NextTryNumber(Db, TestId, Student), 3);
  Exec(Db, "update ravn.log_test_passing set try_num=0 where id_test=" + std::to_string(TestId) +
               " and id_account=" + std::to_string(Student));  // cleared for a retake
  EXPECT_EQ(NextTryNumber(Db, TestId, Student), 1);
}
