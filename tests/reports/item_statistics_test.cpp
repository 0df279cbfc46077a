// Item analysis against known values (a perfect item, a reversed item, an item nobody answers,
// too few attempts, alpha of a known matrix) and against a plain two-pass model on seeded
// random attempts; the slot scoring of repeated questions.
#include "reports/item_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "reports/item_report.h"

namespace {

// A test of single-choice questions: question q (1-based) is in group q, has the answers
// 10q + 1 (correct) and 10q + 2, 10q + 3 (wrong).
TTestAttempts SingleChoiceTest(int questions) {
  TTestAttempts rows;
  for (int q = 1; q <= questions; ++q) {
    rows.Questions.push_back({q, q, "Вопрос " + std::to_string(q)});
    for (int a = 1; a <= 3; ++a) rows.Answers.push_back({10 * q + a, q, a == 1, "Ответ"});
  }
  return rows;
}

// An attempt holding every question of `rows` once; `choice[q]` is 1 (correct), 2 or 3 (wrong)
// or 0 (nothing chosen).
void AddAttempt(TTestAttempts& rows, const std::vector<int>& choice) {
  TStoredAttempt& attempt = rows.Attempts.emplace_back();
  attempt.AccountId = int(rows.Attempts.size());
  attempt.TryNum = 1;
  for (std::size_t q = 0; q < choice.size(); ++q) {
    attempt.QuestionIds.push_back(int(q) + 1);
    if (choice[q] != 0) attempt.AnswerIds.push_back(10 * (int(q) + 1) + choice[q]);
  }
}

const TItemQuestionStats& Question(const TItemAnalysis& analysis, int id) {
  for (const TItemQuestionStats& q : analysis.Questions)
    if (q.Id == id) return q;
  throw std::runtime_error("no question " + std::to_string(id));
}

TEST(ItemStatistics, KnownCases) {
  // Questions 1, 5 and 6 are right in the strong half of the attempts and wrong in the other;
  // question 2 the other way round; question 3 is never answered, question 4 always right.
  TTestAttempts rows = SingleChoiceTest(6);
  const std::vector<int> strong = {1, 2, 0, 1, 1, 1}, weak = {2, 1, 0, 1, 2, 2};
  const std::vector<std::vector<int>> choices = {strong, strong, strong, weak, weak, weak};
  for (const auto& choice : choices) AddAttempt(rows, choice);
  const TItemAnalysis analysis = AnalyseItems(rows);
  EXPECT_EQ(analysis.Attempts, 6);

  const TItemQuestionStats& perfect = Question(analysis, 1);
  EXPECT_DOUBLE_EQ(*perfect.Facility, 50);
  ASSERT_TRUE(perfect.Discrimination);
  EXPECT_NEAR(*perfect.Discrimination, 1, 1e-12);
  EXPECT_FALSE(perfect.LowDiscrimination || perfect.LowFacility || perfect.KeyDoubtful);

  const TItemQuestionStats& reversed = Question(analysis, 2);
  ASSERT_TRUE(reversed.Discrimination);
  EXPECT_NEAR(*reversed.Discrimination, -1, 1e-12);
  EXPECT_TRUE(reversed.LowDiscrimination);
  // Its correct answer (chosen by half) ties the most chosen wrong one: not flagged.
  EXPECT_FALSE(reversed.KeyDoubtful);

  const TItemQuestionStats& unanswered = Question(analysis, 3);
  EXPECT_DOUBLE_EQ(*unanswered.Facility, 0);
  EXPECT_FALSE(unanswered.Discrimination);  // its credit does not vary
  EXPECT_TRUE(unanswered.LowFacility);
  for (const TItemAnswerStats& answer : unanswered.Answers) EXPECT_EQ(answer.Share, 0);

  const TItemQuestionStats& easy = Question(analysis, 4);
  EXPECT_DOUBLE_EQ(*easy.Facility, 100);
  EXPECT_TRUE(easy.HighFacility);
  EXPECT_FALSE(easy.Discrimination);

  // Question 5: the wrong answer 2 is chosen by half, the correct one by half: shares in key order.
  const TItemQuestionStats& fifth = Question(analysis, 5);
  ASSERT_EQ(fifth.Answers.size(), 3u);
  EXPECT_DOUBLE_EQ(fifth.Answers[0].Share, 0.5);
  EXPECT_DOUBLE_EQ(fifth.Answers[1].Share, 0.5);
  EXPECT_DOUBLE_EQ(fifth.Answers[2].Share, 0);
}

TEST(ItemStatistics, CorrectAnswerChosenLessThanAWrongOneIsFlagged) {
  TTestAttempts rows = SingleChoiceTest(2);
  for (int choice : {2, 2, 2, 1, 3, 1, 2}) AddAttempt(rows, {choice, 1});
  const TItemAnalysis analysis = AnalyseItems(rows);
  const TItemQuestionStats& question = Question(analysis, 1);
  EXPECT_TRUE(question.KeyDoubtful);
  EXPECT_TRUE(question.Answers[0].ChosenTooRarely);
  EXPECT_FALSE(question.Answers[1].ChosenTooRarely);
  EXPECT_NEAR(question.Answers[1].Share, 4.0 / 7, 1e-12);
}

TEST(ItemStatistics, FewerThanFiveAttemptsGiveNoDiscriminationAndNoAlpha) {
  TTestAttempts rows = SingleChoiceTest(3);
  for (const auto& choice : std::vector<std::vector<int>>{{1, 1, 1}, {1, 2, 2}, {2, 2, 1}, {1, 1, 2}})
    AddAttempt(rows, choice);
  const TItemAnalysis analysis = AnalyseItems(rows);
  EXPECT_FALSE(analysis.Alpha);
  for (const TItemQuestionStats& question : analysis.Questions) {
    EXPECT_TRUE(question.Facility);
    EXPECT_FALSE(question.Discrimination) << question.Id;
  }
  EXPECT_FALSE(Pearson({0, 1, 0, 1}, {0, 1, 0, 1}));
  EXPECT_NEAR(*Pearson({0, 1, 0, 1, 1}, {0, 1, 0, 1, 1}), 1, 1e-12);
}

TEST(ItemStatistics, AlphaOfAKnownMatrix) {
  // Item variances 0.2, 0.3, 0.3, total variance 1.7: alpha = 3/2 (1 - 0.8/1.7) = 27/34.
  const std::vector<std::vector<double>> matrix = {{1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}};
  EXPECT_NEAR(*CronbachAlpha(matrix), 27.0 / 34, 1e-12);
  // The same answers as attempts of a three-group test.
  TTestAttempts rows = SingleChoiceTest(3);
  for (const auto& row : matrix) AddAttempt(rows, {row[0] ? 1 : 2, row[1] ? 1 : 2, row[2] ? 1 : 3});
  const TItemAnalysis analysis = AnalyseItems(rows);
  EXPECT_NEAR(*analysis.Alpha, 27.0 / 34, 1e-12);
  EXPECT_EQ(analysis.AlphaAttempts, 5);
  EXPECT_NEAR(*analysis.MeanScore, (100 + 67 + 33 + 0 + 100) / 5.0, 1e-12);
  // A total that does not vary, and a single item, give none.
  EXPECT_FALSE(CronbachAlpha({{1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 0}}));
  EXPECT_FALSE(CronbachAlpha({{1}, {0}, {1}, {0}, {1}}));
}

TEST(ItemStatistics, RepeatedQuestionSlotsShareTheStoredAnswersInOrder) {
  // Question 1 drawn twice: its correct answer stored once counts in the first slot only.
  TTestAttempts rows = SingleChoiceTest(2);
  TStoredAttempt attempt;
  attempt.QuestionIds = {1, 2, 1};
  attempt.AnswerIds = {11, 21};
  const TScoredAttempt scored = ScoreStoredAttempt(TAnswerKeys(rows.Questions, rows.Answers), attempt);
  const std::vector<TSlotResult>& slots = scored.Slots;
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0].Credit, 1);
  EXPECT_EQ(slots[1].Credit, 1);
  EXPECT_EQ(slots[2].Credit, 0);
  EXPECT_EQ(scored.Score, 67);
  EXPECT_EQ(scored.Mark, 3);
  attempt.AnswerIds = {11, 11, 21};
  EXPECT_EQ(ScoreStoredAttempt(TAnswerKeys(rows.Questions, rows.Answers), attempt).Score, 100);
}

