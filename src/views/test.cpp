/*
 * Shows a test as a header over a scrolling column of questions, switching between a configuration
 * header and the title and count-down of an attempt. SetTestingMode decides which header parts
 * show and places the question area under the visible one; Resize re-applies it. AddQuestion first
 * adds the question's key to Model, then places the question in the content through AddQuestions,
 * so question i and model key i stay paired. Finish and FinishWithoutKey both pass through Stop,
 * which runs only once because Model.Finish refuses a second finish. The verdict comes from the
 * model scoring ChosenAnswers, and ShowVerdict and ShowResult paint it.
 */
#include "views/test.h"

#include <algorithm>

#include "platform/host/host.h"
#include "rgn/core/screen.h"
#include "views/picture_window.h"

TVeskTest::TVeskTest(int width, int height) : TRgnContainer(width, height) {
  TitleLabel = &Add<TRgnLabel>(width - 80, 40);
  TitleLabel->SetFontSize(14);
  TitleLabel->SetFontColor(TWinColor(0));
  TitleLabel->SetAutoHeight(true);
  TitleLabel->SetText("Заголовок теста");
  // The timer and the result label take the title's height, read after its text is set, so the
  // three share one top row.
  Timer = &Add<TRgnTimerBox>(80, TitleLabel->Height());
  Timer->Name = "countdown";  // the end-to-end tests read the time left from it
  Timer->SetLeft(width - 80);
  // OnTimeOut is read when the timer fires, so Stop clearing it silences any later firing.
  Timer->OnTimeOut = [this](TRgnObject*) {
    if (OnTimeOut) OnTimeOut(this);
  };
  // The result label stands at the right edge, where the timer stands; SetTestingMode shows at
  // most one of the two.
  ResultLabel = &Add<TRgnLabel>(kResultWidth, TitleLabel->Height());
  ResultLabel->SetLeft(width - kResultWidth);
  ResultLabel->SetFontSize(12);
  ResultLabel->SetFontBold(true);
  ResultLabel->SetFontColor(TWinColor(0));
  ResultLabel->SetAlignment(saFar);
  ResultLabel->SetVisible(false);
  ResultLabel->Name = "result";
  QuestionArea = &Add<TRgnScrollBox>(width, height - TitleLabel->Height() - 8);
  QuestionArea->SetTop(TitleLabel->Height() + 8);
  QuestionArea->SetColor(0xFFFFFFFF);
  ConfigPanel = &Add<TVeskTestConfigPanel>(width, 80);
  // The view starts in configuration mode: the panel is shown, the title and timer are hidden, and
  // the question area sits under the panel.
  SetTestingMode(false);
}

void TVeskTest::SetTestingMode(bool on) {
  TestingMode = on;
  ConfigPanel->SetVisible(!on);
  TitleLabel->SetVisible(on);
  // The timer shows only during an unfinished attempt and the result only after it; outside
  // testing mode both are hidden.
  Timer->SetVisible(on && !Finished());
  ResultLabel->SetVisible(on && Finished());
  // The question area starts 16 below the visible header and fills the rest of the height. For
  // example, with the panel's laid-out height of 122 at top 0, the area starts at 138 and is
  // Height() - 138 high.
  QuestionArea->SetTop((on ? TitleLabel->Bottom() : ConfigPanel->Bottom()) + 16);
  QuestionArea->SetHeight(Height() - QuestionArea->Top());
  // The scroll box keeps its viewport on a resize: lay it out again for the new height.
  QuestionArea->UpdateScrollBars();
}

void TVeskTest::Resize() {
  TRgnContainer::Resize();
  // The relayout is skipped while QuestionArea is still null, as it is until the constructor has
  // added it.
  if (QuestionArea) SetTestingMode(TestingMode);
}

void TVeskTest::SetTestTime(int minutes) {
  TestTime = minutes;
  // This only sets the time; SetTimerActive(true) starts the count-down.
  Timer->SetMinutes(minutes);
  Timer->SetInterval(1000);
}

void TVeskTest::SetTimerActive(bool on) {
  if (on) Timer->SetEnabled(true);
  else Timer->Stop();
}

// The count is the content panel's children, which holds only because the content holds nothing
// but questions.
int TVeskTest::QuestionCount() const { return int(QuestionArea->Content()->Items().size()); }

TVeskQuestion& TVeskTest::Questions(int index) const {
  // at() throws std::out_of_range for an index outside the list; the cast relies on every child
  // being a question.
  return static_cast<TVeskQuestion&>(*QuestionArea->Content()->Items().at(std::size_t(index)));
}

