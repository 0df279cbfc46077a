/*
 * Each method is one call of an import procedure, with no transaction opened here, so the calls
 * join whatever the caller holds. Lookups by text go through FindId, which gives the first row's
 * id or 0. Inserts that need the new id go through NewId, which reads `id` from the procedure's
 * one-row result. Optional values are sent as typed NULLs: an empty text, a missing group number,
 * a dealership id of 0 or less. Pictures of questions and answers share AddPicture, with only the
 * procedure differing.
 */
#include "data/imports_store.h"

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/text/case_mapping.h"

namespace {

// The id of the first row of the procedure `sql` with the text parameter :t set to `value`;
// 0 when none.
int FindId(Connection& db, const char* sql, const std::string& value) {
  // A fresh Query per call, so lookups share no state; `t` is the only parameter bound besides
  // :session.
  Query query(db);
  query.SetSQL(sql);
  query.SetStringParam("t", value);
  query.Open();
  // Only the current (first) row after Open is read; further rows are ignored. Example: no group
  // named "X" gives RecordCount 0, so the result is 0.
  return query.RecordCount() > 0 ? query.FieldByName("id").AsInteger() : 0;
}

// Runs `query`, a procedure that adds a row and returns its id as a one-row result.
int NewId(Query& query) {
  // The id is read from the current row straight after Open, so the procedure must return its row
  // with an `id` column.
  query.Open();
  return query.FieldByName("id").AsInteger();
}

// An empty text goes to the server as NULL, not as an empty text.
void SetTextOrNull(Command& command, const char* name, const std::string& text) {
  // The NULL is typed as a string so the parameter keeps its type either way; used for a plan
  // row's project.
  if (text.empty()) command.SetNullParam(name, TDataType::String);
  else command.SetStringParam(name, text);
}

// The bytes arrive by value and are moved into the blob parameter, so a caller passing with
// std::move hands over its buffer without a copy. `position` is bound as :letter.
void AddPicture(Connection& db, const char* sql, int ownerId, std::string bytes, int position) {
  Command command(db);
  command.SetSQL(sql);
  command.SetIntegerParam("id_owner", ownerId);
  command.SetBlobParam("img", std::move(bytes));
  command.SetIntegerParam("letter", position);
  command.Execute();
}

}  // namespace

std::optional<TLoginOwner> TImportsStore::FindLogin(const std::string& login) const {
  Query account(db_);
  account.SetSQL("CALL ravn.import_find_login(:session, :aname)");
  account.SetStringParam("aname", login);
  account.Open();
  // No row for the login gives nullopt, which callers can tell apart from an account whose id or
  // role is 0.
  if (account.RecordCount() == 0) return std::nullopt;
  return TLoginOwner{account.FieldByName("id").AsInteger(), account.FieldByName("id_priv").AsInteger()};
}

int TImportsStore::FindGroup(const std::string& name) const {
  // The name goes as given; FindDiscipline and FindMarkType lower-case theirs first.
  return FindId(db_, "CALL ravn.import_find_group(:session, :t)", name);
}

int TImportsStore::FindDealership(const std::string& city) const {
  return FindId(db_, "CALL ravn.import_find_dealership(:session, :t)", city);
}

int TImportsStore::LargestAccountId() const {
  Query query(db_);
  query.SetSQL("CALL ravn.import_largest_account_id(:session)");
  query.Open();
  // The first field is read by position, not by name, so the procedure's column name does not
  // matter here.
  return query.Fields(0).AsInteger();
}

int TImportsStore::AddStudentAccount(const std::string& login, const std::string& passwordHash) const {
  Query query(db_);
  query.SetSQL("CALL ravn.import_add_student_account(:session, :aname, :apsw)");
  query.SetStringParam("aname", login);
  // The hash is stored as the caller computed it; nothing is hashed in this method.
  query.SetStringParam("apsw", passwordHash);
  return NewId(query);
}

void TImportsStore::ForgetStudentData(int accountId) const {
  Command command(db_);
  command.SetSQL("CALL ravn.import_forget_student_data(:session, :id_account)");
  command.SetIntegerParam("id_account", accountId);
  // It takes just the account id, so everything the procedure removes is chosen on the server.
  command.Execute();
}

int TImportsStore::AddDealership(const std::string& city) const {
  Query query(db_);
  query.SetSQL("CALL ravn.import_add_dealership(:session, :t)");
  query.SetStringParam("t", city);
  return NewId(query);
}

void TImportsStore::AddStudentData(int accountId, const TStudentData& data) const {
  Command command(db_);
  command.SetSQL(
      "CALL ravn.import_add_student_data(:session, :id_account, :last_name, :first_name, :middle_name, "
      ":home_address, :phones, :id_dealership, :contract)");
  command.SetIntegerParam("id_account", accountId);
  command.SetStringParam("last_name", data.LastName);
  command.SetStringParam("first_name", data.FirstName);
  command.SetStringParam("middle_name", data.MiddleName);
  command.SetStringParam("home_address", data.Address);
  command.SetStringParam("phones", data.Phones);
  // Any id of 0 or below becomes NULL. Example: 0 gives NULL, 7 gives 7.
  if (data.DealershipId > 0) command.SetIntegerParam("id_dealership", data.DealershipId);
  else command.SetNullParam("id_dealership", TDataType::Integer);
  command.SetStringParam("contract", data.Contract);
  command.Execute();
}

