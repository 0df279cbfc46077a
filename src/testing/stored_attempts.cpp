/*
 * Indexes a test's keys by question id and scores one stored attempt slot by slot.
 * ScoreStoredAttempt rebuilds each slot's key and chosen answers from the attempt's flat lists of
 * question ids and answer ids. It then hands them to ScoreAttempt and copies the credits back per
 * slot.
 */
#include "testing/stored_attempts.h"

#include <algorithm>


TAnswerKeys::TAnswerKeys(const std::vector<TKeyQuestion>& questions, const std::vector<TKeyAnswer>& answers) {
  byQuestion_.reserve(questions.size());
  // Only pointers are kept, so the question and answer vectors must outlive this object and must
  // not be resized. A repeated question id keeps the last question given.
  for (const TKeyQuestion& question : questions) byQuestion_[question.Id].Question = &question;
  for (const TKeyAnswer& answer : answers) {
    auto found = byQuestion_.find(answer.QuestionId);
    // Answers of questions missing from the list are dropped.
    if (found == byQuestion_.end()) continue;
    found->second.Answers.push_back(&answer);
  }
}

const std::vector<const TKeyAnswer*>* TAnswerKeys::AnswersOf(int questionId) const {
  const auto found = byQuestion_.find(questionId);
  return found == byQuestion_.end() ? nullptr : &found->second.Answers;
}

const TKeyQuestion* TAnswerKeys::Question(int questionId) const {
  const auto found = byQuestion_.find(questionId);
  return found == byQuestion_.end() ? nullptr : found->second.Question;
}

TScoredAttempt ScoreStoredAttempt(const TAnswerKeys& keys, const TStoredAttempt& attempt) {
  // How often each answer was stored, and how many earlier slots each question had.
  std::vector<int> stored = attempt.AnswerIds;
  // Sorting lets equal_range count an answer's stored copies.
  std::sort(stored.begin(), stored.end());
  auto timesStored = [&stored](int answerId) {
    const auto range = std::equal_range(stored.begin(), stored.end(), answerId);
    return int(range.second - range.first);
  };
  std::vector<TQuestionKey> slotKeys;
  std::vector<std::vector<int>> chosen;
  slotKeys.reserve(attempt.QuestionIds.size());
  chosen.reserve(attempt.QuestionIds.size());
  for (std::size_t s = 0; s < attempt.QuestionIds.size(); ++s) {
    TQuestionKey& key = slotKeys.emplace_back();
    std::vector<int>& slotChosen = chosen.emplace_back();
    key.QuestionId = attempt.QuestionIds[s];
    const int earlierSlots = int(std::count(attempt.QuestionIds.begin(), attempt.QuestionIds.begin() + long(s),
                                            key.QuestionId));
    // A question the test no longer has (a stale slot) keeps an empty key: it earns nothing.
    const std::vector<const TKeyAnswer*>* answers = keys.AnswersOf(key.QuestionId);
    if (!answers) continue;
    for (const TKeyAnswer* answer : *answers) {
      key.Answers.push_back({answer->Id, answer->IsTrue});
      // Example: question 7 sits in slots 0 and 3 and answer 70 is stored twice, so 2 > 0 and 2 >
      // 1 make it chosen in both slots. Stored once, it is chosen only in slot 0, since 1 > 0
      // holds but 1 > 1 does not.
      if (timesStored(answer->Id) > earlierSlots) slotChosen.push_back(answer->Id);
    }
  }
  const TAttemptScore score = ScoreAttempt(slotKeys, chosen);
  TScoredAttempt result;
  result.Score = score.Score;
  result.Mark = score.Mark;
  result.Slots.reserve(slotKeys.size());
  for (std::size_t s = 0; s < slotKeys.size(); ++s)
    result.Slots.push_back({slotKeys[s].QuestionId, score.Questions[s].Credit, std::move(chosen[s])});
  return result;
}
