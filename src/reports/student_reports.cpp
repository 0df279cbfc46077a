/*
 * Builds the student card and the group sheet. Each reads its heading and rows from TReportsStore,
 * wraps the rows query as the report's only data set, and passes named values to ExcelReport. The
 * template comes from the given folder or from beside the program. The group sheet checks that
 * there is something to list before any file is made.
 */
#include "reports/student_reports.h"

#include "data/reports_store.h"
#include "platform/text/date_time.h"
#include "reports/report_text.h"

namespace {

std::string TemplatePath(const std::string& folder, const char* name) {
  // An empty folder means ProgramFolder, so "" gives "<program folder>/rep_stu.xlsx".
  return (folder.empty() ? ProgramFolder() : folder) + "/" + name;
}

}  // namespace

std::string ReportStudentCard(Connection& connection, int accountId, const std::string& fullName,
                              TReportDelivery delivery, const std::string& templateFolder) {
  const TReportsStore store(connection);
  // The student's group and its speciality, for the card's head; empty outside any group.
  const TGroupHeading group = store.StudentGroup(accountId);
  // The query belongs to this unique_ptr and the data set only points to it, so the query lives
  // until ExcelReport returns.
  const std::unique_ptr<Query> rows = store.StudentCardRows(accountId);
  TQueryDataSet data(*rows);
  // A title still equal to a default TReportDelivery's title is replaced, so a title the caller
  // set is kept.
  if (delivery.Title == TReportDelivery().Title) delivery.Title = "Карточка успеваемости " + fullName;
  return ExcelReport(TemplatePath(templateFolder, "rep_stu.xlsx"), {&data},
                     {{"FullName", TReportValue::OfText(fullName)},
                      {"GroupName", TReportValue::OfText(group.Group)},
                      {"FName", TReportValue::OfText(group.Speciality)}},
                     true, delivery);
}

std::string ReportGroupSheet(Connection& connection, int groupId, TReportDelivery delivery,
                             const std::string& templateFolder) {
  const TReportsStore store(connection);
  const std::optional<TGroupHeading> group = store.Group(groupId);
  if (!group) throw ReportError("Группа с кодом " + std::to_string(groupId) + " не найдена.");
  const std::string& groupName = group->Group;
  const std::unique_ptr<Query> rows = store.GroupSheetRows(groupId);
  // An empty sheet would be a file with a heading and nothing to print.
  if (rows->Eof()) {
    if (store.GroupStudentCount(groupId) == 0)
      throw ReportError("В группе " + groupName + " нет студентов: ведомость не составлена.");
    throw ReportError("В плане специальности группы " + groupName + " нет дисциплин: ведомость не составлена.");
  }
  TQueryDataSet data(*rows);
  if (delivery.Title == TReportDelivery().Title) delivery.Title = "Ведомость успеваемости " + groupName;
  const std::vector<TConst> params = {{"GroupName", TReportValue::OfText(groupName)},
                                      {"FName", TReportValue::OfText(group->Speciality)},
                                      {"Date", TReportValue::OfDate(double(long(Now())))}};
  return ExcelReport(TemplatePath(templateFolder, "rep_grp.xlsx"), {&data}, params, true, delivery);
}
