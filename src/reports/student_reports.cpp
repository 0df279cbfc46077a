#include "reports/student_reports.h"

#include "platform/db/query.h"
#include "platform/text/date_time.h"
#include "reports/report_text.h"

const char* const kStudentCardSql =
    "select dt.id, dt.`session` as ses_num, d.dname, mt.mname, dt.project as project, case when "
    "dt.id_mark_type=1 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as mark from "
    "ravn.discipline_to dt left join ravn.disciplines d ON dt.id_discipline = d.id left join ravn.mark_types mt "
    "ON dt.id_mark_type = mt.id left join ravn.groups g ON dt.id_faculty = g.id_faculty left join "
    "ravn.group_struct gs ON g.id = gs.id_group left join ravn.marks m ON dt.id = m.id_discipline_to and "
    "m.id_account=gs.id_account where gs.id_account=:user_id";

// The students' query of the page with the student's account and name added: two students of
// the same name and city would otherwise mix their rows, and the grouping needs one value per
// student. The disciplines of a student come in the order of the plan.
const char* const kGroupSheetSql =
    "select dt.id, dt.`session` as ses_num, d.dname, mt.mname, dt.project as project, ds.city, ai.last_name, "
    "ai.first_name, ai.middle_name, f.fname, case when dt.id_mark_type=1 and m.mark is not null and m.mark > 2 "
    "then 'зач' else m.mark end as mark, gs.id_account, concat_ws(' ', ai.last_name, ai.first_name, "
    "ai.middle_name) as full_name from ravn.discipline_to dt left join ravn.disciplines d ON dt.id_discipline = "
    "d.id left join ravn.mark_types mt ON dt.id_mark_type = mt.id left join ravn.groups g ON dt.id_faculty = "
    "g.id_faculty left join ravn.group_struct gs ON g.id = gs.id_group left join ravn.marks m ON dt.id = "
    "m.id_discipline_to and m.id_account=gs.id_account left join ravn.accounts_info ai ON "
    "gs.id_account=ai.id_account left join ravn.dealership ds ON ai.id_dealership=ds.id left join "
    "ravn.faculties f ON g.id_faculty=f.id where gs.id_group=:gr_id order by ds.city, ai.last_name, "
    "ai.first_name, ai.middle_name, gs.id_account, dt.`session`, d.dname, dt.id";

namespace {

std::string TemplatePath(const std::string& folder, const char* name) {
  return (folder.empty() ? ProgramFolder() : folder) + "/" + name;
}

}  // namespace

std::string ReportStudentCard(Connection& connection, int accountId, const std::string& fullName,
                              TReportDelivery delivery, const std::string& templateFolder) {
  // The student's group and its speciality, for the card's head; empty outside any group.
  Query group(connection);
  group.SetSQL("select g.gname, f.fname from ravn.group_struct gs join ravn.groups g on g.id = gs.id_group left join "
               "ravn.faculties f on g.id_faculty = f.id where gs.id_account = :user_id");
  group.SetIntegerParam("user_id", accountId);
  group.Open();
  const std::string groupName = group.Eof() ? std::string() : group.FieldByName("gname").AsString();
  const std::string speciality = group.Eof() ? std::string() : group.FieldByName("fname").AsString();
  group.Close();

  Query query(connection);
  query.SetSQL(kStudentCardSql);
  query.SetIntegerParam("user_id", accountId);
  query.Open();
  TQueryDataSet data(query);
  if (delivery.Title == TReportDelivery().Title) delivery.Title = "Карточка успеваемости " + fullName;
  return ExcelReport(TemplatePath(templateFolder, "rep_stu.xlsx"), {&data},
                     {{"FullName", TReportValue::OfText(fullName)},
                      {"GroupName", TReportValue::OfText(groupName)},
                      {"FName", TReportValue::OfText(speciality)}},
                     true, delivery);
}

std::string ReportGroupSheet(Connection& connection, int groupId, TReportDelivery delivery,
                             const std::string& templateFolder) {
  Query group(connection);
  group.SetSQL("select g.gname, f.fname from ravn.groups g left join ravn.faculties f on g.id_faculty = f.id "
               "where g.id = :gr_id");
  group.SetIntegerParam("gr_id", groupId);
  group.Open();
  if (group.Eof()) throw ReportError("Группа с кодом " + std::to_string(groupId) + " не найдена.");
  const std::string groupName = group.FieldByName("gname").AsString();
  const std::string speciality = group.FieldByName("fname").AsString();
  group.Close();

  Query query(connection);
  query.SetSQL(kGroupSheetSql);
  query.SetIntegerParam("gr_id", groupId);
  query.Open();
  // An empty sheet would be a file with a heading and nothing to print.
  if (query.Eof()) {
    Query students(connection);
    students.SetSQL("select count(*) as n from ravn.group_struct where id_group = :gr_id");
    students.SetIntegerParam("gr_id", groupId);
    students.Open();
    if (students.FieldByName("n").AsInteger() == 0)
      throw ReportError("В группе " + groupName + " нет студентов: ведомость не составлена.");
    throw ReportError("В плане специальности группы " + groupName + " нет дисциплин: ведомость не составлена.");
  }
  TQueryDataSet data(query);
  if (delivery.Title == TReportDelivery().Title) delivery.Title = "Ведомость успеваемости " + groupName;
  const std::vector<TConst> params = {{"GroupName", TReportValue::OfText(groupName)},
                                      {"FName", TReportValue::OfText(speciality)},
                                      {"Date", TReportValue::OfDate(double(long(Now())))}};
  return ExcelReport(TemplatePath(templateFolder, "rep_grp.xlsx"), {&data}, params, true, delivery);
}
