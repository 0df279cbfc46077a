#include "rgn/core/object.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "rgn/core/compositor.h"
#include "rgn/core/event.h"

std::string ImgDir;

void SetImgDirFromExecutable() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::filesystem::path dir = ".";
  if (n > 0) {
    buf[n] = 0;
    dir = std::filesystem::path(buf).parent_path();
  }
  ImgDir = (dir / "Img").string() + "/";
}

namespace {
std::vector<TRgnObjectWatcher*>& Watchers() {
  static std::vector<TRgnObjectWatcher*> watchers;
  return watchers;
}
}  // namespace

namespace {
int gPaintLater = 0;   // live TRgnPaintLater scopes
int gPaintingDue = 0;  // pictures being painted because they were read (PaintDue)
}  // namespace

TRgnObjectWatcher::TRgnObjectWatcher() { Watchers().push_back(this); }

TRgnObjectWatcher::~TRgnObjectWatcher() {
  auto& w = Watchers();
  w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

int TRgnParent::IndexOf(const TRgnObject* obj) {
  auto& list = ChildList();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == obj) return int(i);
  return -1;
}

// --- TRgnObject ----------------------------------------------------------------------------

TRgnObject::TRgnObject(const TRegion& region) : region_(region) {
  width_ = region.Bounds().Width();
  height_ = region.Bounds().Height();
  InitDefaults();
}

TRgnObject::TRgnObject(int width, int height)
    : region_(TRegion::Rect(0, 0, width, height)), width_(width), height_(height) {
  InitDefaults();
}

void TRgnObject::InitDefaults() {
  alpha_ = 255;
  hovered_ = false;
  font_ = TFont{};
  visible_ = true;
  Name.clear();
  buffer_.reset();
}

TRgnObject::~TRgnObject() {
  // The watchers (the screen) forget it and close its hint pop-up; every ancestor forgets it
  // (a window its Focused). A window being destroyed no longer counts.
  for (TRgnObjectWatcher* w : Watchers()) w->ObjectDestroyed(this);
  for (TRgnObject* p = ParentObject(); p; p = p->ParentObject()) p->ForgetDescendant(this);
}

void TRgnObject::SetWidth(int w) {
  if (w == width_) return;
  width_ = w;
  Resize();
}

void TRgnObject::SetHeight(int h) {
  if (h == height_) return;
  height_ = h;
  Resize();
}

void TRgnObject::SetPos(int left, int top) {
  if (left == left_ && top == top_) return;
  left_ = left;
  top_ = top;
  // The picture is the same; the parent copies it again at its new place. Marking the parent,
  // not the object, is right also when a container places its children while it draws.
  if (!parent_) return;
  if (TRgnObject* up = parent_->AsObject()) up->Invalidate();
  else parent_->ChildChanged();
}

void TRgnObject::SetBounds(int left, int top, int width, int height) {
  // The same size keeps the picture: only the place changes, if it does.
  if (width == width_ && height == height_) return SetPos(left, top);
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Resize();
}

void TRgnObject::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Fire(OnVisibleChange, this);
  Draw();
}

void TRgnObject::SetAlpha(std::uint16_t a) {
  if (a == alpha_) return;
  alpha_ = a;
  Draw();
}

void TRgnObject::SetColor(TArgb c) {
  if (c == color_) return;
  color_ = c;
  Draw();
}

void TRgnObject::SetFont(const TFont& f) {
  if (f == font_) return;
  font_ = f;
  Draw();
  FontChanged();
}

bool SamePicture(const TBitmap* a, const TBitmap* b) {
  if (!a || !b) return a == b;
  if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
  const std::size_t n = std::size_t(std::max(0, a->Width())) * std::size_t(std::max(0, a->Height()));
  return std::equal(a->Data(), a->Data() + n, b->Data());
}

void TRgnObject::SetFontSize(int size) {
  TFont f = font_;
  f.Size = size;
  SetFont(f);
}

void TRgnObject::SetFontColor(TWinColor color) {
  TFont f = font_;
  f.Color = color;
  SetFont(f);
}

void TRgnObject::SetFontBold(bool bold) {
  TFont f = font_;
  f.Bold = bold;
  SetFont(f);
}

void TRgnObject::SetFontItalic(bool italic) {
  TFont f = font_;
  f.Italic = italic;
  SetFont(f);
}

int TRgnObject::AbsLeft() const {
  int x = left_;
  for (TRgnObject* p = ParentObject(); p; p = p->ParentObject()) x += p->left_;
  return x;
}

int TRgnObject::AbsTop() const {
  int y = top_;
  for (TRgnObject* p = ParentObject(); p; p = p->ParentObject()) y += p->top_;
  return y;
}

