// The item-analysis sheet of a test (template rep_item.xlsx): the test, its discipline, the
// number of attempts, the mean score and its spread, Cronbach's alpha, then a row per question
// (group, text cut to 100 characters, attempts, facility, discrimination, flags) with its
// answers below it (share of the attempts that chose it, the doubtful-key flag).
#pragma once

#include <string>

#include "platform/db/connection.h"
#include "reports/excel_report.h"
#include "reports/item_statistics.h"

// The sheet's data set (fields qid, grp, qtext, attempts, facility, discr, flags, akey, atext,
// share, aflag; one record per answer, a question without answers one record with empty
// answer fields) and its named values (TestName, Discipline, Attempts, MeanScore,
// ScoreSpread, Alpha, AlphaAttempts).
TMemoryDataSet ItemAnalysisData(const TItemAnalysis& analysis);
std::vector<TConst> ItemAnalysisParams(const TTestAttempts& rows, const TItemAnalysis& analysis);

// `text` cut to at most `characters` characters, "..." marking a cut; counts characters, not
// bytes, whether the text is UTF-8 or a one-byte code page.
std::string CutText(const std::string& text, std::size_t characters);

// Reads the test's attempts, analyses them and writes the sheet; returns what ExcelReport
// returns. Throws ReportError when there is no such test, DbError, OfficeError.
std::string ReportItemAnalysis(Connection& connection, int testId, TReportDelivery delivery = {},
                               const std::string& templateFolder = {});
