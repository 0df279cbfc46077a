#include "testing/stored_attempts.h"

#include <algorithm>

#include "testing/attempt_result.h"

TAnswerKeys::TAnswerKeys(const std::vector<TKeyQuestion>& questions, const std::vector<TKeyAnswer>& answers) {
  byQuestion_.reserve(questions.size());
  for (const TKeyQuestion& question : questions) byQuestion_[question.Id].Question = &question;
  for (const TKeyAnswer& answer : answers) {
    auto found = byQuestion_.find(answer.QuestionId);
    if (found == byQuestion_.end()) continue;
    found->second.Answers.push_back(&answer);
    found->second.Correct += answer.IsTrue ? 1 : 0;
  }
}

const std::vector<const TKeyAnswer*>* TAnswerKeys::AnswersOf(int questionId) const {
  const auto found = byQuestion_.find(questionId);
  return found == byQuestion_.end() ? nullptr : &found->second.Answers;
}

int TAnswerKeys::CorrectCount(int questionId) const {
  const auto found = byQuestion_.find(questionId);
  return found == byQuestion_.end() ? 0 : found->second.Correct;
}

const TKeyQuestion* TAnswerKeys::Question(int questionId) const {
  const auto found = byQuestion_.find(questionId);
  return found == byQuestion_.end() ? nullptr : found->second.Question;
}

std::vector<TSlotResult> ScoreSlots(const TAnswerKeys& keys, const TStoredAttempt& attempt) {
  // How often each answer was stored, and how many earlier slots each question had.
  std::vector<int> chosen = attempt.AnswerIds;
  std::sort(chosen.begin(), chosen.end());
  auto timesChosen = [&chosen](int answerId) {
    const auto range = std::equal_range(chosen.begin(), chosen.end(), answerId);
    return int(range.second - range.first);
  };
  std::vector<TSlotResult> slots;
  slots.reserve(attempt.QuestionIds.size());
  for (std::size_t s = 0; s < attempt.QuestionIds.size(); ++s) {
    TSlotResult& slot = slots.emplace_back();
    slot.QuestionId = attempt.QuestionIds[s];
    const int earlierSlots = int(std::count(attempt.QuestionIds.begin(), attempt.QuestionIds.begin() + long(s),
                                            slot.QuestionId));
    const std::vector<const TKeyAnswer*>* answers = keys.AnswersOf(slot.QuestionId);
    if (!answers) continue;
    int right = 0, wrong = 0;
    for (const TKeyAnswer* answer : *answers) {
      if (timesChosen(answer->Id) <= earlierSlots) continue;
      slot.ChosenAnswers.push_back(answer->Id);
      (answer->IsTrue ? right : wrong) += 1;
    }
    slot.Credit = QuestionCredit(right, wrong, keys.CorrectCount(slot.QuestionId));
  }
  return slots;
}

int AttemptScore(const std::vector<TSlotResult>& slots) {
  double total = 0;
  for (const TSlotResult& slot : slots) total += slot.Credit;
  return ScoreFromCredits(total, int(slots.size()));
}
