// The scoring of stored attempts (their rows: data/stored_attempts_store.h) with a given set
// of keys: what the item analysis, the regrade and the attempt sheet compute. Nothing here
// touches the database.
#pragma once

#include <unordered_map>
#include <vector>

#include "data/stored_attempts_store.h"
#include "testing/scoring.h"

// The keys looked up by id: each question's answers (in the order given).
class TAnswerKeys {
 public:
  TAnswerKeys(const std::vector<TKeyQuestion>& questions, const std::vector<TKeyAnswer>& answers);
  // Null for a question the test does not have (a stale slot).
  const std::vector<const TKeyAnswer*>* AnswersOf(int questionId) const;
  const TKeyQuestion* Question(int questionId) const;

 private:
  struct TEntry {
    const TKeyQuestion* Question = nullptr;
    std::vector<const TKeyAnswer*> Answers;
  };
  std::unordered_map<int, TEntry> byQuestion_;
};

// What one slot of an attempt earned.
struct TSlotResult {
  int QuestionId = 0;
  double Credit = 0;              // right / (correct + wrong), 0 when nothing was chosen
  std::vector<int> ChosenAnswers;  // the question's answers chosen in this slot, in key order
};

// A stored attempt scored: its slots in the set's order, its score and mark (ScoreAttempt).
struct TScoredAttempt {
  std::vector<TSlotResult> Slots;
  int Score = 0;  // 0..100, 0 for an empty set
  int Mark = 2;
};

// Every slot of the attempt in the set's order, scored with `keys`: an answer stored k times
// counts as chosen in the first k slots of its question.
TScoredAttempt ScoreStoredAttempt(const TAnswerKeys& keys, const TStoredAttempt& attempt);