void TVeskTest::Clear() {
  QuestionArea->Content()->ClearChildren();
  QuestionArea->UpdateScrollBars();
  // The model is cleared together with the view so that the two never disagree on the question
  // count.
  Model.Clear();
}

TVeskQuestion& TVeskTest::AddQuestion(std::unique_ptr<TVeskQuestion> question) {
  // The reference is taken before the pointer is moved away; the content panel then owns the
  // question.
  TVeskQuestion& added = *question;
  // The key pairs each answer id with its membership in CorrectIds. For example, answers 11, 12
  // and 13 with CorrectIds {12} give {11,false}, {12,true}, {13,false}.
  TQuestionKey key{added.Id, {}};
  for (int a = 0; a < added.AnswerCount(); ++a) {
    const int id = added.Answers(a).Id;
    key.Answers.push_back(
        {id, std::find(added.CorrectIds.begin(), added.CorrectIds.end(), id) != added.CorrectIds.end()});
  }
  Model.AddQuestion(std::move(key));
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
  TRgnPanel& content = *QuestionArea->Content();
  {
    TRgnPaintLater later;
    const TPoint before = content.ContentSize();
    for (auto& question : questions) {
      WatchPictures(*question);
      // ContentSize is read again after each add, so questions stack 8 apart. With an empty
      // content the first goes to top 8; if it is 200 high, the next goes to 216.
      question->SetTop(content.ContentSize().Y + 8);
      content.AddChild(std::move(question));
    }
    // Laying the bars out resizes the content panel, which draws it.
    if (content.ContentSize() != before) QuestionArea->UpdateScrollBars();
  }
}

void TVeskTest::WatchPictures(TVeskQuestion& question) {
  // One handler serves the text block and every answer, and each opens the picture through this
  // view.
  auto show = [this](const TBitmap& picture) { ShowPicture(picture); };
  TRgnTextBlock& text = *question.TextBlock;
  // The handler keeps a reference to its own text block and reacts only to a left click that lands
  // on a picture.
  text.OnMouseDown = [&text, show](TRgnObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button != TMouseButton::Left) return;
    if (const TTextBlockPictureItem* picture = text.PictureAtPoint(x, y)) show(*picture->Picture());
  };
  for (int a = 0; a < question.AnswerCount(); ++a) question.Answers(a).OnPictureClick = show;
}

void TVeskTest::ShowPicture(const TBitmap& picture) {
  // Without an owning screen the click shows nothing.
  if (TRgnScreen* screen = OwnerScreen()) ShowPictureWindow(*screen, picture);
}

std::vector<TVeskAnswer*> TVeskTest::AllAnswers() const {
  std::vector<TVeskAnswer*> answers;
  for (int q = 0; q < QuestionCount(); ++q)
    for (int a = 0; a < Questions(q).AnswerCount(); ++a) answers.push_back(&Questions(q).Answers(a));
  return answers;
}

TVeskAnswer* TVeskTest::FocusedAnswer() const {
  for (TVeskAnswer* answer : AllAnswers())
    if (answer->CheckBox->IsFocused()) return answer;
  return nullptr;
}

void TVeskTest::FocusAnswer(TVeskAnswer& answer) {
  // The answer's rows within the content: its question's place plus its own.
  const int top = answer.ParentObject()->Top() + answer.Top();
  QuestionArea->ScrollIntoView(top - 4, top + answer.Height() + 4);
  answer.CheckBox->SetFocus();
}

bool TVeskTest::NavigationKey(int key) {
  const int step = QuestionArea->WheelStep();
  // A page is the view height less one wheel step, but never less than a step. With step 40, a 500
  // view gives 460 and a 60 view gives 40.
  const int page = std::max(step, QuestionArea->ViewHeight() - step);
  switch (key) {
    case vk::Up:
    case vk::Down:
      if (TVeskAnswer* focused = FocusedAnswer()) {
        // An answer's parent is the question that added it.
        const auto* question = static_cast<const TVeskQuestion*>(focused->ParentObject());
        const int count = question->AnswerCount();
        for (int a = 0; a < count; ++a)
          if (&question->Answers(a) == focused) {
            const int next = key == vk::Up ? a - 1 : a + 1;
            // On the first or last answer the focus stays put, but the key still counts as
            // handled.
            if (next >= 0 && next < count) FocusAnswer(question->Answers(next));
            break;
          }
      } else {
        QuestionArea->ScrollTo(QuestionArea->ScrollTop() + (key == vk::Up ? -step : step));
      }
      return true;
    case vk::Prior: QuestionArea->ScrollTo(QuestionArea->ScrollTop() - page); return true;
    case vk::Next: QuestionArea->ScrollTo(QuestionArea->ScrollTop() + page); return true;
    case vk::Home: QuestionArea->ScrollTo(0); return true;
    // Scrolling to the content's full height reaches its bottom.
    case vk::End: QuestionArea->ScrollTo(QuestionArea->ContentSize().Y); return true;
    default: return false;
  }
}

