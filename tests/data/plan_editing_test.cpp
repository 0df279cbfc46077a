// Correcting the plan and the faculties through the stores: a plan row stored and corrected
// with the choices the server knows, removed with its files and tests unless students have marks
// or attempts there (the refusal says how many); faculties and specialities added and renamed,
// a name taken under the same parent refused; a file attached twice or empty refused. The
// writes run in an administrator's session; the rows are written and read as root.
#include <gtest/gtest.h>

#include <string>

#include "data/faculties_store.h"
#include "data/plan_store.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"

namespace {

// Clean matches by this prefix with like, so the speciality, the added faculty and every renamed
// name built from it below are all removed as well.
constexpr const char* kName = "Планправка";

class PlanEditingDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    OpenTestDb(Db);
    OpenTestSession(Db, 1);
    Clean();
    Faculty = InsertTestRow(Root, std::string("insert into ravn.faculties(fname) values ('") + kName + "')");
    Speciality = InsertTestRow(Root, std::string("insert into ravn.faculties(fname, id_parent) values ('") + kName +
                                         " спец', " + Id(Faculty) + ")");
    Discipline = InsertTestRow(Root, std::string("insert into ravn.disciplines(dname) values ('") + kName + "')");
    Student = InsertTestRow(Root, std::string("insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values ('") +
                                      kName + "', 'F00DF00DF00DF00D', 1, 4)");
  }
  void TearDown() override {
    if (TestDbAvailable()) Clean();
  }
  // The statements run in order: rows that point at a plan row go before the plan rows, and plan
  // rows before their faculties; names with a parent go in a statement of their own before the
  // rest.
  void Clean() {
    const std::string rows = std::string("(select dt.id from ravn.discipline_to dt join ravn.faculties f on f.id = "
                                         "dt.id_faculty where f.fname like '") + kName + "%')";
    for (const std::string& sql :
         {"delete from ravn.marks where id_discipline_to in " + rows,
          "delete from ravn.discipline_attach where id_discipline_to in " + rows,
          "delete from ravn.test_answers_from where id_test_to in (select id from ravn.test_to where id_discipline_to in " +
              rows + ")",
          "delete from ravn.test_to where id_discipline_to in " + rows,
          "delete dt from ravn.discipline_to dt join ravn.faculties f on f.id = dt.id_faculty where f.fname like '" +
              std::string(kName) + "%'",
          std::string("delete from ravn.faculties where fname like '") + kName + "%' and id_parent is not null",
          std::string("delete from ravn.faculties where fname like '") + kName + "%'",
          std::string("delete from ravn.disciplines where dname = '") + kName + "'",
          std::string("delete from ravn.accounts_list where aname = '") + kName + "'"})
      ExecTestSql(Root, sql);
  }
  static std::string Id(int id) { return std::to_string(id); }
  // Returns the first column of the first row as text, or "none" when there is no row, so a
  // missing row never equals an expected value.
  std::string Value(const std::string& sql) {
    Query query(Root);
    query.SetSQL(sql);
    query.Open();
    return query.Eof() ? "none" : query.Fields(0).AsString();
  }
  // Returns "written" when the call goes through, otherwise the server's refusal text; only
  // DbError is caught, so any other exception fails the test.
  template <class F>
  std::string Refusal(F call) {
    try {
      call();
      return "written";
    } catch (const DbError& error) {
      return error.Refusal();
    }
  }

  Connection Root, Db;
  int Faculty = 0, Speciality = 0, Discipline = 0, Student = 0;
};

}  // namespace

