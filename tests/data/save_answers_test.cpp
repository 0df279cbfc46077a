// The marked answers of an attempt are stored all together or not at all.
#include <gtest/gtest.h>

#include "platform/db/test_database.h"
#include "data/attempts_store.h"

namespace {

constexpr int kAccount = 101;      // a demo student
constexpr int kTestTo = 987654;    // no such test_to: these rows are the test's own

// Reads the rows stored under kTestTo ordered by id, each as "answer/try/account", so a test
// checks content and order together; saving {30, 10, 20} as try 2 of account 101 reads "30/2/101",
// "10/2/101", "20/2/101".
std::vector<std::string> StoredRows(Connection& db) {
  Query rows(db);
  rows.SetSQL("select id_answer, try_num, id_account from ravn.test_answers_from where id_test_to=:t order by id");
  rows.SetIntegerParam("t", kTestTo);
  rows.Open();
  std::vector<std::string> out;
  for (int i = 0; i < rows.RecordCount(); ++i, rows.Next())
    out.push_back(rows.FieldByName("id_answer").AsString() + "/" + rows.FieldByName("try_num").AsString() +
                  "/" + rows.FieldByName("id_account").AsString());
  return out;
}

class SaveAnswersDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDb(Db);
    Clean();
  }
  void TearDown() override {
    if (TestDbAvailable()) Clean();
  }
  // Opens its own connection, so cleaning still works after a test killed Db's; running it in
  // SetUp too removes rows an interrupted earlier run left.
  void Clean() {
    Connection db;
    OpenTestDb(db);
    Command clean(db);
    clean.SetSQL("delete from ravn.test_answers_from where id_test_to=:t");
    clean.SetIntegerParam("t", kTestTo);
    clean.Execute();
  }
  Connection Db;
};

}  // namespace

TEST_F(SaveAnswersDb, EveryAnswerIsStoredInOrderWithTheAttempt) {
  TAttemptsStore(Db).SaveAnswers({30, 10, 20}, 2, kAccount, kTestTo);
  EXPECT_EQ(StoredRows(Db), (std::vector<std::string>{"30/2/101", "10/2/101", "20/2/101"}));
  EXPECT_FALSE(Db.InTransaction());
}

// Rows are read through a fresh connection because Db's is gone; an empty list shows no answer was
// stored before the failure.
TEST_F(SaveAnswersDb, ALostConnectionStoresNoneAndThrows) {
  KillConnection(ConnectionId(Db));
  EXPECT_THROW(TAttemptsStore(Db).SaveAnswers({1, 2, 3, 4}, 1, kAccount, kTestTo), DbError);
  Connection other;
  OpenTestDb(other);
  EXPECT_TRUE(StoredRows(other).empty());
}

// With Db's connection killed any statement would throw, so no throw shows an empty list sends
// none.
TEST_F(SaveAnswersDb, NoAnswersNeedNoStatement) {
  KillConnection(ConnectionId(Db));
  EXPECT_NO_THROW(TAttemptsStore(Db).SaveAnswers({}, 1, kAccount, kTestTo));
}
