/*
 * Reads report headings and row sets through server procedures. ReadHeading takes gname and fname
 * from the first row of a heading call. OpenedRows returns an opened query for the card and sheet
 * procedures. The public methods bind the account or group id to the procedure's parameter.
 */
#include "data/reports_store.h"

#include "platform/db/query.h"

namespace {

// The heading of the first row of `query`, opened; nothing when it has no row.
std::optional<TGroupHeading> ReadHeading(Query& query) {
  query.Open();
  if (query.Eof()) return std::nullopt;
  TGroupHeading heading{query.FieldByName("gname").AsString(), query.FieldByName("fname").AsString()};
  query.Close();
  return heading;
}

// The opened query goes to the caller, who owns it and reads its rows.
std::unique_ptr<Query> OpenedRows(Connection& db, const char* sql, int id) {
  auto query = std::make_unique<Query>(db);
  query->SetSQL(sql);
  query->SetIntegerParam("id", id);
  query->Open();
  return query;
}

}  // namespace

TGroupHeading TReportsStore::StudentGroup(int accountId) const {
  Query group(db_);
  group.SetSQL("CALL ravn.student_group_heading(:session, :user_id)");
  group.SetIntegerParam("user_id", accountId);
  // value_or turns "no row" into an empty heading, so a student outside any group still gets a
  // card with blank group and speciality.
  return ReadHeading(group).value_or(TGroupHeading{});
}

std::optional<TGroupHeading> TReportsStore::Group(int groupId) const {
  Query group(db_);
  group.SetSQL("CALL ravn.group_heading(:session, :gr_id)");
  group.SetIntegerParam("gr_id", groupId);
  return ReadHeading(group);
}

int TReportsStore::GroupStudentCount(int groupId) const {
  Query students(db_);
  students.SetSQL("CALL ravn.group_student_count(:session, :gr_id)");
  students.SetIntegerParam("gr_id", groupId);
  students.Open();
  // Reads n from the first row the procedure returns.
  return students.FieldByName("n").AsInteger();
}

std::unique_ptr<Query> TReportsStore::StudentCardRows(int accountId) const {
  return OpenedRows(db_, "CALL ravn.student_card_rows(:session, :id)", accountId);
}

std::unique_ptr<Query> TReportsStore::GroupSheetRows(int groupId) const {
  return OpenedRows(db_, "CALL ravn.group_sheet_rows(:session, :id)", groupId);
}
