#include "data/reports_store.h"

#include "platform/db/query.h"

namespace {

const char* const kStudentCardSql =
    "select dt.id, dt.`session` as ses_num, d.dname, mt.mname, dt.project as project, case when "
    "dt.id_mark_type=1 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as mark from "
    "ravn.discipline_to dt left join ravn.disciplines d ON dt.id_discipline = d.id left join ravn.mark_types mt "
    "ON dt.id_mark_type = mt.id left join ravn.groups g ON dt.id_faculty = g.id_faculty left join "
    "ravn.group_struct gs ON g.id = gs.id_group left join ravn.marks m ON dt.id = m.id_discipline_to and "
    "m.id_account=gs.id_account where gs.id_account=:user_id order by dt.`session`, d.dname, dt.id";

// The students page's query with the student's account and name added: two students of the
// same name and city would otherwise mix their rows, and the sheet groups by one value per
// student. The disciplines of a student come in the order of the plan. `debts`, the same on
// every row of a student, counts the disciplines of the sessions before the student's current
// one without a passing mark (none, or below 3), as the cabinet counts debts: the sessions not
// reached yet owe nothing.
const char* const kGroupSheetSql =
    "select dt.id, dt.`session` as ses_num, d.dname, mt.mname, dt.project as project, ds.city, ai.last_name, "
    "ai.first_name, ai.middle_name, f.fname, case when dt.id_mark_type=1 and m.mark is not null and m.mark > 2 "
    "then 'зач' else m.mark end as mark, gs.id_account, concat_ws(' ', ai.last_name, ai.first_name, "
    "ai.middle_name) as full_name, (select count(*) from ravn.discipline_to pdt left join ravn.marks pm on "
    "pm.id_discipline_to = pdt.id and pm.id_account = gs.id_account where pdt.id_faculty = g.id_faculty and "
    "pdt.`session` < ravn.ses_num(gs.id_account) and (pm.mark is null or pm.mark < 3)) as debts "
    "from ravn.discipline_to dt left join ravn.disciplines d ON dt.id_discipline = "
    "d.id left join ravn.mark_types mt ON dt.id_mark_type = mt.id left join ravn.groups g ON dt.id_faculty = "
    "g.id_faculty left join ravn.group_struct gs ON g.id = gs.id_group left join ravn.marks m ON dt.id = "
    "m.id_discipline_to and m.id_account=gs.id_account left join ravn.accounts_info ai ON "
    "gs.id_account=ai.id_account left join ravn.dealership ds ON ai.id_dealership=ds.id left join "
    "ravn.faculties f ON g.id_faculty=f.id where gs.id_group=:gr_id order by ds.city, ai.last_name, "
    "ai.first_name, ai.middle_name, gs.id_account, dt.`session`, d.dname, dt.id";

// The heading of the first row of `query`, opened; nothing when it has no row.
std::optional<TGroupHeading> ReadHeading(Query& query) {
  query.Open();
  if (query.Eof()) return std::nullopt;
  TGroupHeading heading{query.FieldByName("gname").AsString(), query.FieldByName("fname").AsString()};
  query.Close();
  return heading;
}

std::unique_ptr<Query> OpenedRows(Connection& db, const char* sql, const char* param, int id) {
  auto query = std::make_unique<Query>(db);
  query->SetSQL(sql);
  query->SetIntegerParam(param, id);
  query->Open();
  return query;
}

}  // namespace

TGroupHeading TReportsStore::StudentGroup(int accountId) const {
  Query group(db_);
  group.SetSQL("select g.gname, f.fname from ravn.group_struct gs join ravn.groups g on g.id = gs.id_group left join "
               "ravn.faculties f on g.id_faculty = f.id where gs.id_account = :user_id");
  group.SetIntegerParam("user_id", accountId);
  return ReadHeading(group).value_or(TGroupHeading{});
}

std::optional<TGroupHeading> TReportsStore::Group(int groupId) const {
  Query group(db_);
  group.SetSQL("select g.gname, f.fname from ravn.groups g left join ravn.faculties f on g.id_faculty = f.id "
               "where g.id = :gr_id");
  group.SetIntegerParam("gr_id", groupId);
  return ReadHeading(group);
}

int TReportsStore::GroupStudentCount(int groupId) const {
  Query students(db_);
  students.SetSQL("select count(*) as n from ravn.group_struct where id_group = :gr_id");
  students.SetIntegerParam("gr_id", groupId);
  students.Open();
  return students.FieldByName("n").AsInteger();
}

std::unique_ptr<Query> TReportsStore::StudentCardRows(int accountId) const {
  return OpenedRows(db_, kStudentCardSql, "user_id", accountId);
}

std::unique_ptr<Query> TReportsStore::GroupSheetRows(int groupId) const {
  return OpenedRows(db_, kGroupSheetSql, "gr_id", groupId);
}
