// The stored attempts of one test as plain rows (the keys, the drawn sets, the answers chosen)
// and their scoring with the keys as they stand: what the item analysis and the regrade read.
// Nothing here touches the database; stored_attempts_store.h fills these rows.
//
// An attempt is a started attempt (a log row with try_num > 0): its questions are the set
// stored for that try, its answers the ones stored for the account, the test and the try. A
// question drawn twice into one set has two slots; the stored answers cannot tell the slots
// apart, so an answer stored k times counts as chosen in the first k slots of its question.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

struct TKeyQuestion {
  int Id = 0;
  int Group = 0;     // test_quests.gr_num
  std::string Text;  // as stored
};

struct TKeyAnswer {
  int Id = 0;
  int QuestionId = 0;
  bool IsTrue = false;  // tq_answers.is_true = 1
  std::string Text;
};

struct TStoredAttempt {
  int AccountId = 0;
  int TryNum = 0;
  int TestToId = 0;               // the test-in-discipline its answers were stored under; 0: no answer stored
  std::vector<int> QuestionIds;   // the set's slots
  std::vector<int> AnswerIds;     // the answers stored for it (an id may repeat, see above)
};

struct TTestAttempts {
  int TestId = 0;
  std::string TestName;
  std::string Discipline;  // the name of the test's discipline, empty when it has none
  std::vector<TKeyQuestion> Questions;
  std::vector<TKeyAnswer> Answers;
  std::vector<TStoredAttempt> Attempts;  // by account, then try
};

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
