// Who may call the server's procedures, called as the client's account from a session of each
// role: one role the procedure is for runs it, one it is not for is refused with the server's
// message and changes nothing. Demo data: 1 administrator, 2 methodologist, 3 director,
// 4 consultant, 101 a student of group 1 (plan rows 1-.., test 1 on plan row 1).
#include <gtest/gtest.h>

#include <string>

#include "platform/db/command.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"

namespace {

constexpr int kAdministrator = 1, kMethodologist = 2, kDirector = 3, kConsultant = 4, kStudent = 101;

struct TRoleCase {
  std::string Call;    // the CALL, :session bound by the connection
  int Allowed;         // an account whose role may call it
  int Refused;         // an account whose role may not
  const char* Tables;  // what a refused call must leave as it was
};

// The checksums of `tables` (a comma list), read as root.
std::string Checksums(const std::string& tables) {
  Connection root;
  OpenTestDbAsRoot(root);
  Query query(root);
  query.SetSQL("checksum table " + tables);
  query.Open();
  std::string sums;
  for (; !query.Eof(); query.Next()) sums += query.FieldByName("Checksum").AsString() + ";";
  return sums;
}

// Runs `call` from a session of `accountId` in a transaction that is rolled back, so an allowed
// write leaves the demo data as it was.
void CallAs(const std::string& call, int accountId) {
  Connection db;
  OpenTestDb(db);
  OpenTestSession(db, accountId);
  db.BeginTrans();
  try {
    Command command(db);
    command.SetSQL(call);
    command.Execute();
  } catch (...) {
    db.RollbackTrans();
    throw;
  }
  db.RollbackTrans();
}

void ExpectRoles(const TRoleCase& c) {
  SCOPED_TRACE(c.Call);
  EXPECT_NO_THROW(CallAs(c.Call, c.Allowed));
  const std::string before = Checksums(c.Tables);
  try {
    CallAs(c.Call, c.Refused);
    ADD_FAILURE() << "not refused";
  } catch (const DbError& error) {
    EXPECT_NE(std::string(error.what()).find("Недостаточно прав для этого действия."), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(Checksums(c.Tables), before);
}

// A plan row of speciality 2 (group 1's) where neither student 101 nor 102 has a mark row.
int PlanRowWithoutMarks() {
  Connection root;
  OpenTestDbAsRoot(root);
  Query query(root);
  query.SetSQL("select min(dt.id) as id from ravn.discipline_to dt where dt.id_faculty=2 and not exists "
               "(select 1 from ravn.marks m where m.id_discipline_to=dt.id and m.id_account in (101, 102))");
  query.Open();
  return query.FieldByName("id").AsInteger();
}

}  // namespace

// The students page and vesk-admin's lists and password (db/procedures/students.sql), the plan
// (plan.sql), marks (marks.sql), reports (reports.sql), tests (tests.sql) and the exam page
// (exam.sql).
TEST(ProcedureRoles, StaffPagesCabinetAndPasswords) {
  VESK_REQUIRE_TEST_DB();
  const std::string freeRow = std::to_string(PlanRowWithoutMarks());
  // A question no attempt drew, its text as stored (a picture's placeholder included) and one
  // of its answers: the test editor's writes go through on it.
  Connection root;
  OpenTestDbAsRoot(root);
  Query unused(root);
  unused.SetSQL("select q.id, hex(q.qtext) as text, min(a.id) as answer from ravn.test_quests q "
                "join ravn.tq_answers a on a.id_quest=q.id where not exists (select 1 from ravn.test_quests_to s "
                "where s.id_test_quests=q.id) group by q.id order by q.id limit 1");
  unused.Open();
  const std::string question = unused.FieldByName("id").AsString(), answer = unused.FieldByName("answer").AsString();
  const std::string questionText = "convert(0x" + unused.FieldByName("text").AsString() + " using utf8mb4)";
  const TRoleCase cases[] = {
      // students.sql
      {"CALL ravn.student_rows(:session, 1)", kConsultant, kStudent, "ravn.accounts_list"},
      {"CALL ravn.student_table(:session, 0)", kConsultant, kStudent, "ravn.accounts_list"},
      {"CALL ravn.account_full_name(:session, 101)", kDirector, kStudent, "ravn.accounts_info"},
      {"CALL ravn.student_exists(:session, 101)", kConsultant, kStudent, "ravn.accounts_list"},
      {"CALL ravn.move_student(:session, 101, 2)", kMethodologist, kConsultant, "ravn.group_struct"},
      {"CALL ravn.set_student_lock(:session, 102, 1, 'причина')", kDirector, kConsultant, "ravn.accounts_list"},
      {"CALL ravn.update_student_data(:session, 102, 'Фамилия', 'Имя', '', 'адрес', 'телефон')", kMethodologist,
       kConsultant, "ravn.accounts_info"},
      {"CALL ravn.set_account_password(:session, 'st1002', '0123456789ABCDEF')", kAdministrator, kMethodologist,
       "ravn.accounts_list"},
      // faculties.sql
      {"CALL ravn.faculty_list(:session)", kAdministrator, kMethodologist, "ravn.faculties"},
      {"CALL ravn.save_faculty(:session, 0, 'Новый факультет', 0)", kAdministrator, kMethodologist, "ravn.faculties"},
      // plan.sql
      {"CALL ravn.plan_rows(:session, 2)", kMethodologist, kConsultant, "ravn.discipline_to"},
      {"CALL ravn.attachment_rows(:session, 1)", kStudent, kConsultant, "ravn.discipline_attach"},
      {"CALL ravn.plan_test_rows(:session, 1)", kDirector, kStudent, "ravn.test_to"},
      {"CALL ravn.student_test_rows(:session, 101, 1, 3)", kStudent, kAdministrator, "ravn.test_to"},
      {"CALL ravn.discipline_list(:session)", kMethodologist, kConsultant, "ravn.disciplines"},
      {"CALL ravn.discipline_table(:session)", kConsultant, kStudent, "ravn.disciplines"},
      {"CALL ravn.discipline_exists(:session, 1)", kAdministrator, kConsultant, "ravn.disciplines"},
      {"CALL ravn.discipline_tests(:session, 1)", kDirector, kStudent, "ravn.tests"},
      {"CALL ravn.add_attachment(:session, 1, 'a.txt', 1, 'a')", kMethodologist, kConsultant,
       "ravn.discipline_attach"},
      {"CALL ravn.attachment_body(:session, 1)", kStudent, kConsultant, "ravn.discipline_attach"},
      {"CALL ravn.delete_attachment(:session, 1)", kAdministrator, kStudent, "ravn.discipline_attach"},
      {"CALL ravn.test_attached(:session, 1, 1)", kDirector, kConsultant, "ravn.test_to"},
      {"CALL ravn.attach_test(:session, 2, 1)", kMethodologist, kStudent, "ravn.test_to"},
      {"CALL ravn.detach_test(:session, 1)", kAdministrator, kConsultant, "ravn.test_to"},
      {"CALL ravn.mark_type_list(:session)", kDirector, kStudent, "ravn.mark_types"},
      {"CALL ravn.save_plan_row(:session, 0, 2, 1, 1, 2, '')", kMethodologist, kDirector, "ravn.discipline_to"},
      {"CALL ravn.delete_plan_row(:session, 999999)", kAdministrator, kConsultant,
       "ravn.discipline_to, ravn.test_to, ravn.discipline_attach"},
      // marks.sql
      {"CALL ravn.staff_mark_rows(:session, 101)", kConsultant, kStudent, "ravn.marks"},
      {"CALL ravn.past_discipline_rows(:session, 101)", kStudent, kDirector, "ravn.marks"},
      {"CALL ravn.current_discipline_rows(:session, 101)", kStudent, kConsultant, "ravn.marks"},
      {"CALL ravn.debt_rows(:session, 101)", kStudent, kMethodologist, "ravn.marks"},
      {"CALL ravn.set_mark(:session, 101, 1, 5)", kDirector, kConsultant, "ravn.marks"},
      {"CALL ravn.set_mark(:session, 101, 1, 5)", kMethodologist, kStudent, "ravn.marks"},
      {"CALL ravn.replace_expected_mark(:session, 101, 1, 5, 4)", kAdministrator, kStudent, "ravn.marks"},
      {"CALL ravn.fill_mark(:session, 101, " + freeRow + ", 5)", kDirector, kStudent, "ravn.marks"},
      {"CALL ravn.fill_mark(:session, 101, " + freeRow + ", 5)", kAdministrator, kConsultant, "ravn.marks"},
      {"CALL ravn.clear_testing(:session, 101, 1, 1)", kDirector, kStudent,
       "ravn.marks, ravn.log_test_passing, ravn.test_quests_to, ravn.test_answers_from"},
      {"CALL ravn.clear_testing(:session, 101, 1, 1)", kMethodologist, kConsultant,
       "ravn.marks, ravn.log_test_passing, ravn.test_quests_to, ravn.test_answers_from"},
      // reports.sql
      {"CALL ravn.student_group_heading(:session, 101)", kConsultant, kStudent, "ravn.group_struct"},
      {"CALL ravn.group_heading(:session, 1)", kDirector, kStudent, "ravn.groups"},
      {"CALL ravn.group_student_count(:session, 1)", kAdministrator, kStudent, "ravn.group_struct"},
      {"CALL ravn.student_card_rows(:session, 101)", kMethodologist, kStudent, "ravn.marks"},
      {"CALL ravn.group_sheet_rows(:session, 1)", kConsultant, kStudent, "ravn.marks"},
      // tests.sql
      {"CALL ravn.test_rows(:session)", kDirector, kConsultant, "ravn.tests"},
      {"CALL ravn.test_table(:session)", kConsultant, kStudent, "ravn.tests"},
      {"CALL ravn.test_exists(:session, 1)", kMethodologist, kConsultant, "ravn.tests"},
      {"CALL ravn.delete_test(:session, 3)", kAdministrator, kConsultant, "ravn.tests, ravn.test_quests"},
      // tests.sql, correcting a test
      {"CALL ravn.test_settings(:session, 1)", kMethodologist, kDirector, "ravn.tests"},
      {"CALL ravn.save_test_settings(:session, 1, 'Тест', '', 1, 20, 3)", kAdministrator, kDirector, "ravn.tests"},
      {"CALL ravn.test_question_rows(:session, 1)", kAdministrator, kConsultant, "ravn.test_quests"},
      {"CALL ravn.test_answer_rows(:session, 1)", kMethodologist, kStudent, "ravn.tq_answers"},
      {"CALL ravn.save_question_text(:session, " + question + ", " + questionText + ")", kMethodologist, kDirector,
       "ravn.test_quests, ravn.test_quests_img"},
      {"CALL ravn.save_answer(:session, " + answer + ", 'a', 1)", kAdministrator, kConsultant, "ravn.tq_answers"},
      {"CALL ravn.add_answer(:session, " + question + ", 'a', 1)", kMethodologist, kStudent, "ravn.tq_answers"},
      {"CALL ravn.add_question(:session, 1, 'Вопрос', 2)", kAdministrator, kDirector, "ravn.test_quests"},
      {"CALL ravn.delete_answer(:session, " + answer + ")", kAdministrator, kDirector, "ravn.tq_answers"},
      {"CALL ravn.delete_question(:session, " + question + ")", kMethodologist, kConsultant,
       "ravn.test_quests, ravn.tq_answers"},
      {"CALL ravn.texts_changed_since_attempt(:session, 101, 1, 1)", kDirector, kConsultant, "ravn.test_quests"},
      {"CALL ravn.add_item_picture(:session, 0, " + question + ", 'png')", kMethodologist, kDirector,
       "ravn.test_quests, ravn.test_quests_img"},
      {"CALL ravn.remove_item_pictures(:session, 1, " + answer + ")", kAdministrator, kConsultant,
       "ravn.tq_answers, ravn.tq_answers_img"},
      // The exam page's reading (exam.sql); its actions are tried on a running attempt in
      // ServerAttemptDb.StaffGiveMinutesFinishAndAllowANewTry.
      {"CALL ravn.exam_status(:session, 0, 0, 1)", kConsultant, kStudent, "ravn.attempt_starts, ravn.attempt_results"},
      {"CALL ravn.exam_tests(:session)", kConsultant, kStudent, "ravn.tests"},
      // The login's preparation of the start's and the finish's procedures (attempts.sql).
      {"CALL ravn.attempt_prepare(:session)", kStudent, kAdministrator, "ravn.attempt_results, ravn.log_test_passing"},
  };
  for (const TRoleCase& c : cases) ExpectRoles(c);
}

// A student's call acts on the session's own account whatever account it names: the lists are
// the student's own, a finished attempt's mark goes to the student's own pair, and another
// group's files are not handed out.
TEST(ProcedureRoles, AStudentsCallActsOnTheStudentsOwnAccount) {
  VESK_REQUIRE_TEST_DB();
  // Student 101 is in group 1 (speciality 2), student 102 in group 2 (speciality 3).
  const auto rows = [](int accountId, const std::string& call) {
    Connection db;
    OpenTestDb(db);
    OpenTestSession(db, accountId);
    Query query(db);
    query.SetSQL(call);
    query.Open();
    std::string all = std::to_string(query.RecordCount()) + ":";
    for (; !query.Eof(); query.Next()) all += query.Fields(0).AsString().substr(0, 20) + ",";
    return all;
  };
  for (const char* list : {"past_discipline_rows", "current_discipline_rows", "debt_rows"}) {
    SCOPED_TRACE(list);
    const std::string own = rows(101, std::string("CALL ravn.") + list + "(:session, 101)");
    EXPECT_EQ(rows(101, std::string("CALL ravn.") + list + "(:session, 102)"), own);
  }
  // Plan row 1 is of speciality 2: its files are student 101's, not 102's.
  Connection root;
  OpenTestDbAsRoot(root);
  Query file(root);
  file.SetSQL("select min(id) as id from ravn.discipline_attach where id_discipline_to=1");
  file.Open();
  const std::string body = "CALL ravn.attachment_body(:session, " + file.FieldByName("id").AsString() + ")";
  EXPECT_EQ(rows(102, "CALL ravn.attachment_rows(:session, 1)"), "0:");
  EXPECT_NE(rows(101, "CALL ravn.attachment_rows(:session, 1)"), "0:");
  EXPECT_EQ(rows(102, body), "0:");
  EXPECT_NE(rows(101, body), "0:");

  // A student writes no mark, neither another's nor the own: the server's finish does.
  const int freeRow = PlanRowWithoutMarks();
  Connection db;
  OpenTestDb(db);
  OpenTestSession(db, 101);
  for (const int account : {101, 102}) {
    Command fill(db);
    fill.SetSQL("CALL ravn.fill_mark(:session, :a, :d, 5)");
    fill.SetIntegerParam("a", account);
    fill.SetIntegerParam("d", freeRow);
    EXPECT_THROW(fill.Execute(), DbError);
  }
  Query marks(root);
  marks.SetSQL("select count(*) as n from ravn.marks where id_account in (101, 102) and id_discipline_to=:d");
  marks.SetIntegerParam("d", freeRow);
  marks.Open();
  EXPECT_EQ(marks.FieldByName("n").AsInteger(), 0);
}
