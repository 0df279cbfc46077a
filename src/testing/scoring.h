// How an attempt is scored, once for every caller: the test run, the import of result files,
// the stored attempts (item analysis, regrade, attempt sheet). Each question weighs the same; a
// question earns right / (correct + wrong chosen); the score out of 100 is rounded to the nearest
// with halves to the even neighbour; the mark follows from the score.
#pragma once

#include <string>
#include <vector>

// One answer of a question's key.
struct TAnswerKey {
  int Id = 0;            // tq_answers.id
  bool Correct = false;  // tq_answers.is_true = 1
};

// The key of one question as the attempt held it (a question drawn twice has two keys). A key
// without answers (a question the test no longer has) earns nothing but still counts.
struct TQuestionKey {
  int QuestionId = 0;
  std::vector<TAnswerKey> Answers;  // in the order the question lists them
};

// What one question of the attempt earned.
struct TQuestionScore {
  double Credit = 0;            // 0..1
  std::vector<int> RightChosen;  // the chosen answers that are correct, in key order
  std::vector<int> WrongChosen;  // the chosen answers that are wrong, in key order
};

struct TAttemptScore {
  std::vector<TQuestionScore> Questions;  // one per key, in the keys' order
  int Score = 0;                          // 0..100; 0 for an attempt without questions
  int Mark = 2;                           // MarkFromScore(Score)
};

// Scores the answers `chosen[q]` of each question `keys[q]`. An id that is not an answer of its
// question is no choice; an answer named twice counts once. Questions past the end of `chosen`
// were not answered.
TAttemptScore ScoreAttempt(const std::vector<TQuestionKey>& keys, const std::vector<std::vector<int>>& chosen);

// The mark on the five-point scale: below 50 gives 2, 50..69 gives 3, 70..89 gives 4, else 5.
int MarkFromScore(int score);

// A question's credit: right / (correct + wrong), in floating point; 0 when nothing was chosen
// or the question has no correct answer.
double QuestionCredit(int right, int wrong, int correctCount);

// A question's credit as the reviews show it: two decimals with a decimal comma ("0,50").
std::string CreditText(double credit);

// The score out of 100 of `questions` questions earning `total` credit together, rounded to the
// nearest with halves to the even neighbour; 0 for no questions.
int ScoreFromCredits(double total, int questions);