TRgnWindow* TRgnObject::OwnerWindow() const {
  for (TRgnObject* p = ParentObject(); p; p = p->ParentObject())
    if (TRgnWindow* w = p->AsWindow()) return w;
  return nullptr;
}

TRgnScreen* TRgnObject::OwnerScreen() const {
  const TRgnObject* o = this;
  while (o) {
    TRgnParent* p = o->parent_;
    if (!p) return nullptr;
    if (TRgnScreen* s = p->AsScreen()) return s;
    o = p->AsObject();
  }
  return nullptr;
}

int TRgnObject::ZIndex() const {
  if (!parent_) return 0;
  return std::max(0, parent_->IndexOf(this));
}

int TRgnObject::TopZIndex() const {
  if (!parent_) return 0;
  return std::max(0, int(parent_->ChildList().size()) - 1);
}

void TRgnObject::SetZIndex(int index) {
  if (!parent_) return;
  if (KeepsItsPlace()) return;
  auto& list = parent_->ChildList();
  const int from = parent_->IndexOf(this);
  if (from < 0) return;
  index = std::clamp(index, 0, int(list.size()) - 1);
  if (index == from) return;
  TRgnObject* previous = list[index].get();
  std::unique_ptr<TRgnObject> self = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + index, std::move(self));
  parent_->ChildrenChanged();
  if (previous) previous->Draw();
  Draw();
}

bool TRgnObject::IsBusy() const {
  for (TRgnObject* p = ParentObject(); p; p = p->ParentObject())
    if (p->BusyHere()) return true;
  return false;
}

std::unique_ptr<TRgnObject> TRgnObject::DetachFromParent() {
  if (!parent_) return nullptr;
  const int i = parent_->IndexOf(this);
  if (i < 0) return nullptr;
  auto& list = parent_->ChildList();
  std::unique_ptr<TRgnObject> self = std::move(list[i]);
  list.erase(list.begin() + i);
  parent_->ChildrenChanged();
  return self;
}

namespace {
// The size and placement of an object's picture at the drawing scale (device_scale.h).
struct TPictureShape {
  int Width, Height;
  double Scale, ShiftX, ShiftY;
};

TPictureShape ShapeOf(const TRgnObject& o) {
  const int w = std::max(0, o.Width()), h = std::max(0, o.Height());
  const double s = DrawScale();
  if (s == 1) return {w, h, 1, 0, 0};
  const int x = o.AbsLeft(), y = o.AbsTop();
  return {DeviceCoord(x + w, s) - DeviceCoord(x, s), DeviceCoord(y + h, s) - DeviceCoord(y, s), s,
          DeviceShift(x, s), DeviceShift(y, s)};
}

void Place(TBitmap& picture, const TPictureShape& shape) {
  picture.Scale = shape.Scale;
  picture.ShiftX = shape.ShiftX;
  picture.ShiftY = shape.ShiftY;
}
}  // namespace

TRect TRgnObject::PictureRect(const TRect& own) const {
  const double s = DrawScale();
  if (s == 1) return own;
  return DeviceRect(own, AbsLeft(), AbsTop(), s);
}

void TRgnObject::ShapeLikePicture(TBitmap& picture) const {
  const TPictureShape shape = ShapeOf(*this);
  if (picture.Width() != shape.Width || picture.Height() != shape.Height) picture.SetSize(shape.Width, shape.Height);
  Place(picture, shape);
}

bool TRgnObject::ShapedLikePicture(const TBitmap& picture) const {
  const TPictureShape shape = ShapeOf(*this);
  return picture.Width() == shape.Width && picture.Height() == shape.Height && picture.Scale == shape.Scale &&
         picture.ShiftX == shape.ShiftX && picture.ShiftY == shape.ShiftY;
}

TBitmap& TRgnObject::EnsureBuffer() {
  const TPictureShape shape = ShapeOf(*this);
  if (!buffer_) buffer_ = std::make_unique<TBitmap>(shape.Width, shape.Height);
  else if (buffer_->Width() != shape.Width || buffer_->Height() != shape.Height)
    buffer_->SetSize(shape.Width, shape.Height);
  Place(*buffer_, shape);
  return *buffer_;
}

void TRgnObject::Invalidate() {
  if (gPaintingDue > 0) return;  // a picture read for the first time is no news to the parents
  // Ancestors of a pending object are pending already: stop at the first one met.
  TRgnObject* o = this;
  while (!o->pending_) {
    o->pending_ = true;
    TRgnParent* p = o->parent_;
    if (!p) return;
    TRgnObject* up = p->AsObject();
    if (!up) {
      p->ChildChanged();  // the screen
      return;
    }
    o = up;
  }
}

