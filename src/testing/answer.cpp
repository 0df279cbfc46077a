/*
 * A test's answer row: a 22×22 check box vertically centred at the left and a self-sizing 12-point
 * text block beside it. A change of the box is passed on as the row's own OnChange.
 */
#include "testing/answer.h"


TVeskAnswer::TVeskAnswer(int width, int height) : TRgnContainer(width, height) {
  font_.Size = 12;
  CheckBox = &Add<TRgnCheckBox>(22, 22);
  CheckBox->SetTop((height - 22) / 2);
  CheckBox->OnChange = [this](TRgnObject*) {
    if (OnChange) OnChange(this);
  };
  TextBlock = &Add<TRgnTextBlock>(width - 32, height);
  TextBlock->SetLeft(32);
  TextBlock->FontRef().Size = 12;
  TextBlock->FontRef().Color = TWinColor(0);
  TextBlock->SetAutoHeight(true);
}

void TVeskAnswer::SetChecked(bool value) {
  CheckBox->SetChecked(value);
}

void TVeskAnswer::Layout() {
  // Nothing to place until both children exist.
  if (!CheckBox || !TextBlock) return;
  CheckBox->SetTop((Height() - CheckBox->Height()) / 2);
  TextBlock->SetPos(CheckBox->Right() + 8, (Height() - TextBlock->Height()) / 2);
}

void TVeskAnswer::Resize() {
  Layout();
  TRgnContainer::Resize();
}
