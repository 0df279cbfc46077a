#include "data/plan_store.h"

#include "platform/db/command.h"
#include "platform/db/transaction.h"

namespace {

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
  return RowsOf(
      db_,
      "SELECT dt.id, dt.id_faculty, dt.id_discipline, f.fname, d.dname, dt.`session`, mt.mname as mname, "
      "dt.project as project FROM ravn.discipline_to dt left join ravn.faculties f on dt.id_faculty = f.id "
      "left join ravn.disciplines d on dt.id_discipline = d.id left join mark_types mt on dt.id_mark_type = "
      "mt.id WHERE dt.id_faculty=:id_faculty ORDER BY f.fname, dt.`session`, d.dname");
}

std::unique_ptr<TQueryRows> TPlanStore::AttachmentRows() const {
  return RowsOf(db_,
                "SELECT id, attach_name, attach_fname, Round(attach_size/1024, 2) as attach_size, attach_date FROM "
                "ravn.discipline_attach WHERE id_discipline_to=:id_discipline_to");
}

std::unique_ptr<TQueryRows> TPlanStore::PlanTestRows() const {
  return RowsOf(db_,
                "SELECT tt.`id`,tt.`id_discipline_to`,tt.`id_test`,t.`test_name`,t.`test_note`,t.`qcount`,"
                "t.`test_time`,t.`try_count`, (select Count(*) from ravn.test_quests where id_test=t.id) as "
                "question_count FROM `ravn`.`test_to` tt left join `ravn`.`tests` t on tt.id_test = t.id WHERE "
                "tt.`id_discipline_to`=:id_discipline_to");
}

std::unique_ptr<TQueryRows> TPlanStore::StudentTestRows(int maxTries) const {
  // The attempts used are the largest attempt number logged, as the next attempt's number is
  // counted from it; a mark emptied by the staff (NULL) is no mark.
  const std::string used =
      "(select coalesce(max(l.try_num), 0) from ravn.log_test_passing l where l.id_test=tt.id_test and "
      "l.id_account=:id_account)";
  const std::string tries = std::to_string(maxTries);
  const std::string sql =
      "SELECT tt.`id`,tt.`id_discipline_to`,tt.`id_test`,t.`test_name`,t.`qcount`,t.`test_time`, CASE "
      "WHEN exists(select 1 from ravn.marks m where m.id_account=:id_account and "
      "m.id_discipline_to=tt.id_discipline_to and m.mark is not null) THEN 'оценка уже получена' "
      "WHEN " + used + " >= " + tries + " THEN 'попытки исчерпаны' "
      "ELSE concat('попытка ', " + used + " + 1, ' из " + tries + "') END as status "
      "FROM `ravn`.`test_to` tt left join `ravn`.`tests` t on tt.id_test = t.id WHERE "
      "tt.`id_discipline_to`=:id_discipline_to";
  return RowsOf(db_, sql.c_str());
}

TNamedIds TPlanStore::Disciplines() const {
  Query query(db_);
  query.SetSQL("select id, dname from ravn.disciplines order by dname");
  return ReadNamedIds(query, "id", "dname");
}

TTextTable TPlanStore::DisciplineTable() const {
  Query query(db_);
  query.SetSQL(
      "SELECT d.id, d.dname as name, (select count(*) from ravn.tests t where t.id_discipline = d.id) as tests "
      "FROM ravn.disciplines d ORDER BY d.dname, d.id");
  return ReadTextTable(query);
}

bool TPlanStore::DisciplineExists(int disciplineId) const {
  return RowExists(db_, "select id from ravn.disciplines where id=:id", disciplineId);
}

TNamedIds TPlanStore::TestsOfDiscipline(int disciplineId) const {
  Query query(db_);
  query.SetSQL("select id, test_name from ravn.tests where id_discipline=:id_discipline");
  query.SetIntegerParam("id_discipline", disciplineId);
  return ReadNamedIds(query, "id", "test_name");
}

void TPlanStore::AddAttachment(int planRowId, const std::string& fileName, std::string bytes) const {
  const long long size = static_cast<long long>(bytes.size());
  Command command(db_);
  command.SetSQL(
      "INSERT INTO `ravn`.`discipline_attach`(`id_discipline_to`,`attach_name`,`attach_fname`,"
      "`attach_size`,`attach_body`,`attach_date`) VALUES(:id_discipline_to, :attach_name, "
      ":attach_fname, :attach_size, :attach_body, curdate())");
  command.SetIntegerParam("id_discipline_to", planRowId);
  command.SetStringParam("attach_name", "");
  command.SetStringParam("attach_fname", fileName);
  command.SetIntegerParam("attach_size", size);
  command.SetBlobParam("attach_body", std::move(bytes));
  RunStatement(db_, [&] { command.Execute(); });
}

std::optional<std::string> TPlanStore::AttachmentBody(int attachmentId) const {
  Query body(db_);
  body.SetSQL("select attach_body from ravn.discipline_attach where id=:id");
  body.SetIntegerParam("id", attachmentId);
  body.Open();
  if (body.RecordCount() == 0) return std::nullopt;
  return body.FieldByName("attach_body").AsString();
}

void TPlanStore::DeleteAttachment(int attachmentId) const {
  DeleteById(db_, "DELETE FROM `ravn`.`discipline_attach` WHERE id=:id", attachmentId);
}

bool TPlanStore::TestAttached(int planRowId, int testId) const {
  Query query(db_);
  query.SetSQL("SELECT id FROM ravn.test_to WHERE id_discipline_to=:id_dis_to AND id_test=:id_test");
  query.SetIntegerParam("id_dis_to", planRowId);
  query.SetIntegerParam("id_test", testId);
  query.Open();
  return query.RecordCount() > 0;
}

bool TPlanStore::AttachTest(int planRowId, int testId) const {
  long long added = 0;
  RunStatement(db_, [&] {
    // One statement: the row is not added when it is there, even when the check before it
    // (TestAttached) saw another user's attach not yet made.
    Command command(db_);
    command.SetSQL("INSERT INTO ravn.test_to(id_discipline_to, id_test) SELECT :id_dis_to, :id_test FROM DUAL "
                   "WHERE NOT EXISTS (SELECT id FROM ravn.test_to WHERE id_discipline_to=:has_dis_to AND "
                   "id_test=:has_test)");
    command.SetIntegerParam("id_dis_to", planRowId);
    command.SetIntegerParam("id_test", testId);
    command.SetIntegerParam("has_dis_to", planRowId);
    command.SetIntegerParam("has_test", testId);
    added = command.Execute();
  });
  return added > 0;
}

void TPlanStore::DetachTest(int testToId) const { DeleteById(db_, "DELETE FROM `ravn`.`test_to` WHERE id=:id", testToId); }

long long TPlanStore::PacketLimit() const {
  Query query(db_);
  query.SetSQL("select @@max_allowed_packet as packet");
  query.Open();
  return query.FieldByName("packet").AsLargeInt();
}
