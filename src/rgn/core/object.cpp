#include "rgn/core/object.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "rgn/core/container.h"
#include "rgn/core/screen.h"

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
  Alpha = 255;
  Hovered = false;
  font_ = TFont{};
  visible_ = true;
  Name.clear();
  buffer_.reset();
}

TRgnObject::~TRgnObject() {
  // A hint pop-up still on screen is closed; it forgets us either way.
  if (HintWindow) {
    TRgnWindow* hint = HintWindow;
    HintWindow = nullptr;
    hint->HintOf = nullptr;
    hint->Close();
  }
  // The window's Focused (walk the ancestors; a window being destroyed no longer counts).
  for (TRgnObject* p = ParentObject(); p; p = p->ParentObject())
    if (auto* w = dynamic_cast<TRgnWindow*>(p); w && static_cast<TRgnObject*>(w->Focused) == this)
      w->Focused = nullptr;
  for (TRgnScreen* s : TRgnScreen::LiveScreens()) s->ForgetObject(this);
}

void TRgnObject::SetWidth(int w) {
  width_ = w;
  Resize();
}

void TRgnObject::SetHeight(int h) {
  height_ = h;
  Resize();
}

void TRgnObject::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  width_ = width;
  height_ = height;
  Resize();
}

void TRgnObject::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (OnVisibleChange) OnVisibleChange(this);
  Draw();
}

void TRgnObject::SetColor(TArgb c) {
  color_ = c;
  Draw();
}

void TRgnObject::SetFont(const TFont& f) {
  font_ = f;
  Draw();
  FontChanged();
}

int TRgnObject::AbsLeft() const {
  int x = Left;
  for (TRgnObject* p = ParentObject(); p; p = p->ParentObject()) x += p->Left;
  return x;
}

int TRgnObject::AbsTop() const {
  int y = Top;
  for (TRgnObject* p = ParentObject(); p; p = p->ParentObject()) y += p->Top;
  return y;
}

TRgnWindow* TRgnObject::OwnerWindow() const {
  for (TRgnObject* p = ParentObject(); p; p = p->ParentObject())
    if (auto* w = dynamic_cast<TRgnWindow*>(p)) return w;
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
  if (auto* w = dynamic_cast<TRgnWindow*>(this); w && w->Style == TRgnWindow::StylePlain) return;
  auto& list = parent_->ChildList();
  const int from = parent_->IndexOf(this);
  if (from < 0) return;
  index = std::clamp(index, 0, int(list.size()) - 1);
  TRgnObject* previous = list[index].get();
  std::unique_ptr<TRgnObject> self = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + index, std::move(self));
  if (from != index) parent_->ChildrenChanged();
  if (previous) previous->Draw();
  Draw();
}

