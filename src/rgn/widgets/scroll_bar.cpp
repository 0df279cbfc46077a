// The thumb and the scroll bar. Arithmetic (L = length along the axis, C = thickness):
//   thumb length = clamp(Trunc(PageSize / Max * L), C, L), 0 when Max <= 0
//   thumb offset = Trunc(Position / (Max - PageSize) * (L - length)), 0 when that range is empty
#include "rgn/widgets/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "rgn/core/event.h"
#include "rgn/core/screen.h"

// --- TRgnScroller ----------------------------------------------------------------------------

TRgnScroller::TRgnScroller(int width, int height) : TRgnObject(width, height) {
  // The thumb colour is a blend of grey and orange.
  color_ = BlendColors(0xFF808080, 0xFFFF8000, 60);
  // This matches the value MouseLeave restores, so the thumb starts in its unhovered look.
  alpha_ = 159;
}

void TRgnScroller::Draw() {
  if (!BeginDraw()) return;
  TCanvas g(*Buffer());
  const TArgb c = WithAlpha(color_, std::uint8_t(std::min<int>(Alpha(), 255)));
  g.FillRoundRect(0, 0, Width(), Height(), 0, 0, 1.0f, c, c);
}

// This returns screen coordinates, or (0, 0) when the object is on no screen.
static TPoint CursorOf(const TRgnObject* obj) {
  TRgnScreen* screen = obj->OwnerScreen();
  return screen ? screen->CursorPos() : TPoint{};
}

void TRgnScroller::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TRgnObject::MouseDown(button, shift, x, y);
  // Drag steps are measured from screen positions because the thumb moves under the pointer, which
  // shifts its local x and y.
  last_ = CursorOf(this);
}

void TRgnScroller::MouseMove(TShiftState shift, int x, int y) {
  TRgnObject::MouseMove(shift, x, y);
  if (!Pressed()) return;
  const TPoint p = CursorOf(this);
  TRgnObject* bar = ParentObject();
  if (vertical_) {
    // The limit keeps the thumb inside the bar. It is floored at 0 because std::clamp needs lo <=
    // hi, and a thumb longer than the bar gives a negative limit.
    const int limit = bar ? bar->Height() - Height() : 0;
    SetTop(std::clamp(Top() + (p.Y - last_.Y), 0, std::max(limit, 0)));
  } else {
    const int limit = bar ? bar->Width() - Width() : 0;
    SetLeft(std::clamp(Left() + (p.X - last_.X), 0, std::max(limit, 0)));
  }
  last_ = p;
  // The bar's OnMove handler is ThumbMoved, which turns the new offset into a Position.
  Fire(OnMove, this);
  Draw();
}

void TRgnScroller::MouseEnter() {
  TRgnObject::MouseEnter();
  SetAlpha(255);
}

void TRgnScroller::MouseLeave() {
  TRgnObject::MouseLeave();
  SetAlpha(159);
}

// --- TRgnScrollBar ---------------------------------------------------------------------------

TRgnScrollBar::TRgnScrollBar(int width, int height) : TRgnContainer(width, height) {
  color_ = 0xFFC0C0C0;
  // This gives an initial length of PageSize / Max of the width (20 / 100 x 200 = 40). UpdateThumb
  // then refits it along the real axis.
  CreateThumb(int(std::nearbyint(pageSize_ / max_ * width)));
  UpdateThumb();
}

void TRgnScrollBar::CreateThumb(int length) {
  auto thumb = std::make_unique<TRgnScroller>(std::clamp(length, 0, std::max(Width(), 0)),
                                              std::max(Height(), 0));
  thumb_ = thumb.get();
  thumb_->SetVertical(vertical_);
  // The lambda holds a raw this; it is only safe because the thumb is a child owned by this bar.
  thumb_->OnMove = [this](TRgnObject*) { ThumbMoved(); };
  AddChild(std::move(thumb));
}

void TRgnScrollBar::SetVertical(bool value) {
  if (value == vertical_) return;
  vertical_ = value;
  if (thumb_) thumb_->SetVertical(value);
  UpdateThumb();
  Draw();
}

void TRgnScrollBar::UpdateThumb() { FitThumb(); }

