// Loading a test into the tree: the model reads the rows (a fixed number of statements) and keys
// the questions, the questions and answers are built from them here, with the sizes and fonts of
// the test view.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/text/debug_log.h"
#include "views/test.h"

namespace {

// Adds the pictures that decode; one that does not is left out (with a diagnostic), so that
// one damaged picture does not keep every student out of the test.
void AddPictures(TRgnTextBlock& block, const std::vector<TLoadedPicture>& pictures,
                 const char* owner, int id) {
  for (const TLoadedPicture& picture : pictures) {
    TBitmap bitmap;
    if (!bitmap.LoadFromMemory(picture.Image.data(), picture.Image.size())) {
      DebugLog(std::string("test: the picture of ") + owner + " " + std::to_string(id) +
               " at letter " + std::to_string(picture.Letter) + " (" +
               std::to_string(picture.Image.size()) + " bytes) does not decode; left out");
      continue;
    }
    block.AddPicture(picture.Letter, std::move(bitmap));
  }
}

// Lays the text block out and gives it the height of what it holds (setting the height draws it).
void FitTextBlock(TRgnTextBlock& block) { block.SetHeight(block.Layout()); }

}  // namespace

std::unique_ptr<TVeskQuestion> TVeskTest::BuildQuestion(const TLoadedQuestion& row,
                                                        int number) const {
  auto question = std::make_unique<TVeskQuestion>(Width() - 26, 240);
  // Several answers may be checked while loading: the correct ones are checked one by one.
  question->Multiple = true;
  question->SetLeft(8);
  question->CaptionLabel->SetText("Вопрос #" + std::to_string(number));
  question->TextBlock->SetText(row.Text);
  question->TextBlock->SetFontSize(11);
  question->Id = row.Id;
  question->Name = "question" + std::to_string(number);  // the end-to-end tests click "question1/answer<id>"
  question->TextBlock->Name = "text";                     // ... and its pictures in "question1/text"
  AddPictures(*question->TextBlock, row.Pictures, "question", row.Id);
  FitTextBlock(*question->TextBlock);

  int correct = 0;
  for (const TLoadedAnswer& answerRow : row.Answers) {
    auto answer = std::make_unique<TVeskAnswer>(question->Width() - 24, 48);
    answer->SetLeft(16);
    // The answer's own SetChecked would also repaint it, before it has its text; it has no
    // OnChange yet, so setting the check box is the same.
    if (!TestingMode) answer->CheckBox->SetChecked(answerRow.IsTrue != 0);
    if (answerRow.IsTrue == 1) question->CorrectIds.push_back(answerRow.Id);
    correct += answerRow.IsTrue;
    TRgnTextBlock& text = *answer->TextBlock;
    text.SetText(answerRow.Text);
    text.SetFontSize(11);
    answer->CheckBox->SetColor(kAnswerBoxColor);
    answer->Id = answerRow.Id;
    answer->CheckBox->Name = "answer" + std::to_string(answerRow.Id);
    AddPictures(text, answerRow.Pictures, "answer", answerRow.Id);
    FitTextBlock(text);
    answer->SetHeight(std::max(answer->CheckBox->Height() + 16, text.Height() + 4));
    text.SetTop((answer->Height() - text.Height()) / 2);
    question->AddAnswer(std::move(answer));  // adding draws the answer
  }
  if (question->AnswerCount() > 0)
    question->SetHeight(question->Answers(question->AnswerCount() - 1).Bottom() + 8);
  if (correct > 1 || row.Several)
    question->CaptionLabel->SetText(question->Caption() + kMultipleMarker);
  else
    question->Multiple = false;
  return question;  // drawn when it is added to the question area
}

void TVeskTest::AddLoadedQuestions(const std::vector<TLoadedQuestion>& rows) {
  Model.AddQuestions(rows);
  std::vector<std::unique_ptr<TVeskQuestion>> questions;
  questions.reserve(rows.size());
  int number = QuestionCount();
  {
    // Of hundreds of questions a screenful shows: the rest is painted when scrolled to.
    TRgnPaintLater later;
    for (const TLoadedQuestion& row : rows) questions.push_back(BuildQuestion(row, ++number));
  }
  AddQuestions(std::move(questions));
}

bool TVeskTest::LoadTest(Connection& connection, int testId, int tryNum, int accountId) {
  return ShowLoaded([&] { return Model.Load(connection, testId, tryNum, accountId); });
}

bool TVeskTest::LoadAttempt(Connection& connection, int testToId, int tryNum) {
  return ShowLoaded([&] { return Model.LoadAttempt(connection, testToId, tryNum); });
}

bool TVeskTest::ShowAttempt(TLoadedTest attempt) {
  if (attempt.Header.Id == 0) return false;
  return ShowLoaded([&] { return std::optional<TLoadedTest>(Model.TakeAttempt(std::move(attempt))); });
}

bool TVeskTest::ShowLoaded(const std::function<std::optional<TLoadedTest>()>& load) {
  // Everything below changes the picture several times over: it is painted once, when shown.
  TRgnPaintLater later;
  Clear();
  if (Timer->Enabled()) SetTimerActive(false);
  const std::optional<TLoadedTest> test = load();
  if (!test) return false;
  const TLoadedTestHeader& header = test->Header;
  TitleLabel->SetText(header.Name);
  SetTestTime(header.Time);
  ConfigPanel->SetName(header.Name);
  ConfigPanel->SetNote(header.Note);
  ConfigPanel->SetQCount(header.QCount);
  ConfigPanel->SetTime(header.Time);
  AddLoadedQuestions(test->Questions);
  return true;
}
