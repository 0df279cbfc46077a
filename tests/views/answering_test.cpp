// Answering a test on screen and the verdict it shows: the single-choice rule, the model's
// score of what is checked (the rule itself: tests/testing/scoring_test.cpp), the colours of
// chosen answers and the end of the count-down.
#include <gtest/gtest.h>

#include <cmath>

#include "testing/scoring_cases.h"
#include "platform/host/timer.h"
#include "testing/scoring.h"
#include "views/test.h"
#include "views/view_fixtures.h"

namespace {

// The view hands the model what is checked and the model's keys come from the loaded rows: the
// verdict on screen is ScoreAttempt's.
TEST(TestViewScoring, VerdictFollowsTheCreditRuleOnWhatIsChecked) {
  const std::vector<TScoreCase> cases = ScoringCases();
  for (const TScoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVeskTest test(800, 600);
    test.SetTestingMode(true);
    LoadAndAnswer(test, c.questions);
    const TAttemptScore verdict = test.Verdict();
    EXPECT_EQ(verdict.Score, c.score);
    EXPECT_EQ(verdict.Score, ModelScore(c.questions));
    EXPECT_EQ(verdict.Mark, c.mark);
    EXPECT_EQ(verdict.Questions.size(), c.questions.size());
  }
}

// The model above agrees with the view's verdict on many mixed tests (and disagrees once it is
// broken).
TEST(TestViewScoring, AgreesWithTheModelOnManyTests) {
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    seed = seed * 134775813u + 1u;
    return unsigned((std::uint64_t(seed) * n) >> 32);
  };
  TVeskTest test(700, 500);
  test.SetTestingMode(true);
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> questions(1 + next(9));
    for (std::string& q : questions) {
      const unsigned answers = 2 + next(4);
      for (unsigned a = 0; a < answers; ++a) q.push_back("RrWw"[next(4)]);
      // A single-choice question keeps at most one checked answer: write it that way.
      int correct = 0;
      for (char c : q) correct += c == 'R' || c == 'r';
      if (correct <= 1) {
        bool seen = false;
        for (char& c : q)
          if (c == 'R' || c == 'W') {
            if (seen) c = char(c + ('a' - 'A'));
            seen = true;
          }
      }
    }
    SCOPED_TRACE(round);
    test.Clear();
    LoadAndAnswer(test, questions);
    EXPECT_EQ(test.Verdict().Score, ModelScore(questions));
  }
}

// The verdict is painted only when shown: asking for it leaves every box as it was.
TEST(TestViewScoring, ChosenAnswersAreColouredRightOrWrongAndUnchosenStayAsTheyWere) {
  TVeskTest test(800, 600);
  test.SetTestingMode(true);
  LoadAndAnswer(test, {"RrWw"});
  const TVeskQuestion& q = test.Questions(0);
  const TAttemptScore verdict = test.Verdict();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q.Answers(i).CheckBox->Color(), TVeskTest::kAnswerBoxColor);
  test.ShowVerdict(verdict);
  const TArgb expected[] = {TVeskTest::kRightColor, TVeskTest::kAnswerBoxColor,
                            TVeskTest::kWrongColor, TVeskTest::kAnswerBoxColor};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(q.Answers(i).CheckBox->Color(), expected[i]);
  }
}

TEST(TestViewScoring, MarkedAnswersAreInQuestionThenAnswerOrder) {
  TVeskTest test(800, 600);
  test.SetTestingMode(true);
  LoadAndAnswer(test, {"RrRW", "wwr", "wRw"});
  std::vector<int> ids;
  for (TVeskAnswer* answer : test.MarkedAnswers()) ids.push_back(answer->Id);
  EXPECT_EQ(ids, (std::vector<int>{101, 103, 104, 302}));
  EXPECT_EQ(test.ChosenAnswers(), (std::vector<std::vector<int>>{{101, 103, 104}, {}, {302}}));
}

