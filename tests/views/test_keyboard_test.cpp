// A test taken with the keyboard and the mouse on the running test's window, driven through the
// screen as the host drives it: Tab and Shift+Tab through every answer and the finish button,
// Space under the single-choice rule, Up/Down within a question, the scrolling keys, Enter that
// does nothing, the focus ring, a click on an answer's text, and pictures enlarged.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/host/host.h"
#include "rgn/core/screen.h"
#include "views/picture_window.h"
#include "views/view_fixtures.h"
#include "screens/test_windows.h"

namespace {

class TestKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<TVeskTestViewWnd>(860, 600, 10, 10);
    Window = owned.get();
    Window->Test->SetTestingMode(true);
    Window->CancelButton->SetVisible(false);
    Window->OKButton->SetCaption("Завершить тест");
    Window->OKButton->OnClick = [this](TRgnObject*) { ++Finishes; };
    // Question 1 single choice, question 2 multiple; twelve in all, far taller than the view.
    LoadAndAnswer(*Window->Test, {"rww", "rrw", "rw", "rw", "rw", "rw", "rw", "rw", "rw", "rw", "rw", "rw"});
    Screen.AddWindow(std::move(owned));
    Screen.Update();
  }

  // A key as the host delivers it: key down, the character it types, key up.
  void Press(int key, TShiftState shift = {}) {
    int down = key;
    Screen.HostKeyDown(down, shift);
    if (down == vk::Space) Screen.HostTextInput(" ");
    if (down == vk::Tab || down == vk::Return || down == vk::Escape) {
      char ch = char(down);
      Screen.HostKeyPress(ch);
    }
    int up = key;
    Screen.HostKeyUp(up, shift);
    Screen.Update();
  }
  void Click(const TRgnObject& object, int x, int y) {
    const TPoint at{object.AbsLeft() + x, object.AbsTop() + y};
    Screen.HostMouseDown(TMouseButton::Left, {}, at.X, at.Y);
    Screen.HostMouseUp(TMouseButton::Left, {}, at.X, at.Y);
    Screen.Update();
  }
  TVeskAnswer& Answer(int question, int answer) const { return Test().Questions(question).Answers(answer); }
  TVeskTest& Test() const { return *Window->Test; }
  std::vector<int> CheckedIds() const {
    std::vector<int> ids;
    for (const TVeskAnswer* answer : Test().MarkedAnswers()) ids.push_back(answer->Id);
    return ids;
  }
  bool WhollyInView(const TRgnObject& object) const {
    const TRgnObject& view = *Test().QuestionArea->Viewport();
    return object.AbsTop() >= view.AbsTop() && object.AbsTop() + object.Height() <= view.AbsTop() + view.Height();
  }

  TRgnScreen Screen{1024, 720};
  TVeskTestViewWnd* Window = nullptr;
  int Finishes = 0;
};

TEST_F(TestKeyboard, TabVisitsEveryAnswerInOrderThenTheFinishButtonAndRoundAgain) {
  ASSERT_EQ(Test().FocusedAnswer(), nullptr);  // nothing has the focus when the test starts
  const std::vector<TVeskAnswer*> answers = Test().AllAnswers();
  ASSERT_EQ(answers.size(), 26u);
  for (TVeskAnswer* expected : answers) {
    Press(vk::Tab);
    ASSERT_EQ(Test().FocusedAnswer(), expected);
    EXPECT_TRUE(WhollyInView(*expected)) << expected->Id;
  }
  Press(vk::Tab);
  EXPECT_EQ(Window->Focused(), Window->OKButton);
  Press(vk::Tab);
  EXPECT_EQ(Test().FocusedAnswer(), answers.front());
  EXPECT_TRUE(WhollyInView(*answers.front()));
  Press(vk::Tab, ssShift);
  EXPECT_EQ(Window->Focused(), Window->OKButton);
  Press(vk::Tab, ssShift);
  EXPECT_EQ(Test().FocusedAnswer(), answers.back());
  EXPECT_TRUE(WhollyInView(*answers.back()));
  EXPECT_TRUE(CheckedIds().empty());
  EXPECT_EQ(Finishes, 0);
}

