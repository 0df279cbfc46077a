// The item-analysis sheet from attempts stored in the test database: the head with the
// attempts, mean score and alpha, a row per question with its answers below it, the figures
// as the statistics give them for the same rows.
#include "reports/item_report.h"

#include <gtest/gtest.h>

#include "platform/office/office_test_util.h"
#include "platform/office/workbook.h"
#include "testing/stored_attempts_fixture.h"
#include "data/stored_attempts_store.h"

namespace {

class ItemReportDb : public StoredAttemptsFixture {};

TEST_F(ItemReportDb, SheetShowsTheStatisticsOfTheStoredAttempts) {
  MakeTest(3);
  const std::vector<std::string> choices = {"aaa", "aab", "abb", "bbb", "aa ", "abc", "aac"};
  for (const std::string& choice : choices) AddAttempt(AddStudent("Студент"), 1, choice);
  // A started attempt cleared for a retake (try 0) is no attempt.
  Exec("insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (" + std::to_string(test_) +
       ", " + std::to_string(accounts_[0]) + ", 0, now())");

  const std::optional<TTestAttempts> rows = TStoredAttemptsStore(db_).TestAttempts(test_);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->Attempts.size(), choices.size());
  EXPECT_EQ(rows->Discipline, "Анализ: физика");
  const TItemAnalysis analysis = AnalyseItems(*rows);
  // Question 1: a in 6 of 7; question 3: a in 1 of 7.
  EXPECT_NEAR(*analysis.Questions[0].Facility, 600.0 / 7, 1e-9);
  EXPECT_NEAR(*analysis.Questions[2].Facility, 100.0 / 7, 1e-9);
  EXPECT_TRUE(analysis.Questions[2].LowFacility && analysis.Questions[2].KeyDoubtful);

  TTempFolder folder;
  TReportDelivery delivery;
  delivery.OutFile = folder.Path() + "/items.xlsx";
  EXPECT_EQ(ReportItemAnalysis(db_, test_, delivery, std::string(VESK_SOURCE_DIR) + "/assets/templates"),
            delivery.OutFile);
  Workbook book(delivery.OutFile);
  const TWorksheet& sheet = book.Sheet(1);
  EXPECT_EQ(sheet.CellText(2, 2), "Анализ: тест");
  EXPECT_EQ(sheet.CellText(3, 2), "Анализ: физика");
  EXPECT_EQ(sheet.Cell(4, 2).Number, 7);
  EXPECT_NEAR(sheet.Cell(5, 2).Number, *analysis.MeanScore, 1e-9);
  EXPECT_NEAR(sheet.Cell(6, 2).Number, *analysis.ScoreSpread, 1e-9);
  EXPECT_NEAR(sheet.Cell(7, 2).Number, analysis.Alpha.value_or(-99), 1e-9);
  // The first question's row (group, text, attempts, facility) and its three answers, below the
  // heading and the block's (empty) opening row.
  EXPECT_EQ(sheet.CellText(12, 1), "1");
  EXPECT_EQ(sheet.CellText(12, 2), "Вопрос 1");
  EXPECT_EQ(sheet.Cell(12, 3).Number, 7);
  EXPECT_NEAR(sheet.Cell(13, 4).Number, 600.0 / 7, 1e-9);
  // Each answer with its code, which the regrade takes for a corrected key.
  EXPECT_EQ(sheet.CellText(13, 1), "код " + std::to_string(answers_[0][0]) + ", верный");
  EXPECT_EQ(sheet.CellText(14, 1), "код " + std::to_string(answers_[0][1]));
  EXPECT_EQ(sheet.CellText(13, 2), "a");
  EXPECT_NEAR(sheet.Cell(12, 4).Number, 600.0 / 7, 1e-9);
  EXPECT_EQ(sheet.CellText(14, 2), "b");
  EXPECT_EQ(sheet.CellText(15, 2), "c");
  // The third question carries its flags; its correct answer a is flagged.
  bool flagged = false;
  for (int row = 12; row < 30; ++row) flagged = flagged || sheet.CellText(row, 6) == "трудный; проверить ключ";
  EXPECT_TRUE(flagged);
}

}  // namespace