// Event table of the answer handler (check = SetChecked(true), click = the user's toggle):
//   single choice: check a, check b       -> only b checked
//   single choice: click b while checked  -> nothing checked
//   multiple:      check a, check b       -> both checked; click a -> only b
TEST(Answering, SingleChoiceKeepsAtMostOneAnswerChecked) {
  TVeskTest test(800, 600);
  test.SetTestingMode(true);
  LoadAndAnswer(test, {"rww", "rrw"});
  TVeskQuestion& single = test.Questions(0);
  TVeskQuestion& multiple = test.Questions(1);
  ASSERT_FALSE(single.Multiple);
  ASSERT_TRUE(multiple.Multiple);
  auto checked = [](const TVeskQuestion& q) {
    std::string s;
    for (int i = 0; i < q.AnswerCount(); ++i) s += q.Answers(i).Checked() ? 'x' : '.';
    return s;
  };
  auto click = [](TVeskAnswer& a) { a.CheckBox->MouseDown(TMouseButton::Left, 0, 5, 5); };

  single.Answers(0).SetChecked(true);
  single.Answers(1).SetChecked(true);
  EXPECT_EQ(checked(single), ".x.");
  click(single.Answers(2));
  EXPECT_EQ(checked(single), "..x");
  click(single.Answers(2));
  EXPECT_EQ(checked(single), "...");

  multiple.Answers(0).SetChecked(true);
  click(multiple.Answers(1));
  EXPECT_EQ(checked(multiple), "xx.");
  click(multiple.Answers(0));
  EXPECT_EQ(checked(multiple), ".x.");
}

TEST(Answering, EveryChangeOfAnAnswerFiresItsOnChangeOnce) {
  TVeskAnswer answer(400, 48);
  int calls = 0;
  answer.OnChange = [&](TRgnObject* sender) {
    EXPECT_EQ(sender, &answer);
    ++calls;
  };
  answer.SetChecked(true);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(answer.Checked());
  answer.CheckBox->MouseDown(TMouseButton::Left, 0, 5, 5);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(answer.Checked());
}

class CountDown : public ::testing::Test {
 protected:
  void SetUp() override { TTimer::UseManualClock(true); }
  void TearDown() override { TTimer::UseManualClock(false); }
};

// The run of a test points the time-out and the finish button at one handler: whichever comes
// second finds the attempt finished and does nothing.
TEST_F(CountDown, TimeOutWithNothingCheckedScoresZeroAndFinishingTwiceIsANoOp) {
  TVeskTest test(800, 600);
  test.SetTestingMode(true);
  LoadAndAnswer(test, {"rww", "wrw"});
  test.SetTestTime(1);
  EXPECT_EQ(test.Timer->Interval(), 1000);
  std::vector<int> scores;
  auto finish = [&](TRgnObject*) {
    if (auto verdict = test.Finish()) scores.push_back(verdict->Score);
  };
  test.OnTimeOut = finish;
  test.SetTimerActive(true);
  TTimer::AdvanceManualClock(59000);
  EXPECT_TRUE(scores.empty());
  EXPECT_EQ(test.Timer->Text(), "00:01");
  TTimer::AdvanceManualClock(1000);
  ASSERT_EQ(scores, std::vector<int>{0});
  EXPECT_EQ(MarkFromScore(scores[0]), 2);
  EXPECT_FALSE(test.Timer->Enabled());
  finish(nullptr);  // the finish button after the time-out
  EXPECT_EQ(scores.size(), 1u);
}

TEST_F(CountDown, StoppingTheTimerFiresTheTimeOutUnlessTheFinishCleared) {
  TVeskTest test(800, 600);
  test.SetTestTime(5);
  int timeOuts = 0;
  test.OnTimeOut = [&](TRgnObject* sender) {
    EXPECT_EQ(sender, &test);
    ++timeOuts;
  };
  test.SetTimerActive(true);
  test.SetTimerActive(false);
  EXPECT_EQ(timeOuts, 1);
  test.SetTimerActive(true);
  EXPECT_TRUE(test.Finish().has_value());
  EXPECT_EQ(timeOuts, 1);
  EXPECT_FALSE(test.Finish().has_value());
}

}  // namespace