// --- The model: every figure from a matrix of credits with two-pass formulas ---------------

struct TModel {
  std::vector<double> Facility, Discrimination;  // NaN for none
  double Alpha = NAN;
};

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s / double(v.size());
}
double SampleVariance(const std::vector<double>& v) {
  const double m = Mean(v);
  double s = 0;
  for (double x : v) s += (x - m) * (x - m);
  return s / double(v.size() - 1);
}

// credit[a][q] of attempt a; every attempt holds every question, one question per group.
TModel Model(const std::vector<std::vector<double>>& credit) {
  TModel model;
  const std::size_t n = credit.size(), k = credit.front().size();
  for (std::size_t q = 0; q < k; ++q) {
    std::vector<double> x, rest;
    for (const auto& row : credit) {
      x.push_back(row[q]);
      double others = 0;
      for (std::size_t j = 0; j < k; ++j)
        if (j != q) others += row[j];
      rest.push_back(others / double(k - 1));
    }
    model.Facility.push_back(Mean(x) * 100);
    const double mx = Mean(x), my = Mean(rest);
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
      sxy += (x[i] - mx) * (rest[i] - my);
      sxx += (x[i] - mx) * (x[i] - mx);
      syy += (rest[i] - my) * (rest[i] - my);
    }
    model.Discrimination.push_back(n < 5 || sxx < 1e-12 || syy < 1e-12 ? NAN : sxy / std::sqrt(sxx * syy));
  }
  std::vector<double> totals;
  double itemVariances = 0;
  for (std::size_t q = 0; q < k; ++q) {
    std::vector<double> column;
    for (const auto& row : credit) column.push_back(row[q]);
    itemVariances += SampleVariance(column);
  }
  for (const auto& row : credit) totals.push_back(Mean(row) * double(k));
  if (n >= 5 && SampleVariance(totals) > 1e-12)
    model.Alpha = double(k) / double(k - 1) * (1 - itemVariances / SampleVariance(totals));
  return model;
}

