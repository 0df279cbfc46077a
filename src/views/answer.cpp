/*
 * Builds one answer row from a check box and a text block. The box's changes are passed on as the
 * answer's own OnChange, and a left click on the text becomes either a picture click or a toggle
 * of the box. Layout re-centres both children on every resize, and a focus ring is painted over
 * the children while the box has the focus.
 */
#include "views/answer.h"

#include "platform/graphics/canvas.h"

TVeskAnswer::TVeskAnswer(int width, int height) : TRgnContainer(width, height) {
  font_.Size = 12;
  CheckBox = &Add<TRgnCheckBox>(22, 22);
  CheckBox->SetTop((height - 22) / 2);
  CheckBox->OnChange = [this](TRgnObject*) {
    if (OnChange) OnChange(this);
  };
  TextBlock = &Add<TRgnTextBlock>(width - 32, height);
  TextBlock->SetLeft(32);
  TextBlock->SetFontSize(12);
  TextBlock->SetFontColor(TWinColor(0));
  TextBlock->SetAutoHeight(true);
  TextBlock->OnMouseDown = [this](TRgnObject*, TMouseButton button, TShiftState shift, int x, int y) {
    // The second press of a double click ticks nothing: the double click on a test in the
    // cabinet opens the test under the pointer before that press arrives.
    if (button != TMouseButton::Left || (shift & ssDouble)) return;
    if (const TTextBlockPictureItem* picture = TextBlock->PictureAtPoint(x, y); picture && OnPictureClick) {
      OnPictureClick(*picture->Picture());
      return;
    }
    // SetFocus can run other handlers. The weak handle taken before it shows whether the answer
    // still exists afterwards, and the toggle is skipped if it does not.
    const auto life = Life();
    CheckBox->SetFocus();
    if (!life.expired() && !CheckBox->ReadOnly) SetChecked(!Checked());
  };
}

bool TVeskAnswer::DrawOverChildren(TBitmap& picture, const TRect& area) {
  if (!CheckBox || !CheckBox->IsFocused()) return false;
  TCanvas g(picture);
  g.SetClipRect(float(area.Left), float(area.Top), float(area.Width()), float(area.Height()));
  g.FillRoundRect(1, 1, Width() - 3, Height() - 3, 6, 6, 2.0f, kFocusRingColor, 0);
  return true;
}

void TVeskAnswer::SetChecked(bool value) {
  CheckBox->SetChecked(value);
}

void TVeskAnswer::Layout() {
  // Resize can arrive before both children exist; until then there is nothing to place.
  if (!CheckBox || !TextBlock) return;
  CheckBox->SetTop((Height() - CheckBox->Height()) / 2);
  // With a height of 48 the 22-pixel box gets top 13.
  TextBlock->SetPos(CheckBox->Right() + 8, (Height() - TextBlock->Height()) / 2);
}

void TVeskAnswer::Resize() {
  Layout();
  TRgnContainer::Resize();
}