TEST_F(TestKeyboard, SpaceTogglesTheFocusedAnswerUpDownStayInTheQuestionEnterDoesNothing) {
  Press(vk::Tab);
  Press(vk::Space);
  EXPECT_EQ(CheckedIds(), (std::vector<int>{101}));
  Press(vk::Up);  // the first answer stays focused
  EXPECT_EQ(Test().FocusedAnswer(), &Answer(0, 0));
  Press(vk::Down);
  Press(vk::Down);
  Press(vk::Down);  // the last answer of the question stays focused
  EXPECT_EQ(Test().FocusedAnswer(), &Answer(0, 2));
  Press(vk::Space);  // single choice: the other answer goes
  EXPECT_EQ(CheckedIds(), (std::vector<int>{103}));
  Press(vk::Return);
  EXPECT_EQ(CheckedIds(), (std::vector<int>{103}));
  // Into question 2 (multiple choice): both answers stay.
  Press(vk::Tab);
  Press(vk::Space);
  Press(vk::Down);
  Press(vk::Space);
  EXPECT_EQ(CheckedIds(), (std::vector<int>{103, 201, 202}));
  Press(vk::Space);
  EXPECT_EQ(CheckedIds(), (std::vector<int>{103, 201}));
  // On the finish button Enter does nothing either; Space presses it.
  Window->OKButton->SetFocus();
  Press(vk::Return);
  EXPECT_EQ(Finishes, 0);
  Press(vk::Space);
  EXPECT_EQ(Finishes, 1);
}

TEST_F(TestKeyboard, ScrollingKeysMoveTheQuestionArea) {
  TRgnScrollBox& area = *Test().QuestionArea;
  const int last = area.ContentSize().Y - area.ViewHeight();
  ASSERT_GT(last, area.ViewHeight());
  const int page = area.ViewHeight() - area.WheelStep();
  const struct {
    int key, top;
  } steps[] = {{vk::Next, page},      {vk::Next, 2 * page}, {vk::Prior, page}, {vk::Down, page + area.WheelStep()},
               {vk::Up, page},        {vk::End, last},      {vk::Next, last},  {vk::Home, 0},
               {vk::Prior, 0},        {vk::Up, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.key);
    Press(step.key);
    EXPECT_EQ(area.ScrollTop(), step.top);
  }
  EXPECT_EQ(Test().FocusedAnswer(), nullptr);
}

TEST_F(TestKeyboard, TheFocusedAnswerHasARingAndAClickOnItsTextTogglesIt) {
  TVeskAnswer& answer = Answer(0, 1);
  const auto ringAt = [&] {
    const TWinColor c = Screen.BackBuffer().PixelColor(answer.AbsLeft() + answer.Width() - 2,
                                                     answer.AbsTop() + answer.Height() / 2);
    return (c.Value & 0xFF) > 0xC0 && ((c.Value >> 16) & 0xFF) < 0x60;  // orange: much red, little blue
  };
  EXPECT_FALSE(ringAt());
  Click(*answer.TextBlock, 2, answer.TextBlock->Height() / 2);
  EXPECT_EQ(CheckedIds(), (std::vector<int>{102}));
  EXPECT_EQ(Test().FocusedAnswer(), &answer);
  EXPECT_TRUE(ringAt());
  Click(*Answer(0, 0).TextBlock, 2, Answer(0, 0).TextBlock->Height() / 2);
  EXPECT_EQ(CheckedIds(), (std::vector<int>{101}));  // the single-choice rule holds for clicks too
  EXPECT_FALSE(ringAt());
  Click(*Answer(0, 0).TextBlock, 2, Answer(0, 0).TextBlock->Height() / 2);
  EXPECT_TRUE(CheckedIds().empty());
  // The second press of a double click (the one that opened the test from the cabinet) ticks nothing.
  const TRgnTextBlock& text = *Answer(0, 0).TextBlock;
  Screen.HostMouseDown(TMouseButton::Left, ssDouble, text.AbsLeft() + 2, text.AbsTop() + text.Height() / 2);
  EXPECT_TRUE(CheckedIds().empty());
}