TEST(ItemStatistics, AgreesWithATwoPassModelOnRandomAttempts) {
  // Multiple-choice questions: question q has answers 10q+1, 10q+2 (correct) and 10q+3, 10q+4.
  std::mt19937 random(33);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const int questions = 2 + int(random() % 6), attempts = 3 + int(random() % 40);
    TTestAttempts rows;
    for (int q = 1; q <= questions; ++q) {
      rows.Questions.push_back({q, 100 - q, "Вопрос"});
      for (int a = 1; a <= 4; ++a) rows.Answers.push_back({10 * q + a, q, a <= 2, "Ответ"});
    }
    std::vector<std::vector<double>> credit;
    for (int i = 0; i < attempts; ++i) {
      TStoredAttempt& attempt = rows.Attempts.emplace_back();
      std::vector<double>& row = credit.emplace_back();
      const double skill = double(random() % 100) / 100;
      for (int q = 1; q <= questions; ++q) {
        attempt.QuestionIds.push_back(q);
        int right = 0, wrong = 0;
        for (int a = 1; a <= 4; ++a) {
          const bool choose = double(random() % 100) / 100 < (a <= 2 ? skill : 1 - skill) * 0.7;
          if (!choose) continue;
          attempt.AnswerIds.push_back(10 * q + a);
          (a <= 2 ? right : wrong) += 1;
        }
        row.push_back(right + wrong == 0 ? 0 : double(right) / (2 + wrong));
      }
    }
    const TItemAnalysis analysis = AnalyseItems(rows);
    const TModel model = Model(credit);
    for (int q = 1; q <= questions; ++q) {
      const TItemQuestionStats& stats = Question(analysis, q);
      EXPECT_NEAR(*stats.Facility, model.Facility[q - 1], 1e-9);
      if (std::isnan(model.Discrimination[q - 1]))
        EXPECT_FALSE(stats.Discrimination);
      else
        EXPECT_NEAR(stats.Discrimination.value_or(99), model.Discrimination[q - 1], 1e-9);
    }
    if (std::isnan(model.Alpha))
      EXPECT_FALSE(analysis.Alpha);
    else
      EXPECT_NEAR(analysis.Alpha.value_or(99), model.Alpha, 1e-9);
    // Sorted by group (the groups run against the ids here), then id.
    EXPECT_EQ(analysis.Questions.front().Id, questions);
  }
}

}  // namespace

namespace {

TEST(ItemReportText, TextIsCutByCharactersInEitherEncoding) {
  const std::string cp1251(105, '\xC0');  // "А" x 105 in CP1251
  std::string utf8;
  for (int i = 0; i < 105; ++i) utf8 += "\xD0\x90";  // "А" x 105 in UTF-8
  struct TCase {
    const char* Id;
    std::string Text, Expected;
  } cases[] = {
      {"cp1251", cp1251, std::string(100, '\xC0') + "..."},
      {"utf8", utf8, utf8.substr(0, 200) + "..."},
      {"short", "Ёлка\r\nпалка", "Ёлка  палка"},
      {"exact", std::string(100, 'x'), std::string(100, 'x')},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(CutText(c.Text, 100), c.Expected);
  }
}

}  // namespace
