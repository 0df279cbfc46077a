// Reading tests out of Word documents: the answers cell's forms, group cells, pictures at their
// positions in the stored texts, the report by row and the bad files, each on the document
// made by python-docx and on the same document saved by LibreOffice Writer; then the test view
// built from it and the loader's load button.
#include <gtest/gtest.h>

#include "platform/dialogs/scripted_dialogs.h"
#include "rgn/core/screen.h"
#include "screens/test_loader.h"
#include "screens/test_windows.h"
#include "platform/office/word_document.h"
#include "testing/word_test_reader.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(VESK_SOURCE_DIR) + "/tests/fixtures/import/" + name; }

const char* const kMakers[] = {"", "_libreoffice"};

struct TAnswerCase {
  std::string Text;
  bool Checked;
};

struct TQuestionCase {
  int Row, Group;
  std::string Text;
  std::vector<TAnswerCase> Answers;
  bool Multiple;
};

TEST(WordTestReader, AnswersCellsGroupCellsAndTheReport) {
  const std::vector<TQuestionCase> expected = {
      // Paragraphs of the question run together. "+ first;" / "second;" / "" / "third": three
      // answers, the first correct: single choice.
      {2, 3, "Первый вопрос,продолжение", {{"первый ответ", true}, {"второй ответ", false}, {"третий ответ", false}}, false},
      {3, 3, "Два верных", {{"да", true}, {"тоже да", true}, {"нет", false}}, true},
      {4, 0, "Ни одного верного", {{"а", false}, {"б", false}}, true},
      {5, 0, "Без ответов", {}, true},
      {6, 7, "", {{"ок", true}}, false},
      // A manual line break splits answers too; the blank before the dropped ";" stays.
      {7, 2, "Строки", {{"верхняя", true}, {"нижняя ", false}}, false},
  };
  const std::vector<std::pair<int, TImportRemarkKind>> remarks = {
      {4, TImportRemarkKind::NoCorrectAnswer},
      {5, TImportRemarkKind::GroupNotANumber},
      {5, TImportRemarkKind::NoAnswers},
      {6, TImportRemarkKind::EmptyQuestion},
  };
  for (const char* maker : kMakers) {
    SCOPED_TRACE(std::string("answers") + maker);
    const TWordTestResult result = ReadWordTestFile(Fixture(std::string("answers") + maker + ".docx"));
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Test.Name, "Физика, раздел 1");
    EXPECT_EQ(result.Test.QCount, 10);
    EXPECT_EQ(result.Test.Time, 20);
    ASSERT_EQ(result.Test.Questions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const TImportedQuestion& question = result.Test.Questions[i];
      SCOPED_TRACE("row " + std::to_string(expected[i].Row));
      EXPECT_EQ(question.Row, expected[i].Row);
      EXPECT_EQ(question.GroupNum, expected[i].Group);
      EXPECT_EQ(question.Text, expected[i].Text);
      EXPECT_EQ(question.Multiple(), expected[i].Multiple);
      ASSERT_EQ(question.Answers.size(), expected[i].Answers.size());
      for (std::size_t j = 0; j < question.Answers.size(); ++j) {
        EXPECT_EQ(question.Answers[j].Text, expected[i].Answers[j].Text);
        EXPECT_EQ(question.Answers[j].Checked, expected[i].Answers[j].Checked);
      }
    }
    std::vector<std::pair<int, TImportRemarkKind>> found;
    for (const TImportRemark& remark : result.Report) found.emplace_back(remark.Row, remark.Kind);
    EXPECT_EQ(found, remarks);
    EXPECT_EQ(result.Report[1].Text, "Строка 5: номер группы «x1» не число; вопрос отнесён к группе 0");
  }
}

struct TPictureCase {
  int Position;
  TArgb Colour;  // of pixel (0, 0)
};

void ExpectPictures(const std::vector<TImportedPicture>& pictures, const std::vector<TPictureCase>& expected) {
  ASSERT_EQ(pictures.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(pictures[i].Position, expected[i].Position) << "picture " << i;
    EXPECT_EQ(pictures[i].Picture->Pixel(0, 0), expected[i].Colour) << "picture " << i;
  }
}

