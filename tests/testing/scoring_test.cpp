// The one scoring of an attempt (ScoreAttempt): partial credit, halves to even, the mark scale,
// what counts as a choice, and the model's run of one attempt. The view's use of it is in
// tests/views/answering_test.cpp, the stored attempts' in tests/reports/item_statistics_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>

#include "testing/scoring_cases.h"
#include "testing/scoring.h"
#include "testing/test_fixtures.h"
#include "testing/test_model.h"

namespace {

// The keys of questions written as letters (test_fixtures.h) and the answers their capitals choose.
TAttemptScore Score(const std::vector<std::string>& questions) {
  std::vector<TLoadedQuestion> rows;
  std::vector<std::vector<int>> chosen;
  for (std::size_t i = 0; i < questions.size(); ++i) {
    rows.push_back(QuestionOf(int(i) + 1, questions[i]));
    std::vector<int>& ids = chosen.emplace_back();
    for (std::size_t j = 0; j < questions[i].size(); ++j)
      if (questions[i][j] == 'R' || questions[i][j] == 'W') ids.push_back(rows.back().Answers[j].Id);
  }
  return ScoreAttempt(KeysOf(rows), chosen);
}

TEST(Scoring, ScoreAndMarkFollowTheCreditRule) {
  const std::vector<TScoreCase> cases = ScoringCases();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TAttemptScore scored = Score(c.questions);
    EXPECT_EQ(scored.Score, c.score);
    EXPECT_EQ(scored.Score, ModelScore(c.questions));
    EXPECT_EQ(scored.Mark, c.mark);
    EXPECT_EQ(scored.Questions.size(), c.questions.size());
  }
}

// The model above agrees with the code on many mixed tests (and disagrees once it is broken).
TEST(Scoring, AgreesWithTheModelOnManyTests) {
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    seed = seed * 134775813u + 1u;
    return unsigned((std::uint64_t(seed) * n) >> 32);
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> questions(next(12));
    for (std::string& q : questions) {
      const unsigned answers = 1 + next(6);
      for (unsigned a = 0; a < answers; ++a) q.push_back("RrWw"[next(4)]);
    }
    SCOPED_TRACE(round);
    const TAttemptScore scored = Score(questions);
    ASSERT_EQ(scored.Score, ModelScore(questions));
    ASSERT_EQ(scored.Mark, MarkFromScore(scored.Score));
  }
}

TEST(Scoring, MarkBoundaries) {
  const std::pair<int, int> cases[] = {{0, 2}, {49, 2}, {50, 3}, {69, 3}, {70, 4}, {89, 4}, {90, 5}, {100, 5}};
  for (auto [score, mark] : cases) {
    SCOPED_TRACE(score);
    EXPECT_EQ(MarkFromScore(score), mark);
  }
}

// Each question's verdict names its chosen answers right or wrong, in key order; an id that is no
// answer of its question is no choice, one named twice counts once, a question past the end of
// the choices is unanswered, and a key without answers (a question the test lost) earns nothing
// but still counts.
TEST(Scoring, WhatCountsAsAChoice) {
  const std::vector<TQuestionKey> keys = {
      {1, {{11, true}, {12, false}, {13, true}}},
      {2, {{21, true}, {22, false}}},
      {3, {}},
      {4, {{41, true}}},
  };
  const std::vector<std::vector<int>> chosen = {{13, 12, 13, 21}, {22, 99}, {41}};
  const TAttemptScore scored = ScoreAttempt(keys, chosen);
  ASSERT_EQ(scored.Questions.size(), 4u);
  EXPECT_EQ(scored.Questions[0].RightChosen, std::vector<int>{13});
  EXPECT_EQ(scored.Questions[0].WrongChosen, std::vector<int>{12});
  EXPECT_DOUBLE_EQ(scored.Questions[0].Credit, 1.0 / 3);
  EXPECT_TRUE(scored.Questions[1].RightChosen.empty());
  EXPECT_EQ(scored.Questions[1].WrongChosen, std::vector<int>{22});
  EXPECT_EQ(scored.Questions[1].Credit, 0);
  EXPECT_EQ(scored.Questions[2].Credit, 0);
  EXPECT_EQ(scored.Questions[3].Credit, 0);
  EXPECT_TRUE(scored.Questions[3].RightChosen.empty());
  EXPECT_EQ(scored.Score, 8);  // (1/3) / 4 = 8.33 %
  EXPECT_EQ(scored.Mark, 2);
}

TEST(TestModel, KeysFollowTheRowsAndTheAttemptEndsOnce) {
  TTestModel model;
  TLoadedQuestion question = QuestionOf(1, "rwr");
  question.Answers[2].IsTrue = 2;  // only is_true = 1 marks a correct answer
  model.AddQuestions({question, QuestionOf(2, "wr")});
  ASSERT_EQ(model.QuestionCount(), 2);
  EXPECT_EQ(model.Keys()[0].QuestionId, 1);
  EXPECT_TRUE(model.Keys()[0].Answers[0].Correct);
  EXPECT_FALSE(model.Keys()[0].Answers[2].Correct);
  EXPECT_EQ(model.Score({{101}, {202}}).Score, 100);
  EXPECT_FALSE(model.Finished());
  EXPECT_TRUE(model.Finish());
  EXPECT_FALSE(model.Finish());
  model.Clear();
  EXPECT_EQ(model.QuestionCount(), 0);
  EXPECT_FALSE(model.Finished());
}

// The keys the server gives after the finish go to the questions and answers they are of, in
// whatever order the reading lists them; the shown order stays.
TEST(TestModel, KeysGivenInAnotherOrderGoToTheirQuestionsAndAnswers) {
  TTestModel model;
  TLoadedQuestion first = QuestionOf(1, "ww"), second = QuestionOf(2, "ww");  // shown without their key
  model.AddQuestions({first, second});
  TLoadedQuestion keyedSecond = QuestionOf(2, "rw"), keyedFirst = QuestionOf(1, "wr");
  std::reverse(keyedFirst.Answers.begin(), keyedFirst.Answers.end());
  model.SetKeys(KeysOf({keyedSecond, keyedFirst}));
  ASSERT_EQ(model.QuestionCount(), 2);
  EXPECT_EQ(model.Keys()[0].QuestionId, 1);
  EXPECT_FALSE(model.Keys()[0].Answers[0].Correct);
  EXPECT_TRUE(model.Keys()[0].Answers[1].Correct);
  EXPECT_EQ(model.Keys()[1].QuestionId, 2);
  EXPECT_TRUE(model.Keys()[1].Answers[0].Correct);
  EXPECT_EQ(model.Score({{first.Answers[1].Id}, {second.Answers[0].Id}}).Score, 100);
}

}  // namespace