TEST_F(PlanEditingDb, APlanRowIsStoredCorrectedAndRemovedOnlyWithoutMarksOrAttempts) {
  const TPlanStore plan(Db);
  EXPECT_EQ(plan.MarkTypes(), (TNamedIds{{1, "зачет"}, {2, "экзамен"}}));
  // The fields run: id (0 for a new row), speciality, session, discipline, mark type, course work
  // mark; the new row's id is returned.
  const int row = plan.SavePlanRow({0, Speciality, 2, Discipline, 1, "+"});
  // NULLs are written out as the text NULL, so an emptied course work mark and a missing group
  // number show up in the compared string.
  const std::string stored = "select concat(id_faculty, '|', session, '|', id_discipline, '|', id_mark_type, '|', "
                             "ifnull(project, 'NULL'), '|', ifnull(gr_num, 'NULL')) from ravn.discipline_to where id = " + Id(row);
  EXPECT_EQ(Value(stored), Id(Speciality) + "|2|" + Id(Discipline) + "|1|+|NULL");
  // An import's unknown kind (stored as 0) is corrected; the course work mark goes.
  ExecTestSql(Root, "update ravn.discipline_to set id_mark_type = 0, gr_num = 3 where id = " + Id(row));
  // Saving with an existing id returns that same id; the empty course work mark is stored as NULL,
  // while gr_num, which the save does not touch, keeps its 3.
  EXPECT_EQ(plan.SavePlanRow({row, Speciality, 3, Discipline, 2, ""}), row);
  EXPECT_EQ(Value(stored), Id(Speciality) + "|3|" + Id(Discipline) + "|2|NULL|3");

  // Each case differs from the stored row in one field only, so the refusal names that field.
  struct {
    const char* id;
    TPlanStore::TPlanRowInput input;
    const char* refusal;
  } refused[] = {
      {"a faculty, not a speciality", {row, Faculty, 3, Discipline, 2, ""}, "Специальность не найдена: выберите её из списка."},
      {"no such discipline", {row, Speciality, 3, 0, 2, ""}, "Дисциплина не найдена: выберите её из списка."},
      {"no such kind", {row, Speciality, 3, Discipline, 0, ""}, "Вид оценки не найден: выберите его из списка."},
      {"session 21", {row, Speciality, 21, Discipline, 2, ""}, "Номер сессии: от 1 до 20."},
      {"a long course work mark", {row, Speciality, 3, Discipline, 2, std::string(33, '+')}, "Курсовая работа: не длиннее 32 знаков."},
  };
  // After every refusal the row still reads as before, so a refused save writes nothing.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Refusal([&] { plan.SavePlanRow(c.input); }), c.refusal);
    EXPECT_EQ(Value(stored), Id(Speciality) + "|3|" + Id(Discipline) + "|2|NULL|3");
  }

  // A mark, then an attempt of its test, keep the row; an emptied mark, a file and a test do not.
  const int test = InsertTestRow(Root, "insert into ravn.tests(test_name) values ('" + std::string(kName) + "')");
  // The test_to row ties the test to the plan row; an attempt is counted through it.
  const int testTo = InsertTestRow(Root, "insert into ravn.test_to(id_discipline_to, id_test) values (" + Id(row) + ", " + Id(test) + ")");
  ExecTestSql(Root, "insert into ravn.marks(mark, id_account, id_discipline_to) values (4, " + Id(Student) + ", " + Id(row) + ")");
  EXPECT_EQ(Refusal([&] { plan.DeletePlanRow(row); }),
            "Строка плана не удалена: по ней есть оценки студентов (1) и попытки тестов (0). Исправьте строку вместо удаления.");
  // An emptied mark is no longer counted (0 below), while the answer row now counts as one
  // attempt.
  ExecTestSql(Root, "update ravn.marks set mark = null where id_discipline_to = " + Id(row));
  ExecTestSql(Root, "insert into ravn.test_answers_from(id_answer, try_num, id_account, id_test_to) values (1, 1, " +
                        Id(Student) + ", " + Id(testTo) + ")");
  EXPECT_EQ(Refusal([&] { plan.DeletePlanRow(row); }),
            "Строка плана не удалена: по ней есть оценки студентов (0) и попытки тестов (1). Исправьте строку вместо удаления.");
  // Neither refusal removed the row.
  EXPECT_EQ(Value("select count(*) from ravn.discipline_to where id = " + Id(row)), "1");
  ExecTestSql(Root, "delete from ravn.test_answers_from where id_test_to = " + Id(testTo));
  // An attachment does not block removal; it is removed along with the row and its test link.
  plan.AddAttachment(row, "a.txt", "a");
  plan.DeletePlanRow(row);
  EXPECT_EQ(Value("select count(*) from ravn.discipline_to where id = " + Id(row)), "0");
  EXPECT_EQ(Value("select count(*) from ravn.test_to where id = " + Id(testTo)), "0");
  EXPECT_EQ(Value("select count(*) from ravn.tests where id = " + Id(test)), "1");  // the test itself stays
  // Clean removes no tests, so this one is deleted here.
  ExecTestSql(Root, "delete from ravn.tests where id = " + Id(test));
}

