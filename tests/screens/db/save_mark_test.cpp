// The mark of a finished attempt against the test database: a new row, a row whose mark staff
// emptied (the discipline became a debt again), and a pair that already has a mark.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"
#include "screens/test_run.h"

namespace {

void Exec(Connection& db, const std::string& sql) {
  Command command(db);
  command.SetSQL(sql);
  command.Execute();
}

// Reads LAST_INSERT_ID() on the same connection that ran the insert, since the server keeps that
// value per connection; the result is the key the insert generated.
int InsertId(Connection& db, const std::string& sql) {
  Exec(db, sql);
  Query query(db);
  query.SetSQL("select LAST_INSERT_ID() as id");
  query.Open();
  return query.FieldByName("id").AsInteger();
}

// SetUp creates a student account, a faculty, a discipline and that discipline's row for session
// 1; Student and DisTo keep the new ids that every mark row in the test uses.
class SaveMarkDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDb(Db);
    // Clean runs before the inserts, so rows left by a run that stopped early do not collide with
    // this run's rows.
    Clean();
    Student = InsertId(Db, "insert into ravn.accounts_list(aname, apsw, is_active, id_priv) "
                           "values ('savemarktest', 'F00DF00DF00DF00D', 1, 4)");
    const int faculty = InsertId(Db, "insert into ravn.faculties(fname) values ('savemarktest')");
    const int discipline = InsertId(Db, "insert into ravn.disciplines(dname) values ('savemarktest')");
    DisTo = InsertId(Db, "insert into ravn.discipline_to(id_faculty, session, id_discipline) values (" +
                             std::to_string(faculty) + ", 1, " + std::to_string(discipline) + ")");
  }
  void TearDown() override {
    // Cleans up only when connected, since SetUp may have stopped before the connection opened.
    if (Db.Connected()) Clean();
  }
  void Clean() {
    Exec(Db, "delete from ravn.accounts_list where aname='savemarktest'");
    // These rows are found through the discipline's name because Clean has no ids, so they are
    // deleted before that discipline row.
    Exec(Db, "delete from ravn.discipline_to where id_discipline in "
             "(select id from ravn.disciplines where dname='savemarktest')");
    Exec(Db, "delete from ravn.disciplines where dname='savemarktest'");
    Exec(Db, "delete from ravn.faculties where fname='savemarktest'");
  }
  // The pair's rows, "null" for an emptied mark.
  std::string Marks() {
    Query query(Db);
    // A NULL mark becomes 'null' and rows are joined with commas; with no rows group_concat gives
    // NULL, which the outer coalesce turns into "".
    query.SetSQL("select coalesce(group_concat(coalesce(mark, 'null')), '') as m from ravn.marks "
                 "where id_account=:a and id_discipline_to=:d");
    query.SetIntegerParam("a", Student);
    query.SetIntegerParam("d", DisTo);
    query.Open();
    return query.FieldByName("m").AsString();
  }

  Connection Db;
  int Student = 0, DisTo = 0;
};

}  // namespace

TEST_F(SaveMarkDb, APassingMarkFillsAnEmptiedRowAndNeverReplacesAMark) {
  const struct {
    const char* id;
    const char* before;  // the pair's mark before the finish; nullptr: no row
    bool throws;
    const char* after;
  } cases[] = {
      {"no row yet", nullptr, false, "4"},
      {"emptied by staff", "NULL", false, "4"},
      {"mark already there", "3", true, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Each case starts with no marks for the student.
    Exec(Db, "delete from ravn.marks where id_account=" + std::to_string(Student));
    if (c.before)
      // As the staff's mark edit writes an emptied mark.
      Exec(Db, "INSERT INTO ravn.marks(mark, id_account, id_discipline_to) VALUES(" + std::string(c.before) + ", " +
                   std::to_string(Student) + ", " + std::to_string(DisTo) + ") ON DUPLICATE KEY UPDATE mark=" +
                   c.before);
    // SaveMark writes mark 4: no row gives "4", an emptied row gives "4", and an existing 3 throws
    // DbError and stays "3".
    if (c.throws)
      EXPECT_THROW(SaveMark(Db, 4, Student, DisTo), DbError);
    else
      EXPECT_NO_THROW(SaveMark(Db, 4, Student, DisTo));
    EXPECT_EQ(Marks(), c.after);
    // No transaction is left open after either outcome.
    EXPECT_FALSE(Db.InTransaction());
  }
}
