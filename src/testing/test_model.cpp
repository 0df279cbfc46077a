/*
 * Keeps the answer key of a shown test, one entry per question with each answer's id and whether
 * it is right, and the header of the test or attempt it came from. Load and LoadAttempt fetch from
 * the database and give nullopt when there is no row or a DbError occurs. They reset the model
 * only after a successful fetch and hand the fetched rows to the caller to show. Keys are then
 * added or replaced through AddQuestions, AddQuestion and SetKeys, and Finish returns true only on
 * its first call after Clear.
 */
#include "testing/test_model.h"

#include <algorithm>

#include <string>
#include <utility>

#include "platform/db/db_error.h"
#include "platform/text/debug_log.h"

TQuestionKey KeyOf(const TLoadedQuestion& question) {
  TQuestionKey key{question.Id, {}};
  key.Answers.reserve(question.Answers.size());
  // An answer counts as right only when IsTrue is exactly 1.
  for (const TLoadedAnswer& answer : question.Answers) key.Answers.push_back({answer.Id, answer.IsTrue == 1});
  return key;
}

std::vector<TQuestionKey> KeysOf(const std::vector<TLoadedQuestion>& questions) {
  std::vector<TQuestionKey> keys;
  keys.reserve(questions.size());
  for (const TLoadedQuestion& question : questions) keys.push_back(KeyOf(question));
  return keys;
}

std::optional<TLoadedTest> TTestModel::Load(Connection& connection, int testId, int tryNum, int accountId) {
  TLoadedTest test;
  try {
    if (!FetchTest(connection, testId, tryNum, accountId, test)) return std::nullopt;
  } catch (const DbError& error) {
    DebugLog(std::string("test: loading stopped: ") + error.what());
    return std::nullopt;
  }
  Clear();
  TestId = testId;
  Header = test.Header;
  return test;
}

// TestId comes from the fetched header, not from testToId.
std::optional<TLoadedTest> TTestModel::LoadAttempt(Connection& connection, int testToId, int tryNum) {
  TLoadedTest test;
  try {
    if (!TTestsStore(connection).FetchAttempt(testToId, tryNum, test)) return std::nullopt;
  } catch (const DbError& error) {
    DebugLog(std::string("test: loading stopped: ") + error.what());
    return std::nullopt;
  }
  return TakeAttempt(std::move(test));
}

TLoadedTest TTestModel::TakeAttempt(TLoadedTest test) {
  Clear();
  TestId = test.Header.Id;
  Header = test.Header;
  return test;
}

void TTestModel::SetKeys(std::vector<TQuestionKey> keys) {
  // A later reading of the set may list its questions, and their answers, in another order than
  // the one shown (the server gives the rows in the order its plan reads them): each key goes to
  // the question and the answer it is of, by id. What the keys do not name keeps its key.
  if (keys_.empty()) {
    // With no keys held yet, the given keys and their order are taken whole.
    keys_ = std::move(keys);
    return;
  }
  std::vector<TQuestionKey> placed;
  placed.reserve(keys_.size());
  // The order shown wins: held q7, q3 and given q3, q7, q9 yield q7, q3 with the given answers,
  // and q9 is dropped.
  for (const TQuestionKey& shown : keys_) {
    const auto given = std::find_if(keys.begin(), keys.end(),
                                    [&](const TQuestionKey& key) { return key.QuestionId == shown.QuestionId; });
    TQuestionKey& key = placed.emplace_back(shown);
    if (given == keys.end()) continue;
    for (TAnswerKey& answer : key.Answers) {
      const auto match = std::find_if(given->Answers.begin(), given->Answers.end(),
                                      [&](const TAnswerKey& a) { return a.Id == answer.Id; });
      if (match != given->Answers.end()) answer = *match;
    }
  }
  keys_ = std::move(placed);
}

void TTestModel::Clear() {
  keys_.clear();
  finished_ = false;
}

void TTestModel::AddQuestions(const std::vector<TLoadedQuestion>& questions) {
  // Appends after any keys already held; only Clear empties them.
  keys_.reserve(keys_.size() + questions.size());
  for (const TLoadedQuestion& question : questions) keys_.push_back(KeyOf(question));
}

void TTestModel::AddQuestion(TQuestionKey key) { keys_.push_back(std::move(key)); }

bool TTestModel::Finish() {
  if (finished_) return false;
  finished_ = true;
  return true;
}