TEST_F(PlanEditingDb, AFileAttachedTwiceOrEmptyIsRefused) {
  const TPlanStore plan(Db);
  const int row = plan.SavePlanRow({0, Speciality, 1, Discipline, 2, ""});
  plan.AddAttachment(row, "Задание.txt", "abc");
  // The second file has the same name but other content and is still refused: the name alone
  // decides.
  EXPECT_EQ(Refusal([&] { plan.AddAttachment(row, "Задание.txt", "другое"); }),
            "Файл с таким именем уже прикреплён к дисциплине. Файл не добавлен.");
  EXPECT_EQ(Refusal([&] { plan.AddAttachment(row, "Пусто.txt", ""); }), "Файл пуст: прикреплять нечего. Файл не добавлен.");
  // Only the first file is stored; both refusals added nothing.
  EXPECT_EQ(Value("select count(*) from ravn.discipline_attach where id_discipline_to = " + Id(row)), "1");
}

TEST_F(PlanEditingDb, FacultiesAndSpecialitiesAreAddedAndRenamed) {
  const TFacultiesStore faculties(Db);
  // A parent of 0 makes a top-level faculty, stored with a NULL parent.
  const int faculty = faculties.SaveFaculty(0, std::string(kName) + " новый", 0);
  const int speciality = faculties.SaveFaculty(0, std::string(kName) + " спец", faculty);
  EXPECT_EQ(Value("select concat(fname, '|', ifnull(id_parent, 'NULL')) from ravn.faculties where id = " + Id(faculty)),
            std::string(kName) + " новый|NULL");
  EXPECT_EQ(Value("select id_parent from ravn.faculties where id = " + Id(speciality)), Id(faculty));
  // Renamed: the parent stays whatever is passed.
  EXPECT_EQ(faculties.SaveFaculty(speciality, std::string(kName) + " спец 2", 0), speciality);
  EXPECT_EQ(Value("select concat(fname, '|', id_parent) from ravn.faculties where id = " + Id(speciality)),
            std::string(kName) + " спец 2|" + Id(faculty));
  bool listed = false;
  // The new faculty must be among those Faculties lists.
  for (const TNamedId& item : faculties.Faculties()) listed |= item.Id == faculty;
  EXPECT_TRUE(listed);

  struct {
    const char* id;
    int row, parent;
    std::string name;
    const char* refusal;
  } refused[] = {
      {"taken under the same parent, other case", 0, Faculty, std::string(kName) + " СПЕЦ", "Такое название уже есть."},
      {"taken by a faculty", speciality, 0, std::string(kName), "written"},  // another parent: allowed
      {"renamed onto a sibling", Speciality, 0, std::string(kName) + " спец 2", "written"},
      {"empty", 0, 0, "  ", "Введите название."},
      {"256 characters", 0, 0, std::string(256, 'x'), "Название: не длиннее 255 знаков."},
      {"a speciality as parent", 0, speciality, "x", "Факультет не найден: выберите его из списка."},
  };
  // The cases run in order and two of them write: the fixture's speciality is renamed to "спец 2"
  // only in the third, after the first has matched its old name.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Refusal([&] { faculties.SaveFaculty(c.row, c.name, c.parent); }), c.refusal);
  }
}
