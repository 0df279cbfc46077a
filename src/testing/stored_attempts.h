// The scoring of stored attempts (their rows: data/stored_attempts_store.h) with a given set
// of keys: what the item analysis, the regrade and the attempt sheet compute. Nothing here
// touches the database.
#pragma once

#include <unordered_map>
#include <vector>

#include "data/stored_attempts_store.h"

// The keys looked up by id: each question's answers (in the order given) and its number of
// correct answers.
class TAnswerKeys {
 public:
  TAnswerKeys(const std::vector<TKeyQuestion>& questions, const std::vector<TKeyAnswer>& answers);
  // Null for a question the test does not have (a stale slot).
  const std::vector<const TKeyAnswer*>* AnswersOf(int questionId) const;
  int CorrectCount(int questionId) const;
  const TKeyQuestion* Question(int questionId) const;

 private:
  struct TEntry {
    const TKeyQuestion* Question = nullptr;
    std::vector<const TKeyAnswer*> Answers;
    int Correct = 0;
  };
  std::unordered_map<int, TEntry> byQuestion_;
};

// What one slot of an attempt earned.
struct TSlotResult {
  int QuestionId = 0;
  double Credit = 0;              // right / (correct + wrong), 0 when nothing was chosen
  std::vector<int> ChosenAnswers;  // the question's answers chosen in this slot, in key order
};

// Every slot of the attempt in the set's order, scored with `keys`.
std::vector<TSlotResult> ScoreSlots(const TAnswerKeys& keys, const TStoredAttempt& attempt);
// The attempt's score out of 100 from its slots (0 for an empty set).
int AttemptScore(const std::vector<TSlotResult>& slots);