bool TRgnObject::IsBusy() const {
  for (TRgnObject* p = ParentObject(); p; p = p->ParentObject())
    if (auto* c = dynamic_cast<TRgnContainer*>(p); c && c->Busy) return true;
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

TBitmap& TRgnObject::EnsureBuffer() {
  if (!buffer_) buffer_ = std::make_unique<TBitmap>(std::max(0, width_), std::max(0, height_));
  else if (buffer_->Width() != std::max(0, width_) || buffer_->Height() != std::max(0, height_))
    buffer_->SetSize(width_, height_);
  return *buffer_;
}

void TRgnObject::AddChangesTo(TDamage& damage, const TRect& place) const {
  if (DrawnSinceBlend || !(place == BlendedRect)) {
    damage.Add(BlendedRect);
    damage.Add(place);
  } else if (!ChangedArea.Empty()) {
    damage.Add(ChangedArea, Left, Top, place);
  }
}

void TRgnObject::MarkBlended(const TRect& place) {
  BlendedRect = place;
  DrawnSinceBlend = false;
  ChangedArea.Clear();
}

void TRgnObject::Draw() {
  owes_ = false;  // the whole picture is drawn anew
  EnsureBuffer().Clear(0);
  DrawnSinceBlend = true;
}

void TRgnObject::Click() {
  if (OnClick) OnClick(this);
}

void TRgnObject::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TRgnObject::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  Pressed = true;
  auto life = Life();
  if (auto* in = dynamic_cast<TRgnInputObject*>(this); in && in->TabStop()) in->SetFocus();
  if (!life.expired() && OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TRgnObject::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TRgnObject::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  Pressed = false;
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TRgnObject::MouseEnter() {
  Hovered = true;
  auto life = Life();
  if (OnMouseEnter) OnMouseEnter(this);
  if (life.expired() || Hint.empty()) return;
  TRgnScreen* screen = OwnerScreen();
  if (!screen) return;
  TFont f;
  f.Name = "Trebuchet MS";
  f.Size = 11;
  f.Color = 0xFFFFFF;
  const int tw = int(std::nearbyint(TextWidth(f, Hint)));
  const int th = int(std::nearbyint(TextHeight(f, Hint)));
  if (HintWindow) {  // an earlier pop-up still open: replace it
    HintWindow->HintOf = nullptr;
    HintWindow->Close();
  }
  auto owned = std::make_unique<TRgnWindow>(tw + 24, th + 16, 4, 4);
  TRgnWindow* hint = owned.get();
  HintWindow = hint;
  hint->HintOf = this;
  hint->FontRef() = f;
  hint->SetStyle(TRgnWindow::StylePlain);
  hint->SetColor(0xD0202020);
  hint->Left = AbsLeft();
  hint->Top = AbsTop() + Height();
  hint->SetCaption(Hint);
  screen->AddWindow(std::move(owned));
  screen->RefreshObject(hint);
}

void TRgnObject::MouseLeave() {
  Hovered = false;
  auto life = Life();
  if (OnMouseLeave) OnMouseLeave(this);
  if (!life.expired() && HintWindow) {
    TRgnWindow* hint = HintWindow;
    HintWindow = nullptr;
    hint->HintOf = nullptr;
    hint->Close();
  }
}

void TRgnObject::UpdateRegion() { region_ = TRegion::Rect(0, 0, width_, height_); }

void TRgnObject::Resize() {
  if (!buffer_) buffer_ = std::make_unique<TBitmap>();
  buffer_->SetSize(width_, height_);
  UpdateRegion();
  Draw();
}

// --- TRgnAutoHeightObject ------------------------------------------------------------------

void TRgnAutoHeightObject::SetAutoHeight(bool b) {
  autoHeight_ = b;
  if (b) SetHeight(MeasureHeight(0));
}

void TRgnAutoHeightObject::SetText(const std::string& s) {
  text_ = s;
  if (autoHeight_) SetHeight(MeasureHeight(0));
  Draw();
}

int TRgnAutoHeightObject::MeasureHeight(int layoutWidth) {
  int extra = 0;
  if (OnMeasureExtra) OnMeasureExtra(this, extra);
  const float w = float(layoutWidth == 0 ? width_ : layoutWidth);
  const float h = MeasureTextHeight(font_, text_.empty() ? std::string("Aq") : text_, w, TextRenderingHint);
  return int(std::nearbyint(h)) + extra;
}

void TRgnAutoHeightObject::Resize() {
  TRgnObject::Resize();
  if (autoHeight_) height_ = MeasureHeight(0);
}

// --- TRgnInputObject -----------------------------------------------------------------------

TRgnInputObject::TRgnInputObject(const TRegion& region) : TRgnAutoHeightObject(region) {}
TRgnInputObject::TRgnInputObject(int width, int height) : TRgnAutoHeightObject(width, height) {}
TRgnInputObject::~TRgnInputObject() = default;

void TRgnInputObject::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TRgnInputObject::DoExit() {
  if (OnExit) OnExit(this);
}

void TRgnInputObject::ArrowKeyDown(TKeyMsg&) {}
void TRgnInputObject::PreKeyUp(TKeyMsg&) {}

void TRgnInputObject::KeyDown(int& key, TShiftState shift) {
  if (shift & ssShift) ShiftDown = true;
  if (key == vk::Up && OnUpKey) OnUpKey(this);
  if (key == vk::Down && OnDownKey) OnDownKey(this);
}

void TRgnInputObject::KeyUp(int&, TShiftState shift) {
  if (!(shift & ssShift)) ShiftDown = false;
}

void TRgnInputObject::KeyPress(char& ch) {
  if (ch != '\t') return;
  auto life = Life();
  if (ShiftDown) FocusPrev(); else FocusNext();
  if (life.expired()) return;
  if (TRgnScreen* s = OwnerScreen()) s->RefreshObject(this);
}

bool TRgnInputObject::MouseWheelDown(TShiftState, TPoint) { return false; }
bool TRgnInputObject::MouseWheelUp(TShiftState, TPoint) { return false; }

void TRgnInputObject::SetFocus() {
  TRgnWindow* w = OwnerWindow();
  if (!w) return;
  TRgnInputObject* old = w->Focused;
  w->Focused = this;
  auto oldLife = old ? old->Life() : std::weak_ptr<void>();
  DoEnter();
  if (old && !oldLife.expired()) {
    old->DoExit();
    if (!oldLife.expired()) old->Draw();
  }
}

bool TRgnInputObject::IsFocused() const {
  TRgnWindow* w = OwnerWindow();
  return w && w->Focused == this;
}

std::vector<TRgnInputObject*> TRgnInputObject::FocusCandidates() const {
  std::vector<TRgnInputObject*> out;
  auto* parent = dynamic_cast<TRgnContainer*>(ParentObject());
  if (!parent) return out;
  for (const auto& o : parent->Items())
    if (auto* in = dynamic_cast<TRgnInputObject*>(o.get()); in && in->TabStop()) out.push_back(in);
  return out;
}

void TRgnInputObject::MoveFocusTo(TRgnInputObject* target) {
  TRgnWindow* w = OwnerWindow();
  if (!w || !target) return;
  w->Focused = target;
  auto life = Life();
  auto targetLife = target->Life();
  DoExit();
  if (!life.expired()) Draw();
  if (targetLife.expired()) return;
  target->DoEnter();
  if (!targetLife.expired()) target->Draw();
}

void TRgnInputObject::FocusNext() {
  auto c = FocusCandidates();
  if (c.empty()) return;
  auto it = std::find(c.begin(), c.end(), this);
  if (it == c.end()) return MoveFocusTo(c.front());
  ++it;
  MoveFocusTo(it == c.end() ? c.front() : *it);
}

void TRgnInputObject::FocusPrev() {
  auto c = FocusCandidates();
  if (c.empty()) return;
  auto it = std::find(c.begin(), c.end(), this);
  if (it == c.end() || it == c.begin()) return MoveFocusTo(c.back());
  MoveFocusTo(*(it - 1));
}

void TRgnInputObject::FocusFirst() {
  auto c = FocusCandidates();
  if (!c.empty()) MoveFocusTo(c.front());
}

void TRgnInputObject::FocusLast() {
  auto c = FocusCandidates();
  if (!c.empty()) MoveFocusTo(c.back());
}
