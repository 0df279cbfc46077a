#include "views/question.h"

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
  added.OnChange = [this](TRgnObject* sender) { AnswerChanged(*static_cast<TVeskAnswer*>(sender)); };
  return added;
}

void TVeskQuestion::AnswerChanged(TVeskAnswer& answer) {
  if (!answer.Checked()) return;
  if (!Multiple)
    for (TVeskAnswer* other : AnswerList())
      if (other != &answer && other->Checked()) other->SetChecked(false);
}

void TVeskQuestion::Resize() {
  if (CaptionLabel && TextBlock) {
    CaptionLabel->SetWidth(Width() - 16);
    TextBlock->SetWidth(Width() - 16);
    TextBlock->SetTop(CaptionLabel->Bottom());
  }
  TRgnContainer::Resize();
}
