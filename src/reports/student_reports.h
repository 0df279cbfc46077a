// The two reports of the students page: a student's record card (template rep_stu.xlsx) and
// the progress sheet of a group (template rep_grp.xlsx), both beside the program unless the
// caller names another folder. Each returns what ExcelReport returns: the file written, or
// empty when the template was missing or did not open (the message has been shown).
// The rows come from TReportsStore (data/reports_store.h). Faults of the reads and of filling
// or saving reach the caller (DbError, OfficeError, ReportError); the page shows their text.
#pragma once

#include <string>

#include "platform/db/connection.h"
#include "reports/excel_report.h"

// The card of account `accountId`, one row per discipline of the plan of the student's
// speciality with the student's mark; `fullName` is the students row's Full_Name, the named
// value "FullName"; "GroupName" and "FName" are the student's group and its speciality.
// The delivery's title defaults to the report and the name.
std::string ReportStudentCard(Connection& connection, int accountId, const std::string& fullName,
                              TReportDelivery delivery = {}, const std::string& templateFolder = {});

// The sheet of group `groupId` (the card's rows for every student of the group, by city and
// name), with the named values "GroupName", "FName" (its speciality) and "Date" (today). Throws ReportError, with nothing written, when there is no such group, or
// nothing to list: no students in it, or no disciplines in its speciality's plan.
std::string ReportGroupSheet(Connection& connection, int groupId, TReportDelivery delivery = {},
                             const std::string& templateFolder = {});
