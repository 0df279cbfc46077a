// A test imported from a Word document, in the test view: the questions built from what the
// reader found, with the sizes of the import, and the test as shown written back out.
#include <algorithm>

#include "testing/imported_test_writer.h"
#include "testing/word_test_reader.h"
#include "views/test.h"

namespace {

constexpr TArgb kImportedQuestionColor = 0xFFFFFF00;

void AddPictures(TRgnTextBlock& block, const std::vector<TImportedPicture>& pictures) {
  for (const TImportedPicture& picture : pictures) block.AddPicture(picture.Position, *picture.Picture);
}

std::vector<TImportedPicture> PicturesOf(TRgnTextBlock& block) {
  std::vector<TImportedPicture> pictures;
  for (int i = 0; i < block.PictureCount(); ++i) {
    const TTextBlockPictureItem& item = block.PictureAt(i);
    if (item.Picture()) pictures.push_back({item.Position(), std::make_shared<const TBitmap>(*item.Picture())});
  }
  return pictures;
}

// Lays the text block out and gives it the height of what it holds (setting the height draws it).
void FitTextBlock(TRgnTextBlock& block) { block.SetHeight(block.Layout()); }

std::unique_ptr<TVeskQuestion> BuildImportedQuestion(const TImportedQuestion& row, int width, int number) {
  auto question = std::make_unique<TVeskQuestion>(width, 240);
  question->Multiple = true;
  question->SetColor(kImportedQuestionColor);
  question->SetLeft(8);
  question->CaptionLabel->SetText("Вопрос #" + std::to_string(number));
  question->SetGroupNum(row.GroupNum);
  TRgnTextBlock& text = *question->TextBlock;
  text.SetText(row.Text);
  text.SetHeight(120);
  text.SetFontSize(11);
  AddPictures(text, row.Pictures);
  FitTextBlock(text);

  for (const TImportedAnswer& answerRow : row.Answers) {
    auto answer = std::make_unique<TVeskAnswer>(question->Width() - 24, 48);
    answer->SetLeft(16);
    // Checked before it has its text and its OnChange: the check box alone, no repaint yet.
    if (answerRow.Checked) answer->CheckBox->SetChecked(true);
    TRgnTextBlock& answerText = *answer->TextBlock;
    answerText.SetText(answerRow.Text);
    answerText.SetFontSize(11);
    answer->CheckBox->SetColor(TVeskTest::kAnswerBoxColor);
    AddPictures(answerText, answerRow.Pictures);
    FitTextBlock(answerText);
    answer->SetHeight(std::max(answer->CheckBox->Height() + 16, answerText.Height()));
    answerText.SetTop((answer->Height() - answerText.Height()) / 2);
    question->AddAnswer(std::move(answer));  // adding draws the answer
  }
  // A question without answers keeps its height of 240.
  if (question->AnswerCount() > 0)
    question->SetHeight(question->Answers(question->AnswerCount() - 1).Bottom() + 8);
  question->Multiple = row.Multiple();
  return question;
}

}  // namespace

void TVeskTest::ShowImportedTest(const TImportedTest& test) {
  ConfigPanel->SetName(test.Name);
  ConfigPanel->SetQCount(test.QCount);
  ConfigPanel->SetTime(test.Time);
  int number = 0;
  for (const TImportedQuestion& row : test.Questions)
    AddQuestion(BuildImportedQuestion(row, Width() - 26, ++number));
}

TTestOutcome TVeskTest::ParseWordTest(const std::string& fileName, std::vector<TImportRemark>* report) {
  Clear();
  TWordTestResult result = ReadWordTestFile(fileName);
  if (report) *report = result.Report;
  if (!result.Ok) return {false, result.Error};
  ShowImportedTest(result.Test);
  return {true, {}};
}

TImportedTest TVeskTest::ImportedFromView(bool withHeader) const {
  TImportedTest test;
  if (withHeader) {
    test.Name = ConfigPanel->GetName();
    test.Note = ConfigPanel->GetNote();
    test.QCount = ConfigPanel->GetQCount().value_or(0);
    test.Time = ConfigPanel->GetTime().value_or(0);
  }
  for (int i = 0; i < QuestionCount(); ++i) {
    TVeskQuestion& shown = Questions(i);
    TImportedQuestion& question = test.Questions.emplace_back();
    question.Row = i + 2;
    question.Text = shown.TextBlock->Text();
    question.GroupNum = shown.GroupNum;
    question.Pictures = PicturesOf(*shown.TextBlock);
    for (int j = 0; j < shown.AnswerCount(); ++j) {
      TVeskAnswer& answer = shown.Answers(j);
      question.Answers.push_back({answer.TextBlock->Text(), answer.Checked(), PicturesOf(*answer.TextBlock)});
    }
  }
  return test;
}

TTestOutcome TVeskTest::SaveToDB(Connection& connection, int testId, int disciplineId,
                                 const std::function<bool(const std::string& question)>& confirm) {
  // A test without questions would reach the students empty: there is nothing to write.
  if (QuestionCount() == 0) return {false, "Нет вопросов для сохранения: загрузите тест из файла."};
  // A new test takes its header from the panel; a number there that is not one would give
  // the students sets of no questions or no time: it is corrected first.
  if (testId == 0 && !ConfigPanel->GetQCount()) return {false, "Ошибка в количестве вопросов!"};
  if (testId == 0 && !ConfigPanel->GetTime()) return {false, "Ошибка во времени тестирования!"};
  // Tests are offered for attaching by their discipline: a new test stored without one could
  // never be attached, nor given another discipline afterwards.
  if (testId == 0 && disciplineId == 0)
    return {false, "Не выбрана дисциплина: выберите дисциплину теста в списке \"Дисциплина\"."};
  const TImportedTest test = ImportedFromView(testId == 0);
  // A set larger than the test gives every student the whole test: asked before it is written.
  if (testId == 0 && test.QCount > int(test.Questions.size()) && confirm &&
      !confirm("Вопросов на вариант (" + std::to_string(test.QCount) + ") больше, чем вопросов в тесте (" +
               std::to_string(test.Questions.size()) + "): каждый вариант будет содержать все вопросы теста.\rСохранить тест?"))
    return {false, {}};
  try {
    Model.TestId = WriteImportedTest(connection, test, disciplineId, testId);
    return {true, {}};
  } catch (const TTestSaveError& error) {
    return {false, error.what()};
  }
}
