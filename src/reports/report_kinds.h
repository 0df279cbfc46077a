// The reports the program writes, each described once: its name as vesk-admin takes it, the ids
// it needs, what it is, and how it is run. vesk-admin's "report" command (its help, its
// arguments, its dispatch) and the staff pages' report buttons both go through this table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "reports/excel_report.h"

// The ids a report is about; a report reads only those it needs (TReportKind::Needs).
struct TReportIds {
  int Account = 0;
  int Group = 0;
  int Test = 0;
  int Try = 0;
};

// One id a report needs: the option that gives it on the command line and where it goes.
struct TReportIdOption {
  const char* Option;  // "--account"
  const char* Value;   // "ID" or "N", as the usage line shows it
  int TReportIds::*Field;
};

struct TReportKind {
  const char* Name;     // "student-card"
  const char* Summary;  // what it is, for the help ("карточка студента")
  std::vector<TReportIdOption> Needs;
  const char* Extension;  // of the file it writes: ".xlsx" or ".docx"
  // Writes the report; returns the file written, or empty when the template was missing or did
  // not open (told through delivery.Message). Throws ReportError (no such student, group, test
  // or attempt), DbError, OfficeError, with nothing written.
  std::string (*Run)(Connection& connection, const TReportIds& ids, const TReportDelivery& delivery,
                     const std::string& templateFolder);
};

// Every report, in the order the help lists them.
const std::vector<TReportKind>& ReportKinds();
// The report of that name, or null.
const TReportKind* FindReportKind(std::string_view name);
