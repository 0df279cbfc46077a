// The sheet of one attempt, for appeals: a Word document rebuilt from the database with the
// student, the test, the attempt's start, every question of its set in the order the student
// saw it with its pictures, each answer marked chosen or not and correct or not, the
// question's credit, and the score and mark at the end.
#pragma once

#include <string>

#include "platform/db/connection.h"
#include "platform/office/word_writer.h"
#include "reports/excel_report.h"
#include "testing/attempt_paper.h"

struct TAttemptId {
  int AccountId = 0, TestId = 0, TryNum = 0;
};

// The document of a read attempt.
TWordWriter AttemptSheet(const TAttemptId& id, const TAttemptPaper& record);

// Reads the attempt and writes its sheet: at delivery.OutFile when set, otherwise as a new
// file in the documents folder (shown when delivery.Show). Returns the path written. Throws
// ReportError when the attempt was never started, DbError, OfficeError.
std::string ReportAttemptSheet(Connection& connection, const TAttemptId& id, TReportDelivery delivery = {});