void TRgnScrollBar::FitThumb() {
  if (!thumb_) CreateThumb(max_ > 0 ? int(pageSize_ / max_ * Width()) : 0);
  int length = 0;
  if (max_ > 0) {
    // With PageSize 20, Max 100 and length 200 this gives 40. PageSize 1 with Max 1000 gives 0,
    // which is then raised to the thickness, say 10.
    length = int(pageSize_ / max_ * Length());
    length = std::min(std::max(length, Thickness()), Length());
  }
  thumbLength_ = length;
  if (vertical_) thumb_->SetBounds(thumb_->Left(), thumb_->Top(), Width(), length);
  else thumb_->SetBounds(thumb_->Left(), thumb_->Top(), length, Height());
  thumb_->Draw();
  PlaceThumb();
  Draw();
}

int TRgnScrollBar::ThumbOffset() const {
  if (!thumb_) return 0;
  return vertical_ ? thumb_->Top() : thumb_->Left();
}

void TRgnScrollBar::SetPositionEx(double value, bool notify) {
  const double position = value > max_ ? max_ : value < 0 ? 0 : value;
  if (position == position_) return;
  position_ = position;
  // With Max <= 0 the position is still stored, but the thumb does not move and OnChange is not
  // fired.
  if (!thumb_ || max_ <= 0) return;
  PlaceThumb();
  FireIf(notify, OnChange, this);
  // Only the thumb moved: its old and new places are repainted, not the whole track.
  RedrawChanges();
}

void TRgnScrollBar::PlaceThumb() {
  if (!thumb_ || max_ <= 0) return;
  const int track = Length() - thumbLength_;
  int offset = 0;
  const double range = max_ - pageSize_;
  // A position past Max - PageSize (allowed up to Max) would push the thumb off the track,
  // where it cannot be seen or grabbed; it stops at the track's end instead.
  if (range * track > 0) offset = std::clamp(int(position_ / range * track), 0, track);
  if (vertical_) thumb_->SetTop(offset);
  else thumb_->SetLeft(offset);
}

void TRgnScrollBar::SetPosition(double value) {
  const double position = value > max_ ? max_ : value < 0 ? 0 : value;
  if (position == position_) return;
  // The raw value is passed on and SetPositionEx clamps it again, so the result matches the check
  // above.
  SetPositionEx(value, true);
  Draw();
}

void TRgnScrollBar::SetMax(double value) {
  if (value == max_) return;
  max_ = value;
  UpdateThumb();
}

void TRgnScrollBar::SetPageSize(double value) {
  if (value == pageSize_) return;
  pageSize_ = value;
  UpdateThumb();
}

void TRgnScrollBar::SetRange(double max, double pageSize) {
  if (max == max_ && pageSize == pageSize_) return;
  max_ = max;
  pageSize_ = pageSize;
  UpdateThumb();
}

void TRgnScrollBar::ThumbMoved() {
  const int track = Length() - thumbLength_;
  if (track == 0) return;
  // This is the inverse of PlaceThumb: offset 80 on a 160-pixel track with range 80 gives position
  // 40.
  const double position = double(ThumbOffset()) / track * (max_ - pageSize_);
  const double clamped = position > max_ ? max_ : position < 0 ? 0 : position;
  // A drag too small to change the position puts the thumb back where the position shows it.
  if (clamped == position_) {
    PlaceThumb();
    Draw();
    return;
  }
  // SetPosition clamps the value to 0 .. Max and fires OnChange.
  SetPosition(position);
}

void TRgnScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TRgnContainer::MouseDown(button, shift, x, y);
  const int p = vertical_ ? y : x;
  double position = position_;
  // A press at or before the thumb pages back, stopping at 0. A press past the thumb pages
  // forward, capped at Max - PageSize: position 70, page 20 and Max 100 give 80.
  if (p <= ThumbOffset()) position = position - pageSize_ >= 0 ? position - pageSize_ : 0;
  else position = position + pageSize_ <= max_ - pageSize_ ? position + pageSize_ : max_ - pageSize_;
  SetPosition(position);
}

void TRgnScrollBar::Resize() {
  TRgnContainer::Resize();
  // The thumb length depends on the bar's size, so every resize refits and re-places it.
  UpdateThumb();
}

void TRgnScrollBar::Draw() {
  if (!BeginDraw()) return;
  {
    TCanvas g(*Buffer());
    g.FillRoundRect(0, 0, Width() - 1, Height() - 1, 0, 0, 1.0f, color_, color_);
  }
  DrawChildren();
}
