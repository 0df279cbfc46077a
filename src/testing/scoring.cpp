/*
 * Implements the scoring rules declared in scoring.h. ScoreAttempt walks each question's key to
 * sort the chosen ids into right and wrong, and QuestionCredit turns those counts into a credit.
 * The credits are summed, and the total goes through ScoreFromCredits and then MarkFromScore.
 */
#include "testing/scoring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double QuestionCredit(int right, int wrong, int correctCount) {
  // The second test only guards the division. For example, with 2 correct answers, 1 right and 1
  // wrong chosen, the credit is 1 / (2 + 1) = 0.33.
  if (right + wrong == 0 || correctCount + wrong == 0) return 0;
  return double(right) / double(correctCount + wrong);
}

int ScoreFromCredits(double total, int questions) {
  if (questions <= 0) return 0;
  // Halves go to the even neighbour (62.5 gives 62, 87.5 gives 88). A score is out of 100
  // whatever the credits add up to.
  return std::clamp(int(std::nearbyint(total / questions * 100)), 0, 100);
}

TAttemptScore ScoreAttempt(const std::vector<TQuestionKey>& keys, const std::vector<std::vector<int>>& chosen) {
  static const std::vector<int> kNone;
  TAttemptScore result;
  result.Questions.reserve(keys.size());
  double total = 0;
  for (std::size_t q = 0; q < keys.size(); ++q) {
    // A question past the end of `chosen` is scored against an empty list, so it earns 0 but still
    // counts in the divisor.
    const std::vector<int>& ids = q < chosen.size() ? chosen[q] : kNone;
    TQuestionScore& question = result.Questions.emplace_back();
    int correct = 0;
    for (const TAnswerKey& answer : keys[q].Answers) {
      correct += answer.Correct ? 1 : 0;
      // Walking the key rather than the chosen ids ignores any id outside the question and counts
      // a repeated id once.
      if (std::find(ids.begin(), ids.end(), answer.Id) == ids.end()) continue;
      (answer.Correct ? question.RightChosen : question.WrongChosen).push_back(answer.Id);
    }
    question.Credit =
        QuestionCredit(int(question.RightChosen.size()), int(question.WrongChosen.size()), correct);
    total += question.Credit;
  }
  result.Score = ScoreFromCredits(total, int(keys.size()));
  result.Mark = MarkFromScore(result.Score);
  return result;
}

std::string CreditText(double credit) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", credit);
  std::string result = text;
  for (char& c : result)
    if (c == '.') c = ',';
  return result;
}

int MarkFromScore(int score) {
  if (score < 50) return 2;
  if (score < 70) return 3;
  if (score < 90) return 4;
  return 5;
}
