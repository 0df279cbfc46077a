// The marks store's one write of a mark by staff, as they set one or as a result import or a
// regrade fills one, against the test database: a new row, a row whose mark staff emptied, and a
// pair that already has a mark.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"
#include "data/marks_store.h"

namespace {

void Exec(Connection& db, const std::string& sql) {
  Command command(db);
  command.SetSQL(sql);
  command.Execute();
}

int InsertId(Connection& db, const std::string& sql) {
  Exec(db, sql);
  Query query(db);
  query.SetSQL("select LAST_INSERT_ID() as id");
  query.Open();
  return query.FieldByName("id").AsInteger();
}

class SetMarkDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    Clean();
    Student = InsertId(Root, "insert into ravn.accounts_list(aname, apsw, is_active, id_priv) "
                           "values ('setmarktest', 'F00DF00DF00DF00D', 1, 4)");
    const int faculty = InsertId(Root, "insert into ravn.faculties(fname) values ('setmarktest')");
    const int discipline = InsertId(Root, "insert into ravn.disciplines(dname) values ('setmarktest')");
    DisTo = InsertId(Root, "insert into ravn.discipline_to(id_faculty, session, id_discipline) values (" +
                             std::to_string(faculty) + ", 1, " + std::to_string(discipline) + ")");
    // Staff write in the director's session.
    OpenTestDb(Staff);
    OpenTestSession(Staff, 3);
  }
  void TearDown() override {
    if (Root.Connected()) Clean();
  }
  void Clean() {
    Exec(Root, "delete from ravn.accounts_list where aname='setmarktest'");
    Exec(Root, "delete from ravn.discipline_to where id_discipline in "
             "(select id from ravn.disciplines where dname='setmarktest')");
    Exec(Root, "delete from ravn.disciplines where dname='setmarktest'");
    Exec(Root, "delete from ravn.faculties where fname='setmarktest'");
  }
  // The pair's rows, "null" for an emptied mark.
  std::string Marks() {
    Query query(Root);
    query.SetSQL("select coalesce(group_concat(coalesce(mark, 'null')), '') as m from ravn.marks "
                 "where id_account=:a and id_discipline_to=:d");
    query.SetIntegerParam("a", Student);
    query.SetIntegerParam("d", DisTo);
    query.Open();
    return query.FieldByName("m").AsString();
  }

  Connection Root, Staff;
  int Student = 0, DisTo = 0;
};

}  // namespace

// One operation writes every mark: staff replace or empty whatever the pair holds; a fill (an
// imported result's mark) takes a new or emptied pair and is refused where a mark is there.
TEST_F(SetMarkDb, StaffReplaceAnyMarkAFillOnlyTakesAnEmptyPair) {
  const struct {
    const char* id;
    const char* before;  // the pair's mark before; nullptr: no row
    TMarkWrite how;
    std::optional<int> mark;
    bool throws;
    const char* after;
  } cases[] = {
      {"fill, no row yet", nullptr, TMarkWrite::FillEmpty, 4, false, "4"},
      {"fill, emptied by staff", "NULL", TMarkWrite::FillEmpty, 4, false, "4"},
      {"fill, mark already there", "3", TMarkWrite::FillEmpty, 4, true, "3"},
      {"staff, no row yet", nullptr, TMarkWrite::Replace, 5, false, "5"},
      {"staff, replaces a mark", "3", TMarkWrite::Replace, 5, false, "5"},
      {"staff, empties a mark and keeps the row", "3", TMarkWrite::Replace, std::nullopt, false, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Exec(Root, "delete from ravn.marks where id_account=" + std::to_string(Student));
    if (c.before)
      Exec(Root, "INSERT INTO ravn.marks(mark, id_account, id_discipline_to) VALUES(" + std::string(c.before) + ", " +
                   std::to_string(Student) + ", " + std::to_string(DisTo) + ")");
    Connection& db = Staff;
    const auto write = [&] { TMarksStore(db).SetMark(Student, DisTo, c.mark, c.how); };
    if (c.throws)
      EXPECT_THROW(write(), DbError);
    else
      EXPECT_NO_THROW(write());
    EXPECT_EQ(Marks(), c.after);
    EXPECT_FALSE(db.InTransaction());
  }
}
