// Item analysis of a test from its stored attempts (testing/stored_attempts.h), computed in
// memory without the database:
//  - facility of a question: the mean of its credit over the attempts whose set holds it, in %;
//  - discrimination: Pearson's correlation between the question's credit and the attempt's rest
//    score (the mean credit of the attempt's other slots) over those attempts; none below
//    kMinAttempts such attempts or when either side does not vary;
//  - for every answer, the share of those attempts that chose it; a correct answer chosen less
//    often than some wrong answer of the question is flagged;
//  - reliability: Cronbach's alpha over the question groups (a set holds one question of each
//    group), items = the groups' credits, over the attempts whose set holds every group, with
//    sample variances (n - 1); none below kMinAttempts such attempts, with fewer than two
//    groups, or when the total does not vary.
// A question drawn twice into one set counts once for that attempt, with the mean credit of
// its slots. Questions come out sorted by group, then id.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "testing/stored_attempts.h"

constexpr int kMinAttempts = 5;
// Flag limits: facility in %, discrimination as a correlation.
constexpr double kLowFacility = 20, kHighFacility = 95, kLowDiscrimination = 0.2;

struct TItemAnswerStats {
  int Id = 0;
  std::string Text;
  bool IsTrue = false;
  double Share = 0;          // 0..1 of the question's attempts that chose it
  bool ChosenTooRarely = false;  // correct, and chosen less often than some wrong answer
};

struct TItemQuestionStats {
  int Id = 0;
  int Group = 0;
  std::string Text;
  int Attempts = 0;                       // attempts whose set holds it
  std::optional<double> Facility;         // %, none without attempts
  std::optional<double> Discrimination;
  std::vector<TItemAnswerStats> Answers;  // in key order
  bool LowFacility = false, HighFacility = false, LowDiscrimination = false, KeyDoubtful = false;
};

struct TItemAnalysis {
  int Attempts = 0;
  std::optional<double> MeanScore;    // of the attempts' scores (0..100)
  std::optional<double> ScoreSpread;  // their sample standard deviation; none below 2 attempts
  std::optional<double> Alpha;
  int AlphaAttempts = 0;  // attempts that hold every group
  int Groups = 0;
  std::vector<TItemQuestionStats> Questions;
};

TItemAnalysis AnalyseItems(const TTestAttempts& rows);

// Pearson's correlation of two equally long samples; none below kMinAttempts pairs or when
// either side does not vary.
std::optional<double> Pearson(const std::vector<double>& x, const std::vector<double>& y);
// Cronbach's alpha of a matrix of subjects x items; none below kMinAttempts subjects, fewer than
// two items, or a total that does not vary.
std::optional<double> CronbachAlpha(const std::vector<std::vector<double>>& subjectsByItems);
