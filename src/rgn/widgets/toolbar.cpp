/*
 * Adds buttons as children and keeps them, in order, in a list that drives layout and lookup; the
 * setters store a value and then relay out, redraw or both. AddButton in either form hands the
 * object to AddChild and then to Adopted, which turns off its Tab stop, appends it and may lay the
 * row out. Draw fills the background and then draws the children; DrawOverChildren then paints the
 * chosen border lines over them.
 */
#include "rgn/widgets/toolbar.h"

#include <algorithm>
#include <cmath>

TRgnToolBar::TRgnToolBar(int width, int height) : TRgnContainer(width, height) {
  color_ = 0xFF404040;
}

int TRgnToolBar::AddButton(std::unique_ptr<TRgnObject> obj, bool relayout) {
  // The raw pointer is taken before the move, because after AddChild takes ownership `obj` is
  // empty.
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
  // The new button is always the last, so its index is the size minus one.
  return int(buttons_.size()) - 1;
}

TRgnObject* TRgnToolBar::ButtonAt(int i) const {
  return i >= 0 && i < ButtonCount() ? buttons_[std::size_t(i)] : nullptr;
}

void TRgnToolBar::SetBorders(unsigned sides) {
  if (sides == borders_) return;
  borders_ = sides;
  Draw();
}

void TRgnToolBar::SetBorderWidth(float width) {
  if (width == borderWidth_) return;
  borderWidth_ = width;
  Draw();
}

void TRgnToolBar::SetBorderColor(TArgb c) {
  if (c == borderColor_) return;
  borderColor_ = c;
  Draw();
}

// The indent moves the buttons but not the background or borders, so this setter only relays out.
void TRgnToolBar::SetIndent(int x) {
  if (x == indent_) return;
  indent_ = x;
  LayoutButtons();
}

void TRgnToolBar::SetButtonSize(int n) {
  if (n == buttonSize_) return;
  buttonSize_ = n;
  LayoutButtons();
  Draw();
}

void TRgnToolBar::LayoutButtons() {
  // x counts from the indent, so the indent is added once, not once per button.
  int x = 0;
  for (TRgnObject* b : buttons_) {
    // The button is centred by integer division; for example, a height of 40 and a size of 32 put
    // it at y = 4.
    b->SetBounds(indent_ + x, (Height() - buttonSize_) / 2, buttonSize_, buttonSize_);
    // With the indent added back on the next pass, each button starts at the previous button's
    // Right().
    x = b->Right() - indent_;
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
  const int b = int(std::nearbyint(2 * borderWidth_));
  const int left = (borders_ & BorderLeft) ? 0 : -b;
  const int top = (borders_ & BorderTop) ? 0 : -b;
  const int right = (w - 1) + ((borders_ & BorderRight) ? 0 : b);
  const int bottom = (h - 1) + ((borders_ & BorderBottom) ? 0 : b);
  g.FillRoundRect(left, top, right - left, bottom - top, 0, 0, borderWidth_, borderColor_, 0);
  return true;
}
