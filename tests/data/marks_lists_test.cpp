// The student's disciplines with marks, as the staff's marks list and the cabinet's three lists
// read them from one join: which sessions each list takes, the pass/fail text and the debts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/marks_store.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"

namespace {

constexpr const char* kName = "markslisttest";

class MarksListsDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    Clean();
    Faculty = InsertId(std::string("insert into ravn.faculties(fname) values ('") + kName + "')");
    // Started seven months ago: the student is in session 2.
    const int group = InsertId("insert into ravn.`groups`(gname, id_faculty, cdate) values ('" + std::string(kName) +
                               "', " + std::to_string(Faculty) + ", curdate() - interval 7 month)");
    Student = InsertId(std::string("insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values ('") +
                       kName + "', 'F00DF00DF00DF00D', 1, 4)");
    // The staff's list is read in an administrator's session, the cabinet's in the student's.
    OpenTestDb(Staff);
    OpenTestSession(Staff, 1);
    OpenTestDb(Cabinet);
    OpenTestSession(Cabinet, Student);
    Exec("insert into ravn.group_struct(id_account, id_group) values (" + std::to_string(Student) + ", " +
         std::to_string(group) + ")");
    // discipline, session, mark type (1 pass/fail, 2 exam), mark ("" none, "NULL" emptied); written
    // out of name order (session 2 first), so rows come by name only when a list asks for it.
    const struct {
      const char* Discipline;
      int Session;
      int MarkType;
      const char* Mark;
    } plan[] = {{"F", 2, 2, ""}, {"E", 2, 1, "2"}, {"D", 1, 2, "NULL"}, {"B", 1, 2, "3"},
                {"A", 1, 1, "4"}, {"C", 1, 2, ""},  {"G", 3, 2, ""}};
    for (const auto& row : plan) {
      const int discipline = InsertId("insert into ravn.disciplines(dname) values ('" + std::string(kName) +
                                      row.Discipline + "')");
      const int planRow = InsertId("insert into ravn.discipline_to(id_faculty, session, id_discipline, id_mark_type) "
                                   "values (" + std::to_string(Faculty) + ", " + std::to_string(row.Session) + ", " +
                                   std::to_string(discipline) + ", " + std::to_string(row.MarkType) + ")");
      if (*row.Mark)
        Exec("insert into ravn.marks(mark, id_account, id_discipline_to) values (" + std::string(row.Mark) + ", " +
             std::to_string(Student) + ", " + std::to_string(planRow) + ")");
    }
  }
  void TearDown() override {
    if (TestDbAvailable()) Clean();
  }
  void Clean() {
    Exec(std::string("delete from ravn.group_struct where id_account in (select id from ravn.accounts_list where aname='") +
         kName + "')");
    Exec(std::string("delete from ravn.accounts_list where aname='") + kName + "'");
    Exec(std::string("delete from ravn.discipline_to where id_faculty in (select id from ravn.faculties where fname='") +
         kName + "')");
    Exec(std::string("delete from ravn.disciplines where dname like '") + kName + "%'");
    Exec(std::string("delete from ravn.`groups` where gname='") + kName + "'");
    Exec(std::string("delete from ravn.faculties where fname='") + kName + "'");
  }
  void Exec(const std::string& sql) { ExecTestSql(Root, sql); }
  int InsertId(const std::string& sql) { return InsertTestRow(Root, sql); }
  // "discipline=mark text" of every row, in the list's order; "-" for no mark.
  std::vector<std::string> Read(std::unique_ptr<TQueryRows> rows, const char* markField) {
    Query& query = rows->Sql();
    TMarksStore::ForStudent(query, Student);
    query.Open();
    std::vector<std::string> out;
    for (; !query.Eof(); query.Next()) {
      const std::string name = query.FieldByName("dname").AsString().substr(std::string(kName).size());
      const TField mark = query.FieldByName(markField);
      out.push_back(name + "=" + (mark.IsNull() ? std::string("-") : mark.AsString()));
    }
    return out;
  }

  Connection Root, Staff, Cabinet;
  int Faculty = 0, Student = 0;
};

}  // namespace

TEST_F(MarksListsDb, EachListTakesItsSessionsAndShowsAPassAsCredited) {
  using V = std::vector<std::string>;
  const TMarksStore marks(Staff), cabinet(Cabinet);
  // Every list comes by session, then by discipline name, the same on every load (a reopened
  // list keeps its highlight on the same discipline).
  // Staff: every session up to the current one; a pass/fail mark of 2 stays a number.
  EXPECT_EQ(Read(marks.StaffMarkRows(), "mark_text"), (V{"A=зачтено", "B=3", "C=-", "D=-", "E=2", "F=-"}));
  // The cabinet: past sessions, the current one, and the past disciplines without a mark.
  EXPECT_EQ(Read(cabinet.PastDisciplineRows(), "mark"), (V{"A=зачтено", "B=3", "C=-", "D=-"}));
  EXPECT_EQ(Read(cabinet.CurrentDisciplineRows(), "mark"), (V{"E=2", "F=-"}));
  EXPECT_EQ(Read(cabinet.DebtRows(), "session"), (V{"C=1", "D=1"}));
}
