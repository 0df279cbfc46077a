#include "data/imports_store.h"

#include "session/session.h"
#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/text/case_mapping.h"

namespace {

// The id of the first row of `sql` with the text parameter :t set to `value`; 0 when none.
int FindId(Connection& db, const char* sql, const std::string& value) {
  Query query(db);
  query.SetSQL(sql);
  query.SetStringParam("t", value);
  query.Open();
  return query.RecordCount() > 0 ? query.FieldByName("id").AsInteger() : 0;
}

// An empty text goes to the server as NULL, not as an empty text.
void SetTextOrNull(Command& command, const char* name, const std::string& text) {
  if (text.empty()) command.SetNullParam(name, TDataType::String);
  else command.SetStringParam(name, text);
}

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
  account.SetSQL("select id, id_priv from ravn.accounts_list where lower(aname)=lower(:aname)");
  account.SetStringParam("aname", login);
  account.Open();
  if (account.RecordCount() == 0) return std::nullopt;
  return TLoginOwner{account.FieldByName("id").AsInteger(), account.FieldByName("id_priv").AsInteger()};
}

int TImportsStore::FindGroup(const std::string& name) const {
  return FindId(db_, "select id from ravn.groups where Lower(gname)=Lower(:t)", name);
}

int TImportsStore::FindDealership(const std::string& city) const {
  return FindId(db_, "select id from ravn.dealership where Lower(city)=Lower(:t)", city);
}

int TImportsStore::LargestAccountId() const {
  Query query(db_);
  query.SetSQL("select Max(id) from ravn.accounts_list");
  query.Open();
  return query.Fields(0).AsInteger();
}

int TImportsStore::AddStudentAccount(const std::string& login, const std::string& passwordHash) const {
  Command command(db_);
  command.SetSQL("insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values(:aname, :apsw, 1, 4)");
  command.SetStringParam("aname", login);
  command.SetStringParam("apsw", passwordHash);
  command.Execute();
  return LastInsertId(db_);
}

void TImportsStore::ForgetStudentData(int accountId) const {
  Command command(db_);
  for (const char* sql : {"delete from ravn.accounts_info where id_account=:id_account",
                          "delete from ravn.group_struct where id_account=:id_account"}) {
    command.SetSQL(sql);
    command.SetIntegerParam("id_account", accountId);
    command.Execute();
  }
}

int TImportsStore::AddDealership(const std::string& city) const {
  Command command(db_);
  command.SetSQL("insert into ravn.dealership(city) values(:t)");
  command.SetStringParam("t", city);
  command.Execute();
  return LastInsertId(db_);
}

void TImportsStore::AddStudentData(int accountId, const TStudentData& data) const {
  Command command(db_);
  command.SetSQL(
      "insert into ravn.accounts_info(id_account, last_name, first_name, middle_name, home_address, phones, "
      "id_dealership, contract) values(:id_account, :last_name, :first_name, :middle_name, :home_address, "
      ":phones, :id_dealership, :contract)");
  command.SetIntegerParam("id_account", accountId);
  command.SetStringParam("last_name", data.LastName);
  command.SetStringParam("first_name", data.FirstName);
  command.SetStringParam("middle_name", data.MiddleName);
  command.SetStringParam("home_address", data.Address);
  command.SetStringParam("phones", data.Phones);
  if (data.DealershipId > 0) command.SetIntegerParam("id_dealership", data.DealershipId);
  else command.SetNullParam("id_dealership", TDataType::Integer);
  command.SetStringParam("contract", data.Contract);
  command.Execute();
}

void TImportsStore::AddToGroup(int accountId, int groupId) const {
  Command command(db_);
  command.SetSQL("insert into ravn.group_struct(id_account, id_group) values(:id_account, :id_group)");
  command.SetIntegerParam("id_account", accountId);
  command.SetIntegerParam("id_group", groupId);
  command.Execute();
}

int TImportsStore::FindDiscipline(const std::string& name) const {
  return FindId(db_, "select id from ravn.disciplines where Lower(dname)=:t", LowerCase(name));
}

int TImportsStore::FindMarkType(const std::string& name) const {
  return FindId(db_, "select id from ravn.mark_types where Lower(mname)=:t", LowerCase(name));
}

int TImportsStore::AddDiscipline(const std::string& name) const {
  Command command(db_);
  command.SetSQL("insert into ravn.disciplines(dname) values(:dname)");
  command.SetStringParam("dname", name);
  command.Execute();
  return LastInsertId(db_);
}

bool TImportsStore::FacultyExists(int id) const {
  Query query(db_);
  query.SetSQL("select id from ravn.faculties where id=:id");
  query.SetIntegerParam("id", id);
  query.Open();
  return query.RecordCount() > 0;
}

