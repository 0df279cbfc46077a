#include "testing/test.h"

#include <algorithm>
#include <cmath>

#include "rgn/core/screen.h"
#include "testing/attempt_result.h"

TVeskTest::TVeskTest(int width, int height) : TRgnContainer(width, height) {
  TitleLabel = &Add<TRgnLabel>(width - 80, 40);
  TitleLabel->FontRef().Size = 14;
  TitleLabel->FontRef().Color = TWinColor(0);
  TitleLabel->SetAutoHeight(true);
  TitleLabel->SetText("Заголовок теста");
  Timer = &Add<TRgnTimerBox>(80, TitleLabel->Height());
  Timer->Name = "countdown";  // the end-to-end tests read the time left from it
  Timer->SetLeft(width - 80);
  Timer->OnTimeOut = [this](TRgnObject*) {
    if (OnTimeOut) OnTimeOut(this);
  };
  QuestionArea = &Add<TRgnScrollBox>(width, height - TitleLabel->Height() - 8);
  QuestionArea->SetTop(TitleLabel->Height() + 8);
  QuestionArea->SetColor(0xFFFFFFFF);
  ConfigPanel = &Add<TVeskTestConfigPanel>(width, 80);
  SetTestingMode(false);
}

void TVeskTest::SetTestingMode(bool on) {
  TestingMode = on;
  ConfigPanel->SetVisible(!on);
  TitleLabel->SetVisible(on);
  Timer->SetVisible(on);
  QuestionArea->SetTop((on ? TitleLabel->Bottom() : ConfigPanel->Bottom()) + 16);
  QuestionArea->SetHeight(Height() - QuestionArea->Top());
  // The scroll box keeps its viewport on a resize: lay it out again for the new height.
  QuestionArea->UpdateScrollBars();
}

void TVeskTest::Resize() {
  TRgnContainer::Resize();
  if (QuestionArea) SetTestingMode(TestingMode);
}

void TVeskTest::SetTestTime(int minutes) {
  TestTime = minutes;
  Timer->SetMinutes(minutes);
  Timer->SetInterval(1000);
}

void TVeskTest::SetTimerActive(bool on) { Timer->SetEnabled(on); }

int TVeskTest::QuestionCount() const { return int(QuestionArea->Content->Items().size()); }

TVeskQuestion& TVeskTest::Questions(int index) const {
  return static_cast<TVeskQuestion&>(*QuestionArea->Content->Items().at(std::size_t(index)));
}

void TVeskTest::Clear() {
  QuestionArea->Content->ClearChildren();
  QuestionArea->UpdateScrollBars();
  finished_ = false;
}

TVeskQuestion& TVeskTest::AddQuestion(std::unique_ptr<TVeskQuestion> question) {
  TVeskQuestion& added = *question;
  std::vector<std::unique_ptr<TVeskQuestion>> one;
  one.push_back(std::move(question));
  AddQuestions(std::move(one));
  return added;
}

// What adding the questions one by one to the question area gives, with the content laid out
// once instead of once per question. Only the questions in sight are painted (when the view is
// drawn below); the others when they are scrolled to.
void TVeskTest::AddQuestions(std::vector<std::unique_ptr<TVeskQuestion>> questions) {
  if (questions.empty()) return;
  TRgnPanel& content = *QuestionArea->Content;
  {
    TRgnPaintLater later;
    const TPoint before = content.ContentSize();
    for (auto& question : questions) {
      question->SetTop(content.ContentSize().Y + 8);
      content.AddChild(std::move(question));
    }
    // Laying the bars out resizes the content panel, which draws it.
    if (content.ContentSize() != before) QuestionArea->UpdateScrollBars();
  }
}

std::vector<TVeskAnswer*> TVeskTest::MarkedAnswers() const {
  std::vector<TVeskAnswer*> marked;
  for (int i = 0; i < QuestionCount(); ++i)
    for (TVeskAnswer* answer : Questions(i).CheckedAnswers()) marked.push_back(answer);
  return marked;
}

int TVeskTest::ComputeScore() {
  const int count = QuestionCount();
  if (count == 0) return 0;
  double total = 0;
  for (int i = 0; i < count; ++i) {
    const TVeskQuestion& question = Questions(i);
    const std::vector<TVeskAnswer*> checked = question.CheckedAnswers();
    if (checked.empty()) continue;
    int right = 0, wrong = 0;
    for (TVeskAnswer* answer : checked) {
      const bool correct = std::find(question.CorrectIds.begin(), question.CorrectIds.end(),
                                     answer->Id) != question.CorrectIds.end();
      (correct ? right : wrong) += 1;
      answer->CheckBox->SetColor(correct ? kRightColor : kWrongColor);
    }
    total += QuestionCredit(right, wrong, int(question.CorrectIds.size()));
  }
  return ScoreFromCredits(total, count);
}

std::optional<int> TVeskTest::Finish() {
  if (finished_) return std::nullopt;
  finished_ = true;
  OnTimeOut = nullptr;
  SetTimerActive(false);
  return ComputeScore();
}

int MarkFromScore(int score) {
  if (score < 50) return 2;
  if (score < 70) return 3;
  if (score < 90) return 4;
  return 5;
}
