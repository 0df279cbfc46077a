// Deleting a test: one nobody has taken goes; one with logged attempts (cleared ones included)
// is refused with a message and stays whole.
#include <gtest/gtest.h>

#include <string>

#include "data/tests_store.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"

namespace {

// Every row the fixture writes carries this name, so Clean finds what an earlier or failed run
// left behind by name alone and removes it before and after each test.
constexpr const char* kName = "deletetesttest";

class DeleteTestDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    // The deletes go in a methodologist's session; the rows are written and read as root.
    OpenTestDb(Db);
    OpenTestSession(Db, 2);
    Clean();
    // The student account exists only so the attempt rows written below have an id_account to
    // point at.
    Student = InsertId(std::string("insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values ('") +
                       kName + "', 'F00DF00DF00DF00D', 1, 4)");
  }
  void TearDown() override {
    if (TestDbAvailable()) Clean();
  }
  // The log rows go first because they are found through the tests' names; once the tests are
  // deleted the subquery would match nothing and those rows would stay.
  void Clean() {
    Exec(std::string("delete from ravn.log_test_passing where id_test in (select id from ravn.tests where test_name='") +
         kName + "')");
    Exec(std::string("delete from ravn.tests where test_name='") + kName + "'");
    Exec(std::string("delete from ravn.accounts_list where aname='") + kName + "'");
  }
  void Exec(const std::string& sql) { ExecTestSql(Root, sql); }
  int InsertId(const std::string& sql) { return InsertTestRow(Root, sql); }
  int Count(const std::string& sql) {
    Query query(Root);
    query.SetSQL(sql);
    query.Open();
    return query.FieldByName("n").AsInteger();
  }
  // Each test gets exactly one question, so Questions reads 1 while the test is whole and 0 once
  // the test has gone with its questions.
  int NewTest() {
    const int test = InsertId(std::string("insert into ravn.tests(test_name) values ('") + kName + "')");
    Exec("insert into ravn.test_quests(id_test, qtext) values (" + std::to_string(test) + ", 'q')");
    return test;
  }
  int Questions(int test) {
    return Count("select count(*) as n from ravn.test_quests where id_test=" + std::to_string(test));
  }

  Connection Root, Db;
  int Student = 0;
};

}  // namespace

TEST_F(DeleteTestDb, ATestWithLoggedAttemptsIsRefusedAndKept) {
  const TTestsStore tests(Db);
  const int untaken = NewTest();
  tests.DeleteTest(untaken);
  EXPECT_EQ(Count("select count(*) as n from ravn.tests where id=" + std::to_string(untaken)), 0);
  EXPECT_EQ(Questions(untaken), 0);

  // An attempt and a cleared one (number 0): the test and its questions stay.
  const int taken = NewTest();
  // A cleared attempt (number 0) counts as a logged attempt too, so the refusal is expected to
  // report 2.
  for (int tryNum : {0, 1})
    Exec("insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (" + std::to_string(taken) +
         ", " + std::to_string(Student) + ", " + std::to_string(tryNum) + ", now())");
  // Only DbError is caught: if DeleteTest returns, ADD_FAILURE records it, and any other exception
  // fails the test on its own.
  try {
    tests.DeleteTest(taken);
    ADD_FAILURE() << "a test with attempts was deleted";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("попыток в журнале: 2"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Count("select count(*) as n from ravn.tests where id=" + std::to_string(taken)), 1);
  EXPECT_EQ(Questions(taken), 1);
}
