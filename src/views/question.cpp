/*
 * Builds a question from a bold caption, an italic text block under it, and answers added one by
 * one below the content. The answers are found by scanning the children for TVeskAnswer, so
 * AnswerList, AnswerCount and Answers rescan on each call and keep the children's order. AddAnswer
 * ties each answer's OnChange to AnswerChanged, which keeps single choice when Multiple is false.
 * ShowCredit creates the credit label once and grows the question to fit it.
 */
#include "views/question.h"

#include "testing/scoring.h"

TVeskQuestion::TVeskQuestion(int width, int height) : TRgnContainer(width, height) {
  CaptionLabel = &Add<TRgnLabel>(width - 16, 40);
  CaptionLabel->SetLeft(8);
  CaptionLabel->SetFontSize(14);
  CaptionLabel->SetFontBold(true);
  CaptionLabel->SetFontColor(TWinColor(0));
  CaptionLabel->SetAutoHeight(true);
  CaptionLabel->SetText("Вопрос #XX");
  TextBlock = &Add<TRgnTextBlock>(width - 16, 40);
  TextBlock->SetPos(8, CaptionLabel->Bottom());
  TextBlock->SetFontSize(12);
  TextBlock->SetFontItalic(true);
  TextBlock->SetFontColor(TWinColor(0));
  TextBlock->SetAutoHeight(true);
}

void TVeskQuestion::SetCaption(const std::string& text) {
  CaptionLabel->SetText(text);
}

std::vector<TVeskAnswer*> TVeskQuestion::AnswerList() const {
  std::vector<TVeskAnswer*> answers;
  for (const auto& child : Items())
    if (auto* answer = dynamic_cast<TVeskAnswer*>(child.get())) answers.push_back(answer);
  return answers;
}

int TVeskQuestion::AnswerCount() const { return int(AnswerList().size()); }

// at() throws std::out_of_range for an index outside 0 to AnswerCount() - 1.
TVeskAnswer& TVeskQuestion::Answers(int index) const { return *AnswerList().at(std::size_t(index)); }

std::vector<TVeskAnswer*> TVeskQuestion::CheckedAnswers() const {
  std::vector<TVeskAnswer*> checked;
  for (TVeskAnswer* answer : AnswerList())
    if (answer->Checked()) checked.push_back(answer);
  return checked;
}

TVeskAnswer& TVeskQuestion::AddAnswer(std::unique_ptr<TVeskAnswer> answer) {
  TVeskAnswer& added = *answer;
  AddChild(std::move(answer));
  added.SetTop(ContentSize().Y);
  // Any OnChange the answer already had is replaced here.
  added.OnChange = [this](TRgnObject* sender) { AnswerChanged(*static_cast<TVeskAnswer*>(sender)); };
  return added;
}

void TVeskQuestion::AnswerChanged(TVeskAnswer& answer) {
  // Unchecking the others fires their OnChange, which stops on this line, so the clearing does not
  // recurse. Example: B is checked and C gets checked, so B is unchecked.
  if (!answer.Checked()) return;
  if (!Multiple)
    for (TVeskAnswer* other : AnswerList())
      if (other != &answer && other->Checked()) other->SetChecked(false);
}

void TVeskQuestion::ShowCredit(double credit) {
  if (!CreditLabel) {
    const int count = AnswerCount();
    // The label goes under the last answer, or under the text when there are no answers.
    const int top = count > 0 ? Answers(count - 1).Bottom() : TextBlock->Bottom();
    CreditLabel = &Add<TRgnLabel>(Width() - 16, 24);
    CreditLabel->Name = "credit";  // the end-to-end tests read the review from it
    CreditLabel->SetPos(8, top);
    CreditLabel->SetFontSize(12);
    CreditLabel->SetFontBold(true);
    CreditLabel->SetFontColor(TWinColor(0));
    CreditLabel->SetAutoHeight(true);
  }
  CreditLabel->SetText("Балл за вопрос: " + CreditText(credit));
  // A later call reuses the label and sets the height again from its bottom.
  SetHeight(CreditLabel->Bottom() + 8);
}

void TVeskQuestion::Resize() {
  if (CaptionLabel && TextBlock) {
    CaptionLabel->SetWidth(Width() - 16);
    TextBlock->SetWidth(Width() - 16);
    TextBlock->SetTop(CaptionLabel->Bottom());
  }
  if (CreditLabel) CreditLabel->SetWidth(Width() - 16);
  TRgnContainer::Resize();
}
