#include "rgn/widgets/check_box.h"

#include "rgn/core/event.h"

namespace {
// The tick on a 48 x 48 picture: two strokes with round caps meeting at the bottom point. Drawn
// once and shared: a test of hundreds of answers has as many boxes.
std::shared_ptr<const TBitmap> SharedCheckImage() {
  static const std::shared_ptr<const TBitmap> shared = [] {
    auto image = std::make_shared<TBitmap>(48, 48);
    TCanvas g(*image);
    constexpr float s = 48 / 8;
    g.DrawStyledLine(2 * s, 5 * s, 4 * s, 6 * s, 0xFF404040, 7.0f, lcRound, lcRound);
    g.DrawStyledLine(4 * s, 6 * s, 6 * s, 2 * s, 0xFF404040, 7.0f, lcRound, lcRound);
    return image;
  }();
  return shared;
}
}  // namespace

TRgnCheckBox::TRgnCheckBox(int width, int height)
    : TRgnInputObject(width, height), checkImage_(SharedCheckImage()) {
  tabStop_ = true;
}

TRgnCheckBox::~TRgnCheckBox() = default;

void TRgnCheckBox::Refresh() { Draw(); }

void TRgnCheckBox::SetCaption(const std::string& s) {
  if (s == caption_) return;
  caption_ = s;
  Draw();
}

void TRgnCheckBox::SetChecked(bool b) {
  if (b == checked_) return;
  checked_ = b;
  Draw();
  Fire(OnChange, this);
}

void TRgnCheckBox::SetMargin(int n) {
  if (n == margin_) return;
  margin_ = n;
  Draw();
}

void TRgnCheckBox::SetBoxSize(int n) {
  if (n == boxSize_) return;
  boxSize_ = n;
  if (Height() < n) SetHeight(n);
  Draw();
}

// A toggle from the user, by mouse or key. The key toggle fires OnChange like the mouse one:
// a single-choice question unchecks its other answers from OnChange, and a keyboard toggle
// that skipped it would leave two answers checked.
// Returns false when OnChange freed the box.
bool TRgnCheckBox::Toggle() {
  checked_ = !checked_;
  const auto life = Life();
  Fire(OnChange, this);
  return !life.expired();
}

// Event table:
//   left button down           -> focus, toggle, OnChange, refresh (read-only: focus only)
//   right/middle button down   -> focus only
//   Enter or space (focused)   -> toggle, OnChange, refresh (read-only: nothing)
//   Tab                        -> focus moves on (base), no toggle
//   mouse enter / leave        -> hover veil on / off, refresh
void TRgnCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  const auto life = Life();
  TRgnInputObject::MouseDown(button, shift, x, y);  // OnMouseDown may free the box
  if (life.expired() || button != TMouseButton::Left || ReadOnly) return;
  if (Toggle()) Refresh();
}

void TRgnCheckBox::KeyPress(char& ch) {
  TRgnInputObject::KeyPress(ch);  // Tab moves the focus on
  if ((ch != '\r' && ch != ' ') || ReadOnly) return;
  if (Toggle()) Refresh();
}

void TRgnCheckBox::MouseEnter() {
  TRgnInputObject::MouseEnter();
  Refresh();
}

void TRgnCheckBox::MouseLeave() {
  TRgnInputObject::MouseLeave();
  Refresh();
}

void TRgnCheckBox::Draw() {
  if (!BeginDraw()) return;
  TCanvas g(*buffer_);
  g.Font = font_;
  const int w = Width(), h = Height();
  if (Hovered()) g.FillRoundRect(0, 0, w - 1, h - 1, 4, 4, 1.6f, 0, WithAlpha(0xFF00FF00, 64));
  if (IsFocused()) g.FillRoundRect(0, 0, w - 1, h - 1, 4, 4, 1.0f, WithAlpha(0xFFFF8000, 208), 0);
  const int boxTop = (h - boxSize_) / 2;
  g.FillRoundRect(margin_, boxTop, boxSize_, boxSize_, 4, 4, 1.6f, BlendColors(color_, 0xFF000000, 50),
                  BlendColors(color_, 0xFFFFFFFF, 50));
  g.DrawTextInRect(caption_, TRect{2 * margin_ + boxSize_, margin_, w - margin_, h - margin_},
                   TTextStyle{.Color = ColorRefToARGB(font_.Color, 255), .LineAlignment = saCenter});
  if (checked_)
    g.DrawImageAlpha(checkImage_.get(), float(margin_), float(boxTop), float(boxSize_), float(boxSize_), 0);
}