// The question's picture stands in its second paragraph: its place counts without the
// paragraph mark. The answers' pictures go to their own answers, placed after "+" and blanks
// were dropped; a metafile is skipped and reported.
TEST(WordTestReader, PicturesLandWhereTheyStoodInTheText) {
  for (const char* maker : kMakers) {
    SCOPED_TRACE(std::string("pictures") + maker);
    const TWordTestResult result = ReadWordTestFile(Fixture(std::string("pictures") + maker + ".docx"));
    ASSERT_TRUE(result.Ok) << result.Error;
    ASSERT_EQ(result.Test.Questions.size(), 2u);
    const TImportedQuestion& first = result.Test.Questions[0];
    EXPECT_EQ(first.Text, "Первый абзацТекст \x01 конец");
    ExpectPictures(first.Pictures, {{19, 0xFF0000FF}});
    ASSERT_EQ(first.Answers.size(), 3u);
    EXPECT_EQ(first.Answers[0].Text, "ответ \x01");
    EXPECT_TRUE(first.Answers[0].Checked);
    ExpectPictures(first.Answers[0].Pictures, {{7, 0xFFFF0000}});
    EXPECT_EQ(first.Answers[1].Text, "второй \x01");
    ExpectPictures(first.Answers[1].Pictures, {{8, 0xFF00FF00}});
    EXPECT_TRUE(first.Answers[2].Pictures.empty());

    const TImportedQuestion& second = result.Test.Questions[1];
    EXPECT_EQ(second.Text, "Серый \x01 и формула \x01");
    ExpectPictures(second.Pictures, {{7, 0xFFC8C8C8}});
    ASSERT_EQ(result.Report.size(), 1u);
    EXPECT_EQ(result.Report[0].Row, 3);
    EXPECT_EQ(result.Report[0].Kind, TImportRemarkKind::PictureSkipped);
    EXPECT_NE(result.Report[0].Text.find("EMF"), std::string::npos) << result.Report[0].Text;
  }
}

// Every character a document holds is what the test holds, beyond CP1251 too (python-docx and
// LibreOffice), and an XML part declared and written in windows-1251 reads as the same letters.
TEST(WordTestReader, EveryCharacterOfTheDocumentIsKept) {
  struct {
    std::string File, Name, Question;
    std::vector<std::string> Answers;
  } cases[] = {
      {"symbols.docx", "Математика × Физика: α ≤ β", "Чему равно 23 × 4, если π² ≈ 9,87 и α ≤ β? Корень √2, доля ½",
       {"92 ≥ 90", "≈ 9,87 ÷ π", "😀 中文"}},
      {"symbols_libreoffice.docx", "Математика × Физика: α ≤ β",
       "Чему равно 23 × 4, если π² ≈ 9,87 и α ≤ β? Корень √2, доля ½", {"92 ≥ 90", "≈ 9,87 ÷ π", "😀 中文"}},
      {"windows1251.docx", "Кодировка windows-1251", "Ёлка — это ель?", {"Да, «ёлка»"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const TWordTestResult result = ReadWordTestFile(Fixture(c.File));
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Test.Name, c.Name);
    ASSERT_FALSE(result.Test.Questions.empty());
    const TImportedQuestion& question = result.Test.Questions[0];
    EXPECT_EQ(question.Text, c.Question);
    std::vector<std::string> answers;
    for (const TImportedAnswer& answer : question.Answers) answers.push_back(answer.Text);
    EXPECT_EQ(answers, c.Answers);
    EXPECT_TRUE(question.Answers[0].Checked);
  }
}

TEST(WordTestReader, BadFilesSayWhatIsWrong) {
  const std::string open = "Ошибка при открытии файла: ";
  struct TCase {
    const char* File;
    std::string Message;  // exact, or the start of it when it ends with ": "
  } cases[] = {
      {"bad_count.docx", "Ошибка в таблице 1, строка 2, столбец 2 (вопросов в наборе): вместо числа найдено «десять»"},
      {"no_questions_table.docx", open + "в документе нет таблицы 2"},
      // Bytes that are not UTF-8 are not guessed at (nor turned into '?').
      {"malformed_utf8.docx", "Ошибка в таблице 2: неверная кодировка текста в строке 3, столбец 2"},
      {"plain_text.docx", open},
      {"truncated.docx", open},
      {"missing.docx", open},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const TWordTestResult result = ReadWordTestFile(Fixture(c.File));
    EXPECT_FALSE(result.Ok);
    if (c.Message.ends_with(": "))
      EXPECT_TRUE(result.Error.starts_with(c.Message) && result.Error.size() > c.Message.size()) << result.Error;
    else
      EXPECT_EQ(result.Error, c.Message);
    EXPECT_TRUE(result.Test.Questions.empty());
  }
  // A questions table with its heading row alone reads as a test without questions.
  const TWordTestResult empty = ReadWordTestFile(Fixture("heading_only.docx"));
  EXPECT_TRUE(empty.Ok);
  EXPECT_TRUE(empty.Test.Questions.empty());
}

// Header numbers must be whole numbers in their ranges; the message names the cell.
TEST(WordTestReader, HeaderNumbersOutOfRangeAreRefusedNamingTheCell) {
  const std::string count = "Ошибка в таблице 1, строка 2, столбец 2 (вопросов в наборе): ";
  const std::string time = "Ошибка в таблице 1, строка 3, столбец 2 (время тестирования): ";
  struct TCase {
    int Row;
    const char* Text;
    std::string Message;  // "" when it reads
  } cases[] = {
      {2, "-5", count + "число -5 вне допустимых пределов (от 1 до 1000)"},
      {2, "0", count + "число 0 вне допустимых пределов (от 1 до 1000)"},
      {2, "1001", count + "число 1001 вне допустимых пределов (от 1 до 1000)"},
      {2, "0x10", count + "вместо числа найдено «0x10»"},
      {2, "99999999999", count + "вместо числа найдено «99999999999»"},
      {2, "1000", ""},
      {3, "-20", time + "число -20 вне допустимых пределов (от 1 до 1440)"},
      {3, "1441", time + "число 1441 вне допустимых пределов (от 1 до 1440)"},
      {3, "1", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Row) + ": " + c.Text);
    WordDocument document(Fixture("answers.docx"));
    document.Table(1).Cell(c.Row, 2).SetText(c.Text);
    const TWordTestResult result = ReadWordTest(document);
    EXPECT_EQ(result.Error, c.Message);
    EXPECT_EQ(result.Ok, c.Message.empty());
  }
}