// After the finish the screen must keep showing what was scored and stored: every input that
// ticks an answer while the test runs is tried on every answer of the finished test.
TEST_F(TestKeyboard, AFinishedTestKeepsItsTicksWhateverTheInputAndShowsItsResult) {
  // Question 1 right; question 2 one right of two and the wrong one; the rest unanswered.
  for (auto [q, a] : {std::pair{0, 0}, {1, 0}, {1, 2}}) Answer(q, a).SetChecked(true);
  const std::optional<TAttemptScore> verdict = Test().Finish();
  ASSERT_TRUE(verdict);
  Screen.Update();
  const std::vector<int> stored{101, 201, 203};
  ASSERT_EQ(CheckedIds(), stored);
  const auto colours = [this] {
    std::vector<TArgb> shown;
    for (const TVeskAnswer* answer : Test().AllAnswers()) shown.push_back(answer->CheckBox->Color());
    return shown;
  };
  const std::vector<TArgb> coloured = colours();

  const auto inView = [this](TVeskAnswer& answer) {
    Test().FocusAnswer(answer);
    Screen.Update();
  };
  const auto wheel = [this](const TRgnObject& object) {
    const TPoint at{object.AbsLeft() + 4, object.AbsTop() + 4};
    Screen.HostMouseWheel(true, {}, at);
    Screen.HostMouseWheel(false, {}, at);
    Screen.Update();
  };
  const std::vector<std::pair<const char*, std::function<void(TVeskAnswer&)>>> inputs = {
      {"space", [&](TVeskAnswer& a) { inView(a); Press(vk::Space); }},
      {"enter", [&](TVeskAnswer& a) { inView(a); Press(vk::Return); }},
      {"click on the box", [&](TVeskAnswer& a) { inView(a); Click(*a.CheckBox, 11, 11); }},
      {"click on the text", [&](TVeskAnswer& a) { inView(a); Click(*a.TextBlock, 2, a.TextBlock->Height() / 2); }},
      {"wheel on the box", [&](TVeskAnswer& a) { inView(a); wheel(*a.CheckBox); }},
  };
  for (const auto& [name, input] : inputs)
    for (TVeskAnswer* answer : Test().AllAnswers()) {
      SCOPED_TRACE(std::string(name) + " on " + std::to_string(answer->Id));
      input(*answer);
      ASSERT_EQ(CheckedIds(), stored);
    }
  // Tab then Space through every answer, from the finish button round the ring.
  Window->OKButton->SetFocus();
  for (std::size_t i = 0; i < Test().AllAnswers().size(); ++i) {
    Press(vk::Tab);
    Press(vk::Space);
  }
  EXPECT_EQ(CheckedIds(), stored);
  EXPECT_EQ(colours(), coloured);
  EXPECT_EQ(Test().Verdict().Score, verdict->Score);

  // The review: score and mark where the timer stood, each question's credit under it.
  EXPECT_EQ(verdict->Score, 11);  // (1 + 1/3) of 12 questions
  EXPECT_FALSE(Test().Timer->Visible());
  EXPECT_TRUE(Test().ResultLabel->Visible());
  EXPECT_EQ(Test().ResultLabel->Text(), "Балл: 11 из 100, оценка 2");
  const std::vector<std::string> credits{"1,00", "0,33", "0,00"};
  for (int q = 0; q < Test().QuestionCount(); ++q) {
    SCOPED_TRACE(q);
    const TVeskQuestion& question = Test().Questions(q);
    ASSERT_NE(question.CreditLabel, nullptr);
    EXPECT_EQ(question.CreditLabel->Text(),
              "Балл за вопрос: " + credits[std::size_t(std::min(q, 2))]);
    EXPECT_GE(question.CreditLabel->Top(), question.Answers(question.AnswerCount() - 1).Bottom());
    EXPECT_LE(question.CreditLabel->Bottom(), question.Height());
    if (q > 0) {
      EXPECT_GT(question.Top(), Test().Questions(q - 1).Bottom());
    }
  }
}

TEST_F(TestKeyboard, APictureOpensEnlargedAndEscapeEnterOrAClickClosesIt) {
  TBitmap picture(64, 48);
  picture.Clear(0xFF2060A0);
  TRgnTextBlock& text = *Answer(0, 0).TextBlock;
  text.AddPicture(1, picture);
  text.SetHeight(text.Layout());
  Screen.Update();
  const std::vector<std::function<void(TVeskPictureWnd&)>> closers = {
      [this](TVeskPictureWnd&) { Press(vk::Escape); }, [this](TVeskPictureWnd&) { Press(vk::Return); },
      [this](TVeskPictureWnd& w) { Click(*w.Image, 10, 10); }};
  for (std::size_t i = 0; i < closers.size(); ++i) {
    SCOPED_TRACE(i);
    Click(text, 5, 5);
    auto* shown = dynamic_cast<TVeskPictureWnd*>(Screen.TopWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Image->Width(), 128);
    EXPECT_EQ(shown->Image->Height(), 96);
    EXPECT_TRUE(CheckedIds().empty());  // the picture is no click on the answer
    closers[i](*shown);
    Screen.FlushClosed();
    EXPECT_EQ(Screen.TopWindow(), Window);
    EXPECT_EQ(Finishes, 0);
  }
}

TEST(PictureZoom, TwiceTheSizeAtMostAndShrunkToTheRoom) {
  const struct {
    int width, height;
    TPoint room, shown;
  } cases[] = {{64, 48, {1000, 700}, {128, 96}},     {500, 350, {1000, 700}, {1000, 700}},
               {800, 600, {1000, 700}, {933, 700}},  {3000, 1000, {1000, 700}, {1000, 333}},
               {1000, 700, {1000, 700}, {1000, 700}}, {0, 48, {1000, 700}, {0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(EnlargedPictureSize(c.width, c.height, c.room), c.shown);
  }
}

}  // namespace
