// Who may run the procedures of the imports and of the stored attempts, called as the client's
// account in sessions of the demo data's accounts: for each procedure one role it is for and
// one it refuses. A refused call fails with the server's message and changes nothing; an
// allowed one runs, inside a transaction of the client that rolls back whatever it wrote (a
// call inside the client's transaction is part of it).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "data/imports_store.h"
#include "data/stored_attempts_store.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"
#include "platform/db/transaction.h"

namespace {

// The demo data's accounts by role, and rows of it the calls name.
constexpr int kAdm = 1, kMet = 2, kDir = 3, kCon = 4, kStu = 101;
constexpr int kStudent = 101, kGroup = 1, kFaculty = 2, kDiscipline = 1, kPlanRow = 1, kTest = 1, kTestTo = 1,
              kQuestion = 1, kAnswer = 1;

const char* const kRefused = "Недостаточно прав для этого действия.";

// Runs a procedure that takes the session and whole numbers, reading what it returns.
void CallWith(Connection& db, const std::string& procedure, std::initializer_list<int> numbers) {
  std::string sql = "CALL ravn." + procedure + "(:session";
  for (std::size_t i = 0; i < numbers.size(); ++i) sql += ", :n" + std::to_string(i);
  Query query(db);
  query.SetSQL(sql + ")");
  int i = 0;
  for (int number : numbers) query.SetIntegerParam("n" + std::to_string(i++), number);
  query.Open();
}

struct TRoleCase {
  const char* Procedure;
  int Allowed, Refused;  // accounts whose session may and may not run it
  std::function<void(Connection&)> Call;
};

const TRoleCase kCases[] = {
    // The student list: administrators only.
    {"import_find_login", kAdm, kMet, [](Connection& db) { TImportsStore(db).FindLogin("admin"); }},
    {"import_find_group", kAdm, kMet, [](Connection& db) { TImportsStore(db).FindGroup("группа"); }},
    {"import_find_dealership", kAdm, kDir, [](Connection& db) { TImportsStore(db).FindDealership("Город"); }},
    {"import_largest_account_id", kAdm, kCon, [](Connection& db) { TImportsStore(db).LargestAccountId(); }},
    {"import_add_student_account", kAdm, kMet,
     [](Connection& db) { TImportsStore(db).AddStudentAccount("roletest_new", "F00DF00DF00DF00D"); }},
    {"import_forget_student_data", kAdm, kDir, [](Connection& db) { TImportsStore(db).ForgetStudentData(kStudent); }},
    {"import_add_dealership", kAdm, kStu, [](Connection& db) { TImportsStore(db).AddDealership("Ролеград"); }},
    {"import_add_student_data", kAdm, kMet,
     [](Connection& db) {
       TImportsStore(db).AddStudentData(kStudent, {"Ролева", "Анна", "Ивановна", "", "", "", 0});
     }},
    {"import_add_to_group", kAdm, kCon, [](Connection& db) { TImportsStore(db).AddToGroup(kStudent, kGroup); }},
    // The study plan: administrators and methodists.
    {"import_faculty_exists", kMet, kDir, [](Connection& db) { TImportsStore(db).FacultyExists(kFaculty); }},
    {"import_find_discipline", kMet, kCon, [](Connection& db) { TImportsStore(db).FindDiscipline("Физика"); }},
    {"import_find_mark_type", kAdm, kStu, [](Connection& db) { TImportsStore(db).FindMarkType("экзамен"); }},
    {"import_add_discipline", kMet, kDir, [](Connection& db) { TImportsStore(db).AddDiscipline("Ролеведение"); }},
    {"import_plan_row_exists", kMet, kCon,
     [](Connection& db) { TImportsStore(db).PlanRowExists(kFaculty, 1, kDiscipline); }},
    {"import_add_plan_row", kMet, kDir,
     [](Connection& db) {
       TImportsStore(db).AddPlanRow({kFaculty, 9, std::nullopt, kDiscipline, "", 1});
     }},
    // An imported test: administrators and methodists.
    {"import_add_test", kMet, kDir,
     [](Connection& db) { TImportsStore(db).AddTest({"Ролевой тест", "", 1, 10, kDiscipline}); }},
    {"import_add_question", kAdm, kCon, [](Connection& db) { TImportsStore(db).AddQuestion(kTest, "Вопрос", 1); }},
    {"import_add_question_picture", kMet, kStu,
     [](Connection& db) { TImportsStore(db).AddQuestionPicture(kQuestion, "BM-picture", 1); }},
    {"import_add_answer", kMet, kDir, [](Connection& db) { TImportsStore(db).AddAnswer(kQuestion, "Ответ", true); }},
    {"import_add_answer_picture", kAdm, kCon,
     [](Connection& db) { TImportsStore(db).AddAnswerPicture(kAnswer, "BM-picture", 2); }},
    // A result file: checked by directors too, its mark stored by administrators and methodists.
    {"result_lock_account", kDir, kCon, [](Connection& db) { TImportsStore(db).LockAccount(kStudent); }},
    {"result_plan_test", kDir, kStu, [](Connection& db) { TImportsStore(db).PlanTest(kTestTo); }},
    // The stored attempts: administrators, methodists and directors.
    {"stored_test_head", kDir, kCon, [](Connection& db) { CallWith(db, "stored_test_head", {kTest}); }},
    {"stored_test_keys", kMet, kStu, [](Connection& db) { CallWith(db, "stored_test_keys", {kTest}); }},
    {"stored_test_attempts", kAdm, kCon, [](Connection& db) { CallWith(db, "stored_test_attempts", {kTest}); }},
    {"stored_test_sets", kDir, kStu, [](Connection& db) { CallWith(db, "stored_test_sets", {kTest}); }},
    {"stored_test_answers", kMet, kCon, [](Connection& db) { CallWith(db, "stored_test_answers", {kTest}); }},
    {"stored_test_attachments", kAdm, kStu,
     [](Connection& db) { TStoredAttemptsStore(db).DisciplinesOfAttachments(kTest); }},
    {"stored_taker_marks", kMet, kCon, [](Connection& db) { TStoredAttemptsStore(db).MarksOfTakers(kTest); }},
    {"stored_taker_names", kDir, kCon, [](Connection& db) { TStoredAttemptsStore(db).TakerNames(kTest); }},
    {"stored_attempt_heading", kDir, kStu,
     [](Connection& db) { TStoredAttemptsStore(db).AttemptHeading(kStudent, kTest, 1); }},
    {"stored_attempt_answers", kAdm, kCon,
     [](Connection& db) { TStoredAttemptsStore(db).AttemptAnswers(kStudent, kTest, 1); }},
    {"stored_attempts_of", kDir, kCon, [](Connection& db) { TStoredAttemptsStore(db).AttemptsOf(kStudent, kTest); }},
};

class ImportProcedureRoles : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(root_);
  }

  // The client's connection in a session of `account`, one per account.
  Connection& As(int account) {
    std::unique_ptr<Connection>& connection = sessions_[account];
    if (!connection) {
      connection = std::make_unique<Connection>();
      OpenTestDb(*connection);
      OpenTestSession(*connection, account);
    }
    return *connection;
  }

  // The checksums of every table the procedures could write.
  std::string Tables() {
    Query query(root_);
    query.SetSQL(
        "checksum table ravn.accounts_list, ravn.accounts_info, ravn.group_struct, ravn.dealership, ravn.disciplines, "
        "ravn.discipline_to, ravn.tests, ravn.test_quests, ravn.test_quests_img, ravn.tq_answers, ravn.tq_answers_img, "
        "ravn.marks");
    query.Open();
    std::string sums;
    for (; !query.Eof(); query.Next()) sums += query.Fields(0).AsString() + "=" + query.Fields(1).AsString() + " ";
    return sums;
  }

  Connection root_;
  std::map<int, std::unique_ptr<Connection>> sessions_;
};

TEST_F(ImportProcedureRoles, EachProcedureRunsForItsRolesOnlyAndARefusalChangesNothing) {
  const std::string before = Tables();
  for (const TRoleCase& c : kCases) {
    SCOPED_TRACE(c.Procedure);
    try {
      c.Call(As(c.Refused));
      ADD_FAILURE() << "refused role ran it";
    } catch (const DbError& error) {
      EXPECT_EQ(error.SqlState(), "45000");
      EXPECT_NE(std::string(error.what()).find(kRefused), std::string::npos) << error.what();
    }
    EXPECT_EQ(Tables(), before);

    Connection& allowed = As(c.Allowed);
    {
      Transaction transaction(allowed);
      try {
        c.Call(allowed);
      } catch (const DbError& error) {
        ADD_FAILURE() << "allowed role refused: " << error.what();
      }
    }
    EXPECT_EQ(Tables(), before);
  }
}

}  // namespace
