#include "rgn/widgets/toolbar.h"

#include <algorithm>
#include <cmath>

TRgnToolBar::TRgnToolBar(int width, int height) : TRgnContainer(width, height) {
  color_ = 0xFF404040;
}

int TRgnToolBar::AddButton(std::unique_ptr<TRgnObject> obj, bool relayout) {
  TRgnObject* button = obj.get();
  if (AddChild(std::move(obj)) < 0) return -1;
  return Adopted(button, relayout);
}

int TRgnToolBar::AddButton(TRgnObject* obj, bool relayout) {
  if (AddChild(obj) < 0) return -1;
  return Adopted(obj, relayout);
}

int TRgnToolBar::Adopted(TRgnObject* obj, bool relayout) {
  if (auto* input = dynamic_cast<TRgnInputObject*>(obj)) input->SetTabStop(false);
  buttons_.push_back(obj);
  if (relayout) LayoutButtons();
  return int(buttons_.size()) - 1;
}

TRgnObject* TRgnToolBar::ButtonAt(int i) const {
  return i >= 0 && i < ButtonCount() ? buttons_[std::size_t(i)] : nullptr;
}

void TRgnToolBar::DeleteButton(int i) {
  TRgnObject* button = ButtonAt(i);
  if (!button) return;
  buttons_.erase(buttons_.begin() + i);
  RemoveAndFree(button);
  LayoutButtons();
}

void TRgnToolBar::SetBorderColor(TArgb c) {
  // Also the redraw after Borders, a plain field, was changed: no early return.
  borderColor_ = c;
  Draw();
}

void TRgnToolBar::SetButtonSize(int n) {
  buttonSize_ = n;
  LayoutButtons();
  Draw();
}

void TRgnToolBar::LayoutButtons() {
  // x counts from Indent, so the indent is added once, not once per button.
  int x = 0;
  for (TRgnObject* b : buttons_) {
    b->SetBounds(Indent + x, (Height() - buttonSize_) / 2, buttonSize_, buttonSize_);
    x = b->Right() - Indent;
  }
}

void TRgnToolBar::Draw() {
  if (!BeginDraw()) return;
  {
    TCanvas g(*buffer_);
    g.FillRoundRect(0, 0, Width() - 1, Height() - 1, 0, 0, 0, 0, color_);
  }
  DrawChildren();
}

bool TRgnToolBar::DrawOverChildren(TBitmap& picture, const TRect& area) {
  TCanvas g(picture);
  g.SetClipRect(float(area.Left), float(area.Top), float(area.Width()), float(area.Height()));
  const int w = Width(), h = Height();
  // One rectangle outline; each side whose bit is clear is pushed b pixels outside the picture,
  // each chosen side lies on the picture's edge (also when its opposite side is pushed out).
  const int b = int(std::nearbyint(2 * BorderWidth));
  const int left = (Borders & BorderLeft) ? 0 : -b;
  const int top = (Borders & BorderTop) ? 0 : -b;
  const int right = (w - 1) + ((Borders & BorderRight) ? 0 : b);
  const int bottom = (h - 1) + ((Borders & BorderBottom) ? 0 : b);
  g.FillRoundRect(left, top, right - left, bottom - top, 0, 0, BorderWidth, borderColor_, 0);
  return true;
}
