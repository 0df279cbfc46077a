// TVeskQuestion: one question of a test on screen: the caption "Вопрос #N", the question's text
// block with its pictures, and its answers (TVeskAnswer children, in the order added). It also
// holds which answers are correct (the key a question added by hand gives the test's model) and
// whether several may be chosen; the verdict is the model's (testing/scoring.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rgn/core/label.h"
#include "views/answer.h"

class TVeskQuestion : public TRgnContainer {
 public:
  // Caption at left 8 (font 14 bold, auto height), text block below it (font 12 italic, auto
  // height), both width - 16 wide.
  TVeskQuestion(int width, int height);

  TRgnLabel* CaptionLabel = nullptr;
  TRgnTextBlock* TextBlock = nullptr;
  int Id = 0;               // test_quests.id
  bool Multiple = false;    // several answers are correct: they toggle independently
  int GroupNum = 0;         // test_quests.gr_num; set by the import, 0 after loading
  std::vector<std::int32_t> CorrectIds;  // ids of the correct answers, in answer order

  const std::string& Caption() const { return CaptionLabel->Text(); }
  void SetCaption(const std::string& text);  // and repaints the question

  int AnswerCount() const;
  TVeskAnswer& Answers(int index) const;  // 0-based, in child order
  // The checked answers in answer order; the caller owns the list (not the answers).
  std::vector<TVeskAnswer*> CheckedAnswers() const;
  // Adds the answer below everything the question holds so far and gives it the answer handler.
  TVeskAnswer& AddAnswer(std::unique_ptr<TVeskAnswer> answer);

  // The number of correct ids, read and set as a 16-bit count (setting keeps the first ids and
  // pads with 0).
  std::uint16_t CorrectCount() const { return std::uint16_t(CorrectIds.size()); }
  void SetCorrectCount(std::uint16_t n) { CorrectIds.resize(n, 0); }
  void SetGroupNum(int n) { GroupNum = n; }

  // The review of a finished attempt: "Балл за вопрос: 0,50" under the answers (made on the
  // first call, its text replaced on the next); the question grows to hold it.
  void ShowCredit(double credit);
  TRgnLabel* CreditLabel = nullptr;  // null until ShowCredit

  // Caption and text block follow the width; the text block stays under the caption.
  void Resize() override;

 private:
  // A single-choice question keeps at most one answer checked.
  void AnswerChanged(TVeskAnswer& answer);
  // The TVeskAnswer children in child order.
  std::vector<TVeskAnswer*> AnswerList() const;
};
