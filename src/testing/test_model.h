// TTestModel: a test in memory, apart from any window: which test it is, its header, the key of
// every question in the order shown and whether the attempt was finished. The test view
// (views/test.h) shows it and asks it for the verdict; it never scores by itself.
#pragma once

#include <optional>
#include <vector>

#include "testing/scoring.h"
#include "testing/test_data.h"

class Connection;

// The keys of loaded questions: an answer is correct when its is_true is 1.
TQuestionKey KeyOf(const TLoadedQuestion& question);
std::vector<TQuestionKey> KeysOf(const std::vector<TLoadedQuestion>& questions);

class TTestModel {
 public:
  int TestId = 0;
  TLoadedTestHeader Header;

  // Reads the test `testId`: every question when the load is no attempt (IsAttempt), otherwise
  // the stored set of that student's attempt (staff's view of it). The model takes the header
  // and the test's id and forgets its questions; the rows are returned for the view to build and
  // are added with AddQuestions. Nothing, with the model as it was, when the test's row is
  // missing or a database error stops the read.
  std::optional<TLoadedTest> Load(Connection& connection, int testId, int tryNum, int accountId);

  // Reads the session's student's attempt `tryNum` at the test of plan row `testToId` as the
  // server gives it: the questions without their key until the server finished the attempt.
  // Nothing, with the model as it was, when the read fails.
  std::optional<TLoadedTest> LoadAttempt(Connection& connection, int testToId, int tryNum);
  // The same for an attempt read already (the start gives its attempt in the same call).
  TLoadedTest TakeAttempt(TLoadedTest test);
  // The questions' keys as the server gave them once it finished the attempt, in the order shown.
  void SetKeys(std::vector<TQuestionKey> keys);
  void Clear();  // no questions, not finished
  void AddQuestions(const std::vector<TLoadedQuestion>& questions);
  void AddQuestion(TQuestionKey key);
  int QuestionCount() const { return int(keys_.size()); }
  const std::vector<TQuestionKey>& Keys() const { return keys_; }

  // The verdict on the answers chosen, question by question in the order added.
  TAttemptScore Score(const std::vector<std::vector<int>>& chosen) const { return ScoreAttempt(keys_, chosen); }
  // Ends the attempt once: false when it was finished already (the time-out and the finish
  // button may both arrive).
  bool Finish();
  bool Finished() const { return finished_; }

 private:
  std::vector<TQuestionKey> keys_;
  bool finished_ = false;
};