void TRgnObject::MarkChanged(const TRect& area) {
  if (!drawnSinceBlend_) changedArea_.Add(area);
  Invalidate();
}

void TRgnObject::MarkDrawn() {
  owes_ = false;  // the whole picture is drawn anew
  drawnSinceBlend_ = true;
  Invalidate();
}

void TRgnObject::SettleOwed(const TRect* area) { TRgnCompositor::SettleOwed(*this, area); }

TRgnPaintLater::TRgnPaintLater() { ++gPaintLater; }
TRgnPaintLater::~TRgnPaintLater() { --gPaintLater; }
bool TRgnPaintLater::Active() { return gPaintLater > 0; }

bool TRgnObject::BeginDraw() { return BeginDrawing(true); }

bool TRgnObject::BeginOverwrite() { return BeginDrawing(false); }

bool TRgnObject::BeginDrawing(bool clear) {
  if (drawsIntoParent_) {
    // Nothing to paint: the parent copies the children again.
    drawnSinceBlend_ = true;
    Invalidate();
    return false;
  }
  if (gPaintLater > 0) {
    due_ = true;
    MarkDrawn();
    return false;
  }
  due_ = false;
  const TPictureShape shape = ShapeOf(*this);
  const int w = shape.Width, h = shape.Height;
  if (!clear) {
    if (!buffer_) buffer_ = std::make_unique<TBitmap>();
    buffer_->SetSizeForOverwrite(w, h);
  } else if (!buffer_ || buffer_->Width() != w || buffer_->Height() != h) {
    EnsureBuffer();  // a picture made or resized now is clear already
  } else {
    buffer_->Clear(0);
  }
  Place(*buffer_, shape);
  MarkDrawn();
  return true;
}

void TRgnObject::PaintDue() {
  // Painting now must not put itself off again, nor count as a new change: the change was
  // recorded when the Draw was put off, and the parent may be copying this picture right now.
  const int outer = gPaintLater;
  gPaintLater = 0;
  ++gPaintingDue;
  const bool drawnSinceBlend = drawnSinceBlend_;
  const TDamage changed = changedArea_;
  due_ = false;
  Draw();
  drawnSinceBlend_ = drawnSinceBlend;
  changedArea_ = changed;
  --gPaintingDue;
  gPaintLater = outer;
}

void TRgnObject::Draw() { BeginDraw(); }

void TRgnObject::Click() {
  Fire(OnClick, this);
}

void TRgnObject::DblClick() {
  Fire(OnDblClick, this);
}

void TRgnObject::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  pressed_ = true;
  auto life = Life();
  FocusOnPress();
  if (!life.expired() && OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TRgnObject::MouseMove(TShiftState shift, int x, int y) {
  Fire(OnMouseMove, this, shift, x, y);
}

void TRgnObject::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  pressed_ = false;
  Fire(OnMouseUp, this, button, shift, x, y);
}

// The hint pop-up of Hint is shown and closed by the screen, which knows what is hovered.
void TRgnObject::MouseEnter() {
  hovered_ = true;
  Fire(OnMouseEnter, this);
}

void TRgnObject::MouseLeave() {
  hovered_ = false;
  Fire(OnMouseLeave, this);
}

void TRgnObject::UpdateRegion() { region_ = TRegion::Rect(0, 0, width_, height_); }

void TRgnObject::Resize() {
  // The picture takes the new size when it is drawn (at once, or when first read).
  UpdateRegion();
  Draw();
}

// --- TRgnAutoHeightObject ------------------------------------------------------------------

void TRgnAutoHeightObject::SetAutoHeight(bool b) {
  if (b == autoHeight_) return;
  autoHeight_ = b;
  if (b) SetHeight(MeasureHeight(0));
}

void TRgnAutoHeightObject::SetText(const std::string& s) {
  if (s == text_) return;
  text_ = s;
  if (autoHeight_) SetHeight(MeasureHeight(0));
  Draw();
}

int TRgnAutoHeightObject::MeasureHeight(int layoutWidth) {
  int extra = 0;
  Fire(OnMeasureExtra, this, extra);
  const float w = float(layoutWidth == 0 ? width_ : layoutWidth);
  const float h = MeasureTextHeight(font_, text_.empty() ? std::string("Aq") : text_, w, TextRenderingHint);
  return int(std::nearbyint(h)) + extra;
}

void TRgnAutoHeightObject::Resize() {
  TRgnObject::Resize();
  if (autoHeight_) height_ = MeasureHeight(0);
}