std::vector<TVeskAnswer*> TVeskTest::MarkedAnswers() const {
  std::vector<TVeskAnswer*> marked;
  for (int i = 0; i < QuestionCount(); ++i)
    for (TVeskAnswer* answer : Questions(i).CheckedAnswers()) marked.push_back(answer);
  return marked;
}

std::vector<std::vector<int>> TVeskTest::ChosenAnswers() const {
  // There is one entry per question, left empty when nothing is checked, so index i matches model
  // key i.
  std::vector<std::vector<int>> chosen(static_cast<std::size_t>(QuestionCount()));
  for (int i = 0; i < QuestionCount(); ++i)
    for (TVeskAnswer* answer : Questions(i).CheckedAnswers()) chosen[std::size_t(i)].push_back(answer->Id);
  return chosen;
}

TAttemptScore TVeskTest::Verdict() const { return Model.Score(ChosenAnswers()); }

void TVeskTest::ShowVerdict(const TAttemptScore& verdict) {
  // Only the questions present in both the view and the verdict are painted.
  const int count = std::min(QuestionCount(), int(verdict.Questions.size()));
  for (int i = 0; i < count; ++i) {
    const TQuestionScore& judged = verdict.Questions[std::size_t(i)];
    auto named = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    for (TVeskAnswer* answer : Questions(i).CheckedAnswers()) {
      // Only checked answers are coloured; a correct answer left unchecked keeps its colour.
      if (named(judged.RightChosen, answer->Id)) answer->CheckBox->SetColor(kRightColor);
      else if (named(judged.WrongChosen, answer->Id)) answer->CheckBox->SetColor(kWrongColor);
    }
  }
}

bool TVeskTest::Stop() {
  // Model.Finish fails on a repeated finish, so a time-out and the finish button cannot both end
  // the attempt.
  if (!Model.Finish()) return false;
  // OnTimeOut is cleared before the timer stops, because stopping fires the timer's time-out,
  // which would otherwise reach the handler again.
  OnTimeOut = nullptr;
  SetTimerActive(false);
  // Read-only boxes keep on screen exactly the choices that were scored.
  for (TVeskAnswer* answer : AllAnswers()) answer->CheckBox->ReadOnly = true;
  return true;
}

bool TVeskTest::FinishWithoutKey(const std::string& note) {
  if (!Stop()) return false;
  ResultLabel->SetText(note);
  // The title narrows so it does not run under the result label.
  TitleLabel->SetWidth(Width() - kResultWidth);
  // The mode is re-applied now that Finished() is true, which swaps the timer for the result
  // label.
  SetTestingMode(TestingMode);
  return true;
}

std::optional<TAttemptScore> TVeskTest::Finish() {
  if (!Stop()) return std::nullopt;
  // Scoring comes after Stop, when the answers can no longer change.
  const TAttemptScore verdict = Verdict();
  ShowVerdict(verdict);
  ShowResult(verdict);
  return verdict;
}

void TVeskTest::ShowResult(const TAttemptScore& verdict) {
  ResultLabel->SetText("Балл: " + std::to_string(verdict.Score) + " из 100, оценка " + std::to_string(verdict.Mark));
  TitleLabel->SetWidth(Width() - kResultWidth);
  SetTestingMode(TestingMode);
  const int count = std::min(QuestionCount(), int(verdict.Questions.size()));
  TRgnPaintLater later;
  int bottom = 0;
  // Every question is restacked, including any beyond the verdict's count, because ShowCredit
  // makes questions taller. Heights of 200 and 150 put the tops at 8 and 216.
  for (int i = 0; i < QuestionCount(); ++i) {
    TVeskQuestion& question = Questions(i);
    if (i < count) question.ShowCredit(verdict.Questions[std::size_t(i)].Credit);
    question.SetTop(bottom + 8);
    bottom = question.Bottom();
  }
  // The content height changed, so the scroll bars are laid out again.
  QuestionArea->UpdateScrollBars();
}
