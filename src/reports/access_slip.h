// The slip a new student (or one given a new password) takes away: the name, the group, the
// login and the password, to print and hand over. The password exists nowhere else: the
// database keeps only its hash.
#pragma once

#include <string>

#include "platform/office/word_writer.h"
#include "reports/excel_report.h"

struct TAccessSlip {
  std::string Student;  // "Фамилия Имя Отчество"
  std::string Group;
  std::string Login;
  std::string Password;
};

TWordWriter AccessSlipDocument(const TAccessSlip& slip);

// Writes the slip at delivery.OutFile when set, otherwise as a new file in the documents folder
// (shown when delivery.Show). Returns the path written. Throws OfficeError or std::system_error
// when the file cannot be written.
std::string ReportAccessSlip(const TAccessSlip& slip, TReportDelivery delivery = {});
