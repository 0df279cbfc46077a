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
  color_ = BlendColors(0xFF808080, 0xFFFF8000, 60);
  alpha_ = 159;
}

void TRgnScroller::Draw() {
  if (!BeginDraw()) return;
  TCanvas g(*Buffer());
  const TArgb c = WithAlpha(color_, std::uint8_t(std::min<int>(Alpha(), 255)));
  g.FillRoundRect(0, 0, Width(), Height(), 0, 0, 1.0f, c, c);
}

static TPoint CursorOf(const TRgnObject* obj) {
  TRgnScreen* screen = obj->OwnerScreen();
  return screen ? screen->CursorPos() : TPoint{};
}

void TRgnScroller::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TRgnObject::MouseDown(button, shift, x, y);
  last_ = CursorOf(this);
}

void TRgnScroller::MouseMove(TShiftState shift, int x, int y) {
  TRgnObject::MouseMove(shift, x, y);
  if (!Pressed()) return;
  const TPoint p = CursorOf(this);
  TRgnObject* bar = ParentObject();
  if (Vertical) {
    const int limit = bar ? bar->Height() - Height() : 0;
    SetTop(std::clamp(Top() + (p.Y - last_.Y), 0, std::max(limit, 0)));
  } else {
    const int limit = bar ? bar->Width() - Width() : 0;
    SetLeft(std::clamp(Left() + (p.X - last_.X), 0, std::max(limit, 0)));
  }
  last_ = p;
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
  CreateThumb(int(std::nearbyint(PageSize / Max * width)));
  UpdateThumb();
}

void TRgnScrollBar::CreateThumb(int length) {
  auto thumb = std::make_unique<TRgnScroller>(std::clamp(length, 0, std::max(Width(), 0)),
                                              std::max(Height(), 0));
  Thumb = thumb.get();
  Thumb->Vertical = vertical_;
  Thumb->OnMove = [this](TRgnObject*) { ThumbMoved(); };
  AddChild(std::move(thumb));
}

void TRgnScrollBar::SetVertical(bool value) {
  if (value == vertical_) return;
  vertical_ = value;
  if (Thumb) Thumb->Vertical = value;
  UpdateThumb();
  Draw();
}

void TRgnScrollBar::UpdateThumb() {
  FitThumb();
  Draw();
}

void TRgnScrollBar::FitThumb() {
  if (!Thumb) CreateThumb(Max > 0 ? int(PageSize / Max * Width()) : 0);
  int length = 0;
  if (Max > 0) {
    length = int(PageSize / Max * Length());
    length = std::min(std::max(length, Thickness()), Length());
  }
  ThumbLength = length;
  if (vertical_) Thumb->SetBounds(Thumb->Left(), Thumb->Top(), Width(), length);
  else Thumb->SetBounds(Thumb->Left(), Thumb->Top(), length, Height());
  Thumb->Draw();
  Draw();
}

int TRgnScrollBar::ThumbOffset() const {
  if (!Thumb) return 0;
  return vertical_ ? Thumb->Top() : Thumb->Left();
}

void TRgnScrollBar::SetPositionEx(double value, bool notify) {
  Position = value > Max ? Max : value < 0 ? 0 : value;
  if (!Thumb || Max <= 0) return;
  const int track = Length() - ThumbLength;
  int offset = 0;
  const double range = Max - PageSize;
  // A position past Max - PageSize (allowed up to Max) would push the thumb off the track,
  // where it cannot be seen or grabbed; it stops at the track's end instead.
  if (range * track > 0) offset = std::clamp(int(Position / range * track), 0, track);
  if (vertical_) Thumb->SetTop(offset);
  else Thumb->SetLeft(offset);
  FireIf(notify, OnChange, this);
  // Only the thumb moved: its old and new places are repainted, not the whole track.
  RedrawChanges();
}

void TRgnScrollBar::SetPosition(double value) {
  SetPositionEx(value, true);
  Draw();
}

void TRgnScrollBar::SetMax(double value) {
  Max = value;
  UpdateThumb();
}

void TRgnScrollBar::SetPageSize(double value) {
  PageSize = value;
  UpdateThumb();
}

void TRgnScrollBar::ThumbMoved() {
  const int track = Length() - ThumbLength;
  if (track == 0) return;
  SetPosition(double(ThumbOffset()) / track * (Max - PageSize));
}

void TRgnScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TRgnContainer::MouseDown(button, shift, x, y);
  const int p = vertical_ ? y : x;
  double position = Position;
  if (p <= ThumbOffset()) position = position - PageSize >= 0 ? position - PageSize : 0;
  else position = position + PageSize <= Max - PageSize ? position + PageSize : Max - PageSize;
  SetPosition(position);
}

void TRgnScrollBar::Resize() {
  TRgnContainer::Resize();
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