void TImportsStore::AddToGroup(int accountId, int groupId) const {
  Command command(db_);
  command.SetSQL("CALL ravn.import_add_to_group(:session, :id_account, :id_group)");
  command.SetIntegerParam("id_account", accountId);
  command.SetIntegerParam("id_group", groupId);
  command.Execute();
}

int TImportsStore::FindDiscipline(const std::string& name) const {
  // The name is lower-cased with LowerCase before being sent, so "Физика" and "ФИЗИКА" send the
  // same text.
  return FindId(db_, "CALL ravn.import_find_discipline(:session, :t)", LowerCase(name));
}

int TImportsStore::FindMarkType(const std::string& name) const {
  return FindId(db_, "CALL ravn.import_find_mark_type(:session, :t)", LowerCase(name));
}

int TImportsStore::AddDiscipline(const std::string& name) const {
  Query query(db_);
  query.SetSQL("CALL ravn.import_add_discipline(:session, :dname)");
  query.SetStringParam("dname", name);
  return NewId(query);
}

bool TImportsStore::FacultyExists(int id) const {
  return RowExists(db_, "CALL ravn.import_faculty_exists(:session, :id)", id);
}

// The plan's session number goes as :session_number: :session is the login's key.
bool TImportsStore::PlanRowExists(int faculty, int session, int disciplineId) const {
  Query existing(db_);
  existing.SetSQL("CALL ravn.import_plan_row_exists(:session, :id_faculty, :session_number, :id_discipline)");
  existing.SetIntegerParam("id_faculty", faculty);
  existing.SetIntegerParam("session_number", session);
  existing.SetIntegerParam("id_discipline", disciplineId);
  existing.Open();
  // Any returned row counts as existing; its fields are not read.
  return existing.RecordCount() > 0;
}

void TImportsStore::AddPlanRow(const TPlanRowData& row) const {
  Command command(db_);
  command.SetSQL(
      "CALL ravn.import_add_plan_row(:session, :id_faculty, :session_number, :gr_num, :id_discipline, :project, "
      ":id_mark_type)");
  command.SetIntegerParam("id_faculty", row.Faculty);
  command.SetIntegerParam("session_number", row.Session);
  // Only an empty optional becomes NULL: a group number of 0 is engaged and is sent as 0.
  if (row.GroupNumber) command.SetIntegerParam("gr_num", *row.GroupNumber);
  else command.SetNullParam("gr_num", TDataType::Integer);
  command.SetIntegerParam("id_discipline", row.DisciplineId);
  SetTextOrNull(command, "project", row.Project);
  // MarkTypeId goes as is, 0 included, not as NULL.
  command.SetIntegerParam("id_mark_type", row.MarkTypeId);
  command.Execute();
}

int TImportsStore::AddTest(const TNewTest& test) const {
  Query query(db_);
  query.SetSQL("CALL ravn.import_add_test(:session, :test_name, :test_note, :qcount, :test_time, :id_discipline)");
  query.SetStringParam("test_name", test.Name);
  query.SetStringParam("test_note", test.Note);
  // QuestionsPerSet is bound as :qcount and Minutes as :test_time.
  query.SetIntegerParam("qcount", test.QuestionsPerSet);
  query.SetIntegerParam("test_time", test.Minutes);
  query.SetIntegerParam("id_discipline", test.DisciplineId);
  return NewId(query);
}

int TImportsStore::AddQuestion(int testId, const std::string& text, int groupNumber) const {
  Query query(db_);
  query.SetSQL("CALL ravn.import_add_question(:session, :id_test, :qtext, :gr_num)");
  query.SetIntegerParam("id_test", testId);
  query.SetStringParam("qtext", text);
  query.SetIntegerParam("gr_num", groupNumber);
  return NewId(query);
}

void TImportsStore::AddQuestionPicture(int questionId, std::string bytes, int position) const {
  AddPicture(db_, "CALL ravn.import_add_question_picture(:session, :id_owner, :img, :letter)", questionId,
             std::move(bytes), position);
}

int TImportsStore::AddAnswer(int questionId, const std::string& text, bool correct) const {
  Query query(db_);
  query.SetSQL("CALL ravn.import_add_answer(:session, :id_quest, :atext, :is_true)");
  query.SetIntegerParam("id_quest", questionId);
  query.SetStringParam("atext", text);
  // The flag goes as the integer 1 or 0.
  query.SetIntegerParam("is_true", correct ? 1 : 0);
  return NewId(query);
}

void TImportsStore::AddAnswerPicture(int answerId, std::string bytes, int position) const {
  AddPicture(db_, "CALL ravn.import_add_answer_picture(:session, :id_owner, :img, :letter)", answerId,
             std::move(bytes), position);
}

bool TImportsStore::LockAccount(int accountId) const {
  // RowExists serves as the lock call: true when the procedure returns a row for the account.
  return RowExists(db_, "CALL ravn.result_lock_account(:session, :id)", accountId);
}

std::optional<TPlanTest> TImportsStore::PlanTest(int testToId) const {
  Query query(db_);
  query.SetSQL("CALL ravn.result_plan_test(:session, :id)");
  query.SetIntegerParam("id", testToId);
  query.Open();
  // No row for the test_to id gives nullopt; otherwise the plan row and the test it binds.
  if (query.RecordCount() == 0) return std::nullopt;
  return TPlanTest{query.FieldByName("id_discipline_to").AsInteger(), query.FieldByName("id_test").AsInteger()};
}