bool TImportsStore::PlanRowExists(int faculty, int session, int disciplineId) const {
  Query existing(db_);
  existing.SetSQL("select id from ravn.discipline_to where id_faculty=:id_faculty and session=:session and "
                  "id_discipline=:id_discipline");
  existing.SetIntegerParam("id_faculty", faculty);
  existing.SetIntegerParam("session", session);
  existing.SetIntegerParam("id_discipline", disciplineId);
  existing.Open();
  return existing.RecordCount() > 0;
}

void TImportsStore::AddPlanRow(const TPlanRowData& row) const {
  Command command(db_);
  command.SetSQL(
      "insert into ravn.discipline_to(id_faculty, session, gr_num, id_discipline, project, id_mark_type) "
      "values(:id_faculty, :session, :gr_num, :id_discipline, :project, :id_mark_type)");
  command.SetIntegerParam("id_faculty", row.Faculty);
  command.SetIntegerParam("session", row.Session);
  if (row.GroupNumber) command.SetIntegerParam("gr_num", *row.GroupNumber);
  else command.SetNullParam("gr_num", TDataType::Integer);
  command.SetIntegerParam("id_discipline", row.DisciplineId);
  SetTextOrNull(command, "project", row.Project);
  command.SetIntegerParam("id_mark_type", row.MarkTypeId);
  command.Execute();
}

int TImportsStore::AddTest(const TNewTest& test) const {
  Command command(db_);
  command.SetSQL("INSERT INTO ravn.tests(test_name, test_note, qcount, test_time, id_discipline) "
                 "VALUES(:test_name, :test_note, :qcount, :test_time, :id_discipline)");
  command.SetStringParam("test_name", test.Name);
  command.SetStringParam("test_note", test.Note);
  command.SetIntegerParam("qcount", test.QuestionsPerSet);
  command.SetIntegerParam("test_time", test.Minutes);
  command.SetIntegerParam("id_discipline", test.DisciplineId);
  command.Execute();
  return LastInsertId(db_);
}

int TImportsStore::AddQuestion(int testId, const std::string& text, int groupNumber) const {
  Command command(db_);
  command.SetSQL("INSERT INTO ravn.test_quests(id_test, qtext, gr_num) VALUES(:id_test, :qtext, :gr_num)");
  command.SetIntegerParam("id_test", testId);
  command.SetStringParam("qtext", text);
  command.SetIntegerParam("gr_num", groupNumber);
  command.Execute();
  return LastInsertId(db_);
}

void TImportsStore::AddQuestionPicture(int questionId, std::string bytes, int position) const {
  AddPicture(db_, "INSERT INTO ravn.test_quests_img (id_quest, img, letter) VALUES (:id_owner, :img, :letter)",
             questionId, std::move(bytes), position);
}

int TImportsStore::AddAnswer(int questionId, const std::string& text, bool correct) const {
  Command command(db_);
  command.SetSQL("INSERT INTO ravn.tq_answers(id_quest, atext, is_true) VALUES(:id_quest, :atext, :is_true)");
  command.SetIntegerParam("id_quest", questionId);
  command.SetStringParam("atext", text);
  command.SetIntegerParam("is_true", correct ? 1 : 0);
  command.Execute();
  return LastInsertId(db_);
}

void TImportsStore::AddAnswerPicture(int answerId, std::string bytes, int position) const {
  AddPicture(db_, "INSERT INTO ravn.tq_answers_img (id_answer, img, letter) VALUES (:id_owner, :img, :letter)",
             answerId, std::move(bytes), position);
}

bool TImportsStore::LockAccount(int accountId) const {
  Query query(db_);
  query.SetSQL("SELECT id FROM ravn.accounts_list WHERE id=:id FOR UPDATE");
  query.SetIntegerParam("id", accountId);
  query.Open();
  return query.RecordCount() > 0;
}

std::optional<TPlanTest> TImportsStore::PlanTest(int testToId) const {
  Query query(db_);
  query.SetSQL("SELECT id_discipline_to, id_test FROM ravn.test_to WHERE id=:id");
  query.SetIntegerParam("id", testToId);
  query.Open();
  if (query.RecordCount() == 0) return std::nullopt;
  return TPlanTest{query.FieldByName("id_discipline_to").AsInteger(), query.FieldByName("id_test").AsInteger()};
}

std::optional<int> TImportsStore::LockMark(int accountId, int disciplineToId) const {
  Query existing(db_);
  existing.SetSQL("SELECT mark FROM ravn.marks WHERE id_account=:a AND id_discipline_to=:d FOR UPDATE");
  existing.SetIntegerParam("a", accountId);
  existing.SetIntegerParam("d", disciplineToId);
  existing.Open();
  if (existing.RecordCount() == 0 || existing.FieldByName("mark").IsNull()) return std::nullopt;
  return existing.FieldByName("mark").AsInteger();
}
