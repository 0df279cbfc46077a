// The attempt sheet read back with python-docx against the stored attempt: the student, the
// test and the start, every question of the set in order with its picture, each answer marked
// chosen and correct, the credits, the score and the mark.
#include "reports/attempt_sheet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/office/office_test_util.h"
#include "platform/text/encoding.h"
#include "reports/report_kinds.h"
#include "reports/report_text.h"
#include "testing/stored_attempts_fixture.h"
#include "testing/test_fixtures.h"

namespace {

// Uses the fixture's test, students and attempts unchanged.
class AttemptSheetDb : public StoredAttemptsFixture {};

// What python-docx reads: "P:" lines for paragraphs, "T:" lines for table rows (cells joined by
// '|'), "IMAGES:n" for the inline pictures; UTF-8.
std::string ReadBack(const std::string& path) {
  // Walks the body's children in document order, so paragraphs and table rows come out interleaved
  // exactly as the document has them.
  const std::string script =
      "import sys\nimport docx, docx.table, docx.text.paragraph\n"
      "d=docx.Document(sys.argv[1])\n"
      "body=d.element.body\n"
      "for child in body.iterchildren():\n"
      "  tag=child.tag.split('}')[1]\n"
      "  if tag=='p': print('P:'+docx.text.paragraph.Paragraph(child,d).text)\n"
      "  elif tag=='tbl':\n"
      "    for row in docx.table.Table(child,d).rows: print('T:'+'|'.join(c.text for c in row.cells))\n"
      "print('IMAGES:%d'%len(d.inline_shapes))\n";
  TTempFolder folder;
  const std::string scriptPath = folder.Path() + "/read.py", outPath = folder.Path() + "/out.txt";
  std::ofstream(scriptPath) << script;
  // The path is wrapped in single quotes, and stdout goes to a file that is read back below.
  const std::string command = "/usr/bin/python3 " + scriptPath + " '" + path + "' > " + outPath;
  // The check uses EXPECT, so the output is still returned and compared even when the script
  // fails.
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(outPath);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AttemptSheetDb, SheetIsThePaperTheStudentSaw) {
  MakeTest(3);
  const int account = AddStudent("Ёлкина");
  // Each letter is the choice for one question in order, and a blank means no answer. Try 1
  // therefore chooses a, then b, then nothing.
  AddAttempt(account, 1, "ab ");
  AddAttempt(account, 2, "aaa");
  Command picture(root_);
  picture.SetSQL("insert into ravn.test_quests_img(id_quest, img, letter) values (:q, :img, 1)");
  picture.SetIntegerParam("q", questions_[1]);
  // A 4 by 3 picture at 24 bits, whose left two columns differ in colour from the right two. It is
  // stored for the second question.
  picture.SetBlobParam("img", MakeBmp(4, 3, 24, [](int x, int) { return x < 2 ? 0xFF0000u : 0x0000FFu; }));
  picture.Execute();

  TTempFolder folder;
  TReportDelivery delivery;
  delivery.OutFile = folder.Path() + "/attempt.docx";
  // The report returns the path it wrote, which must be the OutFile it was given.
  EXPECT_EQ(ReportAttemptSheet(db_, {account, test_, 1}, delivery), delivery.OutFile);
  // Question 1 has a both chosen and correct, giving 1,00. Question 2 has b chosen while a is
  // correct, giving 0,00, and its empty paragraph holds the picture counted by IMAGES. Question 3
  // has nothing chosen. One of three gives 33 of 100 and the mark 2.
  const std::string expected = (
      "P:Лист попытки тестирования\n"
      "P:Студент: Ёлкина Анна Петровна (код " + std::to_string(account) + ")\n"
      "P:Тест: Анализ: тест (код " + std::to_string(test_) + ")\n"
      "P:Дисциплина: Анализ: физика\n"
      "P:Попытка: 1, начата 01.06.2026 10:01:00\n"
      "P:\nP:Вопрос 1 из 3 (код " + std::to_string(questions_[0]) + ")\nP:Вопрос 1\n"
      "T:Выбран|Верный|Ответ\nT:да|да|a\nT:нет|нет|b\nT:нет|нет|c\nP:Балл за вопрос: 1,00\n"
      "P:\nP:Вопрос 2 из 3 (код " + std::to_string(questions_[1]) + ")\nP:Вопрос 2\nP:\n"
      "T:Выбран|Верный|Ответ\nT:нет|да|a\nT:да|нет|b\nT:нет|нет|c\nP:Балл за вопрос: 0,00\n"
      "P:\nP:Вопрос 3 из 3 (код " + std::to_string(questions_[2]) + ")\nP:Вопрос 3\n"
      "T:Выбран|Верный|Ответ\nT:нет|да|a\nT:нет|нет|b\nT:нет|нет|c\nP:Балл за вопрос: 0,00\n"
      "P:\nP:Итог: балл 33 из 100, оценка 2\nIMAGES:1\n");
  EXPECT_EQ(ReadBack(delivery.OutFile), expected);
}

// A text staff corrected after the attempt started is marked on the sheet; one corrected before
// it, and the attempt's other texts, are not.
TEST_F(AttemptSheetDb, TextsCorrectedAfterTheAttemptAreMarked) {
  MakeTest(3);
  const int account = AddStudent("Ёлкина");
  AddAttempt(account, 1, "ab ");
  // The attempt starts at 2026-06-01 10:01:00. Question 2 changed after that and is marked, while
  // question 3 changed a month before and is not.
  Exec("update ravn.test_quests set changed_at='2026-06-02 09:00:00' where id=" + std::to_string(questions_[1]));
  Exec("update ravn.test_quests set changed_at='2026-05-01 09:00:00' where id=" + std::to_string(questions_[2]));
  // The second answer of question 1 changed one minute after the start, so it is marked too.
  Exec("update ravn.tq_answers set changed_at='2026-06-01 10:02:00' where id=" + std::to_string(answers_[0][1]));
  TTempFolder folder;
  TReportDelivery delivery;
  delivery.OutFile = folder.Path() + "/attempt.docx";
  ReportAttemptSheet(db_, {account, test_, 1}, delivery);
  const std::string sheet = ReadBack(delivery.OutFile);
  const auto has = [&sheet](const std::string& line) { return sheet.find("\n" + line + "\n") != std::string::npos; };
  EXPECT_TRUE(has("P:Вопрос 1 из 3 (код " + std::to_string(questions_[0]) + ")")) << sheet;
  EXPECT_TRUE(has("P:Вопрос 2 из 3 (код " + std::to_string(questions_[1]) + ", изменено после попытки)")) << sheet;
  EXPECT_TRUE(has("P:Вопрос 3 из 3 (код " + std::to_string(questions_[2]) + ")")) << sheet;
  // The mark is a second line inside the answer's cell, so it follows the row's text after a
  // newline.
  EXPECT_TRUE(has("T:нет|нет|b\n(изменено после попытки)")) << sheet;
  std::size_t marks = 0;
  // Each search starts one past the previous match, so the count covers every mark in the sheet,
  // and two means nothing else was marked.
  for (std::size_t at = sheet.find("изменено после попытки"); at != std::string::npos;
       at = sheet.find("изменено после попытки", at + 1))
    ++marks;
  EXPECT_EQ(marks, 2u) << sheet;
}

TEST_F(AttemptSheetDb, AnAttemptNeverStartedIsRefused) {
  MakeTest(2);
  const int account = AddStudent("Жуков");
  AddAttempt(account, 1, "aa");
  TTempFolder folder;
  TReportDelivery delivery;
  delivery.OutFile = folder.Path() + "/a.docx";
  delivery.Show = false;
  try {
    // Only try 1 exists, so try 2 is looked up through the report kind registered as "attempt",
    // and that lookup must throw.
    FindReportKind("attempt")->Run(db_, {.Account = account, .Test = test_, .Try = 2}, delivery, {});
    ADD_FAILURE() << "an attempt never started gave a sheet";
  } catch (const ReportError& error) {
    EXPECT_EQ(std::string(error.what()), "Попытка 2 теста " + std::to_string(test_) + " студента с кодом " +
                                             std::to_string(account) + " не найдена.");
  }
  // A refused sheet leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/a.docx"));
}

}  // namespace