// A picture that several questions show is decoded once and shared; the limits count each
// picture once, and a picture past them refuses the document naming the row.
TEST(WordTestReader, PicturesAreDecodedOnceAndTheirPixelsCapped) {
  const TWordTestResult shared = ReadWordTestFile(Fixture("repeated_picture.docx"));
  ASSERT_TRUE(shared.Ok) << shared.Error;
  ASSERT_EQ(shared.Test.Questions.size(), 3u);
  ASSERT_EQ(shared.Test.Questions[2].Pictures.size(), 2u);
  EXPECT_EQ(shared.Test.Questions[0].Pictures[0].Picture, shared.Test.Questions[1].Pictures[0].Picture);
  EXPECT_EQ(shared.Test.Questions[0].Pictures[0].Picture, shared.Test.Questions[2].Pictures[0].Picture);

  struct TCase {
    const char* Id;
    const char* File;
    TPictureLimits Limits;
    std::string Error;
  } cases[] = {
      // 3x2 three times and 4x4 once: 6 + 16 pixels in all.
      {"counted once", "repeated_picture.docx", {16, 22}, ""},
      {"one too large", "repeated_picture.docx", {15, 22},
       "Строка 4: рисунок в вопросе слишком велик: 4x4 точек, допустимо не больше 15 точек"},
      {"all together", "repeated_picture.docx", {16, 21},
       "Строка 4: рисунков в документе слишком много: вместе больше 21 точек"},
      {"in the question", "pictures.docx", {5, 1'000'000},
       "Строка 2: рисунок в вопросе слишком велик: 3x2 точек, допустимо не больше 5 точек"},
      {"the default", "pictures.docx", {}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    const TWordTestResult result = ReadWordTestFile(Fixture(c.File), c.Limits);
    EXPECT_EQ(result.Error, c.Error);
    EXPECT_EQ(result.Ok, c.Error.empty());
  }
}

TScriptedDialogs& ScriptDialogs(std::vector<std::string> answers) {
  auto dialogs = std::make_unique<TScriptedDialogs>(std::move(answers));
  TScriptedDialogs& installed = *dialogs;
  SetDialogs(std::move(dialogs));
  return installed;
}

// The view built from the document: captions, groups, choice, colours and heights of the
// import; a row without answers keeps 240. What the view gives back for saving is what was read.
TEST(WordTestImportView, BuildsTheQuestionsAsTheImportLaysThemOut) {
  ScriptDialogs({});
  TVeskTest test(780, 416);
  ASSERT_TRUE(test.ParseWordTest(Fixture("answers.docx")));
  EXPECT_EQ(test.ConfigPanel->GetName(), "Физика, раздел 1");
  EXPECT_EQ(test.ConfigPanel->GetQCount().value_or(-1), 10);
  EXPECT_EQ(test.ConfigPanel->GetTime().value_or(-1), 20);
  ASSERT_EQ(test.QuestionCount(), 6);
  const bool multiple[] = {false, true, true, true, false, false};
  for (int i = 0; i < test.QuestionCount(); ++i) {
    TVeskQuestion& question = test.Questions(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(question.Caption(), "Вопрос #" + std::to_string(i + 1));
    EXPECT_EQ(question.Multiple, multiple[i]);
    EXPECT_EQ(question.Color(), 0xFFFFFF00u);
    EXPECT_EQ(question.Width(), 780 - 26);
    if (question.AnswerCount() == 0) {
      EXPECT_EQ(question.Height(), 240);
      continue;
    }
    EXPECT_EQ(question.Height(), question.Answers(question.AnswerCount() - 1).Bottom() + 8);
    const TVeskAnswer& answer = question.Answers(0);
    EXPECT_EQ(answer.Left(), 16);
    EXPECT_EQ(answer.Width(), question.Width() - 24);
    EXPECT_EQ(answer.Height(), std::max(answer.CheckBox->Height() + 16, answer.TextBlock->Height()));
  }
  EXPECT_EQ(test.Questions(1).GroupNum, 3);

  const TWordTestResult read = ReadWordTestFile(Fixture("pictures.docx"));
  TVeskTest pictures(780, 416);
  ASSERT_TRUE(pictures.ParseWordTest(Fixture("pictures.docx")));
  const TImportedTest back = pictures.ImportedFromView(true);
  ASSERT_EQ(back.Questions.size(), read.Test.Questions.size());
  for (std::size_t i = 0; i < back.Questions.size(); ++i) {
    const TImportedQuestion& shown = back.Questions[i];
    const TImportedQuestion& original = read.Test.Questions[i];
    EXPECT_EQ(shown.Text, original.Text);
    ASSERT_EQ(shown.Pictures.size(), original.Pictures.size());
    for (std::size_t p = 0; p < shown.Pictures.size(); ++p)
      EXPECT_EQ(shown.Pictures[p].Position, original.Pictures[p].Position);
    ASSERT_EQ(shown.Answers.size(), original.Answers.size());
    for (std::size_t a = 0; a < shown.Answers.size(); ++a) {
      EXPECT_EQ(shown.Answers[a].Text, original.Answers[a].Text);
      EXPECT_EQ(shown.Answers[a].Checked, original.Answers[a].Checked);
      EXPECT_EQ(shown.Answers[a].Pictures.size(), original.Answers[a].Pictures.size());
    }
  }
}

// The load button: the file dialog, the information window while reading, the view hidden
// and shown again and the window gone in every case; the remarks beside the button.
TEST(WordTestImportView, LoadButtonShowsTheViewAgainInEveryCase) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Answers;
    int Questions;        // after the load
    const char* Rows;      // the rows with remarks named beside the button; null: no remarks
    std::size_t Messages;  // message dialogs shown
  } cases[] = {
      {"a test with remarks", {Fixture("answers.docx")}, 6, "строки 4, 5, 6", 0},
      {"a file that does not open", {Fixture("truncated.docx")}, 0, nullptr, 1},
      {"a header number that is not one", {Fixture("bad_count.docx")}, 0, nullptr, 1},
      {"the dialog cancelled", {"cancel"}, 2, "строки 3", 0},  // the earlier document's remarks stay
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRgnScreen screen(1024, 720);
    auto owned = std::make_unique<TVeskTestLoaderWnd>(800, 600, 10, 10);
    TVeskTestLoaderWnd* loader = owned.get();
    WireTestLoader(*loader);
    screen.AddWindow(std::move(owned));
    ScriptDialogs({Fixture("pictures.docx")});
    loader->LoadButton->Click();
    ASSERT_EQ(loader->Test->QuestionCount(), 2);

    TScriptedDialogs& dialogs = ScriptDialogs(c.Answers);
    std::vector<bool> visibility;
    loader->Test->OnVisibleChange = [&](TRgnObject*) { visibility.push_back(loader->Test->Visible()); };
    screen.FlushClosed();
    loader->LoadButton->Click();
    EXPECT_EQ(loader->Test->QuestionCount(), c.Questions);
    EXPECT_TRUE(loader->Test->Visible());
    const std::vector<bool> hiddenThenShown = {false, true};
    EXPECT_EQ(visibility, c.Answers[0] == "cancel" ? std::vector<bool>() : hiddenThenShown);
    ASSERT_EQ(screen.Windows().size(), 1u);  // the loader alone: the information window closed
    EXPECT_EQ(screen.Windows()[0].get(), loader);
    EXPECT_EQ(screen.ClosedWindows().size(), c.Answers[0] == "cancel" ? 0u : 1u);
    EXPECT_EQ(loader->ReportButton->Visible(), c.Rows != nullptr);
    ASSERT_EQ(dialogs.Shown().size(), 1 + c.Messages);  // the file dialog, then any message
    EXPECT_EQ(dialogs.Shown()[0].Kind, "open");
    if (c.Rows) {
      loader->ReportButton->Click();
      ASSERT_EQ(dialogs.Shown().size(), 2u);
      EXPECT_EQ(dialogs.Shown()[1].Text, loader->ReportText);
      EXPECT_NE(loader->ReportLabel->Text().find(c.Rows), std::string::npos) << loader->ReportLabel->Text();
    }
    screen.FlushClosed();
  }
}

}  // namespace
