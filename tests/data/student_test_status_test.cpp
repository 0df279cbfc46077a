// Whether a student may still take a test, as the cabinet's test lists say it: the discipline's
// mark (an emptied one is none), the attempts logged (cleared ones count 0), the limit.
#include <gtest/gtest.h>

#include <string>

#include "data/plan_store.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"

namespace {

// Every row the fixture writes carries this name, so Clean finds them by it, including rows left
// by an earlier run that stopped before TearDown.
constexpr const char* kName = "teststatustest";

// One faculty, discipline and plan row for session 1, a test with a limit of three attempts hung
// on that plan row, and one student account. Root writes and deletes the rows, and Db reads the
// status as the student would.
class StudentTestStatusDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    // Cleaning before inserting keeps rows left over from an interrupted run from sitting beside
    // the new ones under the same name.
    Clean();
    Faculty = InsertId(std::string("insert into ravn.faculties(fname) values ('") + kName + "')");
    const int discipline = InsertId(std::string("insert into ravn.disciplines(dname) values ('") + kName + "')");
    PlanRow = InsertId("insert into ravn.discipline_to(id_faculty, session, id_discipline, id_mark_type) values (" +
                       std::to_string(Faculty) + ", 1, " + std::to_string(discipline) + ", 2)");
    // The try_count of 3 is the limit every expected status names as "из 3".
    Test = InsertId("insert into ravn.tests(test_name, test_note, qcount, test_time, id_discipline, try_count) "
                    "values ('" + std::string(kName) + "', '', 2, 20, " + std::to_string(discipline) + ", 3)");
    Exec("insert into ravn.test_to(id_discipline_to, id_test) values (" + std::to_string(PlanRow) + ", " +
         std::to_string(Test) + ")");
    // The account id is used twice: as the session opened below and as the account parameter of
    // the status query.
    Student = InsertId(std::string("insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values ('") +
                       kName + "', 'F00DF00DF00DF00D', 1, 4)");
    // The cabinet reads the list in the student's own session; the rows are written as root.
    OpenTestDb(Db);
    OpenTestSession(Db, Student);
  }
  void TearDown() override {
    // Clean runs only when a test database is available, since otherwise there is nothing to
    // delete through.
    if (TestDbAvailable()) Clean();
  }
  // Rows that name an account, test or faculty are deleted before those rows themselves.
  void Clean() {
    Exec(std::string("delete from ravn.log_test_passing where id_test in (select id from ravn.tests where test_name='") +
         kName + "')");
    Exec(std::string("delete from ravn.marks where id_account in (select id from ravn.accounts_list where aname='") +
         kName + "')");
    Exec(std::string("delete from ravn.accounts_list where aname='") + kName + "'");
    Exec(std::string("delete from ravn.tests where test_name='") + kName + "'");
    Exec(std::string("delete from ravn.discipline_to where id_faculty in (select id from ravn.faculties where fname='") +
         kName + "')");
    Exec(std::string("delete from ravn.disciplines where dname='") + kName + "'");
    Exec(std::string("delete from ravn.faculties where fname='") + kName + "'");
  }
  void Exec(const std::string& sql) { ExecTestSql(Root, sql); }
  int InsertId(const std::string& sql) { return InsertTestRow(Root, sql); }
  // Binds the plan row and the student to the store's test-rows query and reads the status column.
  // It expects exactly one row, because the fixture attaches a single test to the plan row.
  std::string Status() {
    auto rows = TPlanStore(Db).StudentTestRows(3);
    Query& query = rows->Sql();
    query.SetIntegerParam(TPlanStore::kPlanRowParam, PlanRow);
    query.SetIntegerParam(TPlanStore::kAccountParam, Student);
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
    return query.FieldByName("status").AsString();
  }
  // Root writes and cleans the rows, and Db is the student's own session.
  Connection Root, Db;
  int Faculty = 0, PlanRow = 0, Test = 0, Student = 0;
};

TEST_F(StudentTestStatusDb, MarkFirstThenAttemptsUsedThenTheNextAttempt) {
  const struct {
    const char* Mark;      // "" none, "NULL" emptied by the staff
    const char* Attempts;  // the try_num values logged
    const char* Expected;
  } cases[] = {{"", "", "попытка 1 из 3"},
               {"", "1", "попытка 2 из 3"},
               {"", "1,2,3", "попытки исчерпаны"},
               {"", "0,0,0", "попытка 1 из 3"},  // cleared by the staff
               {"4", "1", "оценка уже получена"},
               {"3", "1,2,3", "оценка уже получена"},
               {"NULL", "1,2", "попытка 3 из 3"}};
  // Each case starts with no mark and no logged attempts, so nothing carries over from the case
  // before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Mark) + " / " + c.Attempts);
    Exec("delete from ravn.marks where id_account=" + std::to_string(Student));
    Exec("delete from ravn.log_test_passing where id_account=" + std::to_string(Student));
    // An empty Mark writes no row at all. "NULL" writes a marks row whose mark is SQL NULL, and
    // the status counts that as no mark: the last case still gets "попытка 3 из 3" after tries 1
    // and 2.
    if (*c.Mark)
      Exec("insert into ravn.marks(mark, id_account, id_discipline_to) values (" + std::string(c.Mark) + ", " +
           std::to_string(Student) + ", " + std::to_string(PlanRow) + ")");
    std::string attempts = c.Attempts;
    // Splits the comma list into one log row per value. For "1,2,3" the search finds ',' at 1,
    // giving "1" with start 2, and so on. On the last value find returns npos, min clamps it to 5,
    // and substr(4, 1) gives "3". An empty list inserts nothing.
    for (std::size_t start = 0; start < attempts.size();) {
      const std::size_t end = std::min(attempts.find(',', start), attempts.size());
      Exec("insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (" + std::to_string(Test) +
           ", " + std::to_string(Student) + ", " + attempts.substr(start, end - start) + ", now())");
      start = end + 1;
    }
    // Rows with try_num 0 are not counted, so "0,0,0" still gives attempt 1 of 3. Any mark takes
    // precedence over the count: a mark of 3 with all three tries used reads "оценка уже
    // получена", not "попытки исчерпаны".
    EXPECT_EQ(Status(), c.Expected);
  }
}

}  // namespace
