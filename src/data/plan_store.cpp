/*
 * Each method wraps one procedure or statement for the study plan: its rows, their attachments,
 * the tests attached to them, and the discipline and mark-type lists. Row lists come back from
 * RowsOf unopened, with their parameters left to the caller; the exception is StudentTestRows,
 * which binds max_tries itself. Deletes share DeleteById, which runs in its own transaction, as
 * does SavePlanRow. AddAttachment and AttachTest go through RunStatement. PacketLimit reads a
 * server variable by plain SQL rather than a procedure.
 */
#include "data/plan_store.h"

#include "platform/db/command.h"
#include "platform/db/transaction.h"

namespace {

// Shared by DeleteAttachment and DetachTest: the procedure differs, and the only bound parameter
// is :id.
void DeleteById(Connection& db, const char* sql, int id) {
  RunTransaction(db, [&] {
    Command command(db);
    command.SetSQL(sql);
    command.SetIntegerParam("id", id);
    command.Execute();
  });
}

}  // namespace

std::unique_ptr<TQueryRows> TPlanStore::PlanRows() const {
  return RowsOf(db_, "CALL ravn.plan_rows(:session, :id_faculty)");
}

std::unique_ptr<TQueryRows> TPlanStore::AttachmentRows() const {
  return RowsOf(db_, "CALL ravn.attachment_rows(:session, :id_discipline_to)");
}

std::unique_ptr<TQueryRows> TPlanStore::PlanTestRows() const {
  return RowsOf(db_, "CALL ravn.plan_test_rows(:session, :id_discipline_to)");
}

std::unique_ptr<TQueryRows> TPlanStore::StudentTestRows(int maxTries) const {
  auto rows = RowsOf(db_, "CALL ravn.student_test_rows(:session, :id_account, :id_discipline_to, :max_tries)");
  // Only max_tries is bound here; :id_account and :id_discipline_to are left for the caller to set
  // through Sql() before opening.
  rows->Sql().SetIntegerParam("max_tries", maxTries);
  return rows;
}

TNamedIds TPlanStore::Disciplines() const {
  Query query(db_);
  query.SetSQL("CALL ravn.discipline_list(:session)");
  return ReadNamedIds(query, "id", "dname");
}

TTextTable TPlanStore::DisciplineTable() const {
  Query query(db_);
  query.SetSQL("CALL ravn.discipline_table(:session)");
  return ReadTextTable(query);
}

bool TPlanStore::DisciplineExists(int disciplineId) const {
  return RowExists(db_, "CALL ravn.discipline_exists(:session, :id)", disciplineId);
}

TNamedIds TPlanStore::TestsOfDiscipline(int disciplineId) const {
  Query query(db_);
  query.SetSQL("CALL ravn.discipline_tests(:session, :id_discipline)");
  query.SetIntegerParam("id_discipline", disciplineId);
  return ReadNamedIds(query, "id", "test_name");
}

void TPlanStore::AddAttachment(int planRowId, const std::string& fileName, std::string bytes) const {
  // The size is taken before `bytes` is moved into the blob parameter, since the moved-from string
  // may be empty. Example: a 1048576-byte file sends attach_size 1048576.
  const long long size = static_cast<long long>(bytes.size());
  Command command(db_);
  command.SetSQL("CALL ravn.add_attachment(:session, :id_discipline_to, :attach_fname, :attach_size, :attach_body)");
  command.SetIntegerParam("id_discipline_to", planRowId);
  command.SetStringParam("attach_fname", fileName);
  command.SetIntegerParam("attach_size", size);
  command.SetBlobParam("attach_body", std::move(bytes));
  // The command is fully built first; only its Execute runs inside RunStatement.
  RunStatement(db_, [&] { command.Execute(); });
}

std::optional<std::string> TPlanStore::AttachmentBody(int attachmentId) const {
  Query body(db_);
  body.SetSQL("CALL ravn.attachment_body(:session, :id)");
  body.SetIntegerParam("id", attachmentId);
  body.Open();
  // No row for the id gives nullopt; otherwise the blob comes back as a byte string.
  if (body.RecordCount() == 0) return std::nullopt;
  return body.FieldByName("attach_body").AsString();
}

void TPlanStore::DeleteAttachment(int attachmentId) const {
  DeleteById(db_, "CALL ravn.delete_attachment(:session, :id)", attachmentId);
}

bool TPlanStore::TestAttached(int planRowId, int testId) const {
  Query query(db_);
  query.SetSQL("CALL ravn.test_attached(:session, :id_dis_to, :id_test)");
  query.SetIntegerParam("id_dis_to", planRowId);
  query.SetIntegerParam("id_test", testId);
  query.Open();
  // Any returned row means the test is attached to that plan row.
  return query.RecordCount() > 0;
}

bool TPlanStore::AttachTest(int planRowId, int testId) const {
  long long added = 0;
  RunStatement(db_, [&] {
    // One statement on the server: the row is not added when it is there, even when the check
    // before it (TestAttached) saw another user's attach not yet made.
    Query query(db_);
    query.SetSQL("CALL ravn.attach_test(:session, :id_dis_to, :id_test)");
    query.SetIntegerParam("id_dis_to", planRowId);
    query.SetIntegerParam("id_test", testId);
    query.Open();
    // `added` is read as a large integer; 0 means the pair was there already, so false is
    // returned.
    added = query.FieldByName("added").AsLargeInt();
  });
  return added > 0;
}

void TPlanStore::DetachTest(int testToId) const { DeleteById(db_, "CALL ravn.detach_test(:session, :id)", testToId); }

long long TPlanStore::PacketLimit() const {
  Query query(db_);
  // max_allowed_packet is the MySQL server's limit in bytes on one packet, which bounds how large
  // a blob one statement can send. This statement binds no :session.
  query.SetSQL("select @@max_allowed_packet as packet");
  query.Open();
  return query.FieldByName("packet").AsLargeInt();
}

TNamedIds TPlanStore::MarkTypes() const {
  Query query(db_);
  query.SetSQL("CALL ravn.mark_type_list(:session)");
  return ReadNamedIds(query, "id", "mname");
}

int TPlanStore::SavePlanRow(const TPlanRowInput& row) const {
  int id = 0;
  RunTransaction(db_, [&] {
    Query query(db_);
    // SpecialityId is bound as :faculty and Session as :session_number, since :session is taken by
    // the login's key.
    query.SetSQL("CALL ravn.save_plan_row(:session, :id, :faculty, :session_number, :discipline, :mark_type, :project)");
    query.SetIntegerParam("id", row.Id);
    query.SetIntegerParam("faculty", row.SpecialityId);
    query.SetIntegerParam("session_number", row.Session);
    query.SetIntegerParam("discipline", row.DisciplineId);
    query.SetIntegerParam("mark_type", row.MarkTypeId);
    query.SetStringParam("project", row.Project);
    query.Open();
    // The id comes from the procedure's one-row result and is copied out before the query is
    // closed.
    id = query.FieldByName("id").AsInteger();
    query.Close();
  });
  return id;
}

void TPlanStore::DeletePlanRow(int planRowId) const {
  RunTransaction(db_, [&] {
    Command command(db_);
    command.SetSQL("CALL ravn.delete_plan_row(:session, :id)");
    command.SetIntegerParam("id", planRowId);
    command.Execute();
  });
}
