#include "rgn/core/screen.h"

#include <algorithm>
#include <cstring>

#include <cmath>

#include "platform/image/device_scale.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "rgn/core/compositor.h"
#include "rgn/core/event.h"
#include "rgn/core/window.h"

TRgnScreen::TRgnScreen(int width, int height, THost* host)
    : width_(width), height_(height), host_(host) {
  backBuffer_.SetSize(DeviceWidth(), DeviceHeight());
  backBuffer_.CacheRows();
}

int TRgnScreen::DeviceWidth() const { return DeviceCoord(width_, DrawScale()); }
int TRgnScreen::DeviceHeight() const { return DeviceCoord(height_, DrawScale()); }
TRect TRgnScreen::DeviceArea(const TRect& area) const { return DeviceRect(area, 0, 0, DrawScale()); }

void TRgnScreen::ScaleChanged() {
  if (host_) host_->SetScale(DrawScale());
  backBuffer_.SetSize(DeviceWidth(), DeviceHeight());
  backBuffer_.CacheRows();
  // Every picture is drawn again at the new scale: a window's drawing reads its children's
  // pictures, which are painted again as they are read (TRgnObject::PictureStale).
  for (const auto& o : windows_) o->Draw();
  Compose(true);
  Paint();
}

TRgnScreen::~TRgnScreen() {
  // One window at a time, each out of the list before it goes.
  while (!windows_.empty()) {
    std::unique_ptr<TRgnObject> w = std::move(windows_.front());
    windows_.erase(windows_.begin());
    w->SetParentLink(nullptr);
    w.reset();
  }
  FlushClosed();
}

void TRgnScreen::ObjectDestroyed(TRgnObject* obj) {
  if (captured_ == obj) captured_ = nullptr;
  if (hovered_ == obj) hovered_ = nullptr;
  if (popup_ == obj) popup_ = nullptr;
  for (const auto& o : windows_) o->ForgetDescendant(obj);
  CloseHint(obj);
}

void TRgnScreen::ChildrenChanged() {
  windowsChanged_ = true;
  pending_ = true;
  for (const auto& o : windows_)
    if (TRgnWindow* w = o->AsWindow()) w->StackChanged();
}

// --- Hints ---------------------------------------------------------------------------------

void TRgnScreen::ShowHint(TRgnObject* obj) {
  TFont f;
  f.Name = "Trebuchet MS";
  f.Size = 11;
  f.Color = TWinColor(0xFFFFFF);
  const std::string text = OneLineFeedPerBreak(obj->Hint);
  const int tw = int(std::nearbyint(TextWidth(f, text)));
  const int th = int(std::nearbyint(TextHeight(f, text)));
  CloseHint(obj);  // an earlier pop-up still open: replace it
  auto owned = std::make_unique<TRgnWindow>(tw + 24, th + 16, 4, 4);
  TRgnWindow* hint = owned.get();
  obj->hintWindow_ = hint;
  hint->hintOf_ = obj;
  hint->SetFont(f);
  hint->SetStyle(TRgnWindow::StylePlain);
  hint->SetColor(0xD0202020);
  // Just under the object; kept inside the screen, above the object when there is no room
  // under it (a list's last rows, a button at the bottom edge), so that no line is cut off.
  int left = obj->AbsLeft(), top = obj->AbsTop() + obj->Height();
  if (left + hint->Width() > width_) left = std::max(0, width_ - hint->Width());
  if (top + hint->Height() > height_ && obj->AbsTop() - hint->Height() >= 0) top = obj->AbsTop() - hint->Height();
  hint->SetPos(left, top);
  hint->SetCaption(text);
  AddWindow(std::move(owned));
  RefreshObject(hint);
}

void TRgnScreen::CloseHint(TRgnObject* obj) {
  if (!obj->hintWindow_) return;
  TRgnWindow* hint = obj->hintWindow_;
  obj->hintWindow_ = nullptr;
  hint->hintOf_ = nullptr;
  hint->Close();
}

// --- Windows -------------------------------------------------------------------------------

TRgnObject* TRgnScreen::AddWindow(std::unique_ptr<TRgnObject> obj) {
  if (!obj) return nullptr;
  TRgnObject* raw = obj.get();
  // A window that opens over the pointer's object (the dialog its button opened) takes its hint
  // away: the hint would stand over the new window.
  if (TRgnWindow* w = raw->AsWindow(); w && !w->HintOf() && hovered_ && hovered_->HintWindow()) CloseHint(hovered_);
  obj->SetParentLink(this);
  if (TRgnWindow* w = raw->AsWindow(); w && w->Style() == TRgnWindow::StyleModal && !w->Shade()) {
    // The shade goes in first, directly under the modal window, and takes every click behind it.
    auto shade = std::make_unique<TRgnWindow>(width_, height_, 0, 0);
    shade->SetStyle(TRgnWindow::StylePlain);
    shade->SetColor(0x80202020);
    w->shade_ = shade.get();
    AddWindow(std::move(shade));
  }
  windows_.push_back(std::move(obj));
  ChildrenChanged();
  if (windows_.size() >= 2) windows_[windows_.size() - 2]->Draw();
  return raw;
}

TRgnObject* TRgnScreen::AddWindowCentred(std::unique_ptr<TRgnObject> obj) {
  if (obj) obj->SetPos((width_ - obj->Width()) / 2, (height_ - obj->Height()) / 2);
  return AddWindow(std::move(obj));
}

void TRgnScreen::AddWindow(TRgnObject* obj) {
  if (!obj) return;
  std::unique_ptr<TRgnObject> owned = obj->DetachFromParent();
  if (!owned) {
    for (auto it = closed_.begin(); it != closed_.end(); ++it)
      if (it->get() == obj) {
        owned = std::move(*it);
        closed_.erase(it);
        break;
      }
  }
  if (!owned && !obj->Parent()) owned.reset(obj);  // a fresh object made with new
  if (owned) AddWindow(std::move(owned));
}

TRgnObject* TRgnScreen::InputWindow() const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    const TRgnWindow* w = (*it)->AsWindow();
    if (!w || !w->HintOf()) return it->get();
  }
  return nullptr;
}

TRgnInputObject* TRgnScreen::FocusedObject() const {
  TRgnObject* top = InputWindow();
  TRgnWindow* w = top ? top->AsWindow() : nullptr;
  return w ? w->Focused() : nullptr;
}

std::vector<TRgnObject*> TRgnScreen::ObjectsAt(TPoint p, TRgnContainer* container) const {
  std::vector<TRgnObject*> out;
  const auto& list = container ? container->Items() : windows_;
  for (const auto& o : list)
    if (o->Visible() && o->Region().Contains(p.X - o->Left(), p.Y - o->Top())) out.push_back(o.get());
  return out;
}

TRgnObject* TRgnScreen::HitTest(TPoint p, TRgnContainer* container) const {
  if (container) {
    auto hits = ObjectsAt(p, container);
    return hits.empty() ? nullptr : hits.back();
  }
  auto top = ObjectsAt(p, nullptr);
  if (top.empty()) return nullptr;
  TRgnObject* hit = top.back();
  while (TRgnContainer* c = hit->AsContainer()) {
    p.X -= c->Left();
    p.Y -= c->Top();
    auto hits = ObjectsAt(p, c);
    if (hits.empty()) return c;
    hit = hits.back();
  }
  return hit;
}

// --- Painting ------------------------------------------------------------------------------

void TRgnScreen::RebuildBackground() {
  // In device pixels: the picture is scaled to the device rectangles of its logical places.
  backgroundStale_ = false;
  const int deviceW = DeviceWidth(), deviceH = DeviceHeight();
  backgroundComposite_ = std::make_unique<TBitmap>(deviceW, deviceH);
  backgroundComposite_->Clear(backgroundColor_);
  if (backgroundImage_ && !backgroundImage_->Empty() && width_ > 0 && height_ > 0) {
    TCanvas g(*backgroundComposite_);
    const int w = backgroundImage_->Width(), h = backgroundImage_->Height();
    auto draw = [&](int x, int y, int dw, int dh) {
      const TRect d = DeviceArea(TRect{x, y, x + dw, y + dh});
      g.DrawImageAlpha(backgroundImage_.get(), float(d.Left), float(d.Top), float(d.Width()), float(d.Height()), 0);
    };
    switch (backgroundMode_) {
      case TBackgroundMode::Origin:
        draw(0, 0, w, h);
        break;
      case TBackgroundMode::Tiled:
        for (int y = 0; y < height_; y += h)
          for (int x = 0; x < width_; x += w) draw(x, y, w, h);
        break;
      case TBackgroundMode::Stretched:
        draw(0, 0, width_, height_);
        break;
    }
  }
  SplitARGB(*backgroundComposite_, backgroundColorBmp_, backgroundMaskBmp_);
  backgroundColorBmp_.CacheRows();
  backgroundMaskBmp_.CacheRows();
  // An opaque background (the usual case) is copied instead of blended, with the same result.
  backgroundOpaque_ = true;
  const std::uint32_t* px = backgroundComposite_->Data();
  for (std::size_t i = 0, n = std::size_t(deviceW) * deviceH; i < n && backgroundOpaque_; ++i)
    backgroundOpaque_ = (px[i] >> 24) == 255;
}

namespace {
// Where a top-level picture lands: its last column and row are not copied.
TRect ComposedPlace(const TRgnObject& o, int width, int height) {
  if (!o.Visible() || !o.HasPicture()) return TRect{};
  return IntersectRect(TRect{o.Left(), o.Top(), o.Left() + o.Width() - 1, o.Top() + o.Height() - 1},
                       TRect{0, 0, width, height});
}
}  // namespace

void TRgnScreen::ComposeArea(const TRect& area) {
  if (area.Empty()) return;
  if (backBuffer_.BytesPerPixel != 3) backBuffer_.CacheRows();
  // Over an opaque background, the lowest window in the area, when it covers all of it, goes over
  // the background in the same pass that copies it.
  const TRgnObject* under = nullptr;
  if (backgroundOpaque_) {
    for (const auto& o : windows_) {
      const TRect place = ComposedPlace(*o, width_, height_);
      if (IntersectRect(place, area).Empty()) continue;
      if (ContainsRect(place, area)) under = o.get();
      break;
    }
  }
  const TRect device = DeviceArea(area);
  if (under) {
    TRgnCompositor::ComposeOverBackground(backBuffer_, backgroundColorBmp_, *under, area);
  } else if (backgroundOpaque_) {
    for (int y = device.Top; y < device.Bottom; ++y)
      std::memcpy(backBuffer_.ScanLine(y) + device.Left * 3, backgroundColorBmp_.ScanLine(y) + device.Left * 3,
                  std::size_t(device.Width()) * 3);
  } else {
    BlendThroughMaskArea(backBuffer_, backgroundColorBmp_, backgroundMaskBmp_, device);
  }
  for (const auto& o : windows_) {
    const TRect place = ComposedPlace(*o, width_, height_);
    TRgnCompositor::MarkBlended(*o, place);
    const TRect r = IntersectRect(place, area);
    if (r.Empty() || o.get() == under) continue;
    const TRect local = OffsetRect(r, -o->Left(), -o->Top());
    const TBitmap& picture = *o->BufferFor(local);
    const TRect d = DeviceArea(r), origin = DeviceArea(TRect{o->Left(), o->Top(), o->Left(), o->Top()});
    AlphaBlendBitmap(backBuffer_, picture, d.Left, d.Top, OffsetRect(d, -origin.Left, -origin.Top));
  }
}

void TRgnScreen::UpdateWindows() {
  pending_ = false;
  for (std::size_t i = 0; i < windows_.size(); ++i) TRgnCompositor::UpdatePending(*windows_[i]);
}

void TRgnScreen::Compose(bool rebuildBackground) {
  UpdateWindows();
  // The background is laid out again only when something it is made of changed: a picture made
  // of the same settings is the same picture (at scale 2 one costs as much as the whole frame).
  (void)rebuildBackground;
  if (backgroundStale_ || !backgroundComposite_ || backgroundColorBmp_.Width() != DeviceWidth() ||
      backgroundColorBmp_.Height() != DeviceHeight())
    RebuildBackground();
  ComposeArea(TRect{0, 0, width_, height_});
  windowsChanged_ = false;
}

TRect TRgnScreen::ComposeChanged() {
  UpdateWindows();
  const TRect screen{0, 0, width_, height_};
  if (windowsChanged_ || backgroundStale_ || !backgroundComposite_ || backgroundColorBmp_.Width() != DeviceWidth() ||
      backgroundColorBmp_.Height() != DeviceHeight()) {
    Compose(false);
    return screen;
  }
  TDamage damage;
  for (const auto& o : windows_) TRgnCompositor::AddChangesTo(*o, damage, ComposedPlace(*o, width_, height_));
  for (const TRect& area : damage.Rects()) ComposeArea(area);
  return damage.Bounds();
}

void TRgnScreen::Paint(TRect dirty) {
  if (host_)
    host_->Present(backBuffer_.Data(), backBuffer_.Width(), backBuffer_.Height(), backBuffer_.Stride(),
                   DeviceArea(dirty));
}

void TRgnScreen::Update() {
  if (!pending_ && !windowsChanged_) return;
  const TRect done = ComposeChanged();
  if (!done.Empty()) Paint(done);
}

void TRgnScreen::RefreshObject(TRgnObject* obj) {
  if (!obj) return;
  obj->Draw();
  // Code that refreshes wants the picture seen now (a wait window before a long operation),
  // not after the batch of events it runs in.
  ShowNow();
}

void TRgnScreen::RefreshChildren(TRgnContainer* container) {
  if (container) container->Invalidate();
  Update();
}

void TRgnScreen::SetBackgroundMode(TBackgroundMode mode) {
  if (mode == backgroundMode_) return;
  backgroundMode_ = mode;
  // The picture is laid out again at the next composition, which covers the whole screen.
  backgroundStale_ = true;
  windowsChanged_ = true;
  if (host_) host_->Invalidate();
}

void TRgnScreen::SetBackgroundColor(TArgb color) {
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  backgroundStale_ = true;
  windowsChanged_ = true;
  if (host_) host_->Invalidate();
}

bool TRgnScreen::SetBackgroundImage(const std::string& fileName) {
  if (fileName == backgroundFile_ && backgroundImage_) return true;
  backgroundFile_ = fileName;
  backgroundImage_ = LoadImageFile(fileName);
  backgroundStale_ = true;
  windowsChanged_ = true;  // the next composition covers the whole screen
  if (host_) host_->Invalidate();
  return backgroundImage_ != nullptr;
}

void TRgnScreen::FlushClosed() {
  bool freed = false;
  while (!closed_.empty()) {
    std::unique_ptr<TRgnObject> o = std::move(closed_.front());
    closed_.erase(closed_.begin());
    o->SetParentLink(nullptr);
    o.reset();
    freed = true;
  }
  if (freed && !windows_.empty()) RefreshObject(TopWindow());
}

// --- Host services -------------------------------------------------------------------------

TPoint TRgnScreen::CursorPos() const { return host_ ? host_->CursorPos() : lastMouse_; }

void TRgnScreen::SetCursor(TCursorKind kind) {
  if (host_) host_->SetCursor(kind);
}

std::string TRgnScreen::ClipboardText() const { return host_ ? host_->ClipboardText() : std::string(); }

void TRgnScreen::SetClipboardText(const std::string& text) {
  if (host_) host_->SetClipboardText(text);
}

// --- Host events ---------------------------------------------------------------------------
// Dispatch never touches an object after a call that may have freed it (a handler may close or
// delete the very object it belongs to): such calls come last, or Life() is checked after them.

void TRgnScreen::HostPaint() {
  if (!backgroundComposite_) Compose(true);
  Paint();
}

void TRgnScreen::HostResize(int width, int height) {
  width_ = width;
  height_ = height;
  backBuffer_.SetSize(DeviceWidth(), DeviceHeight());
  backBuffer_.CacheRows();
  Compose(true);
  Paint();
}

void TRgnScreen::HostMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  lastMouse_ = {x, y};
  TRgnObject* hit = HitTest(TPoint{x, y});
  if (!hit) return;
  if (popup_ && hit != popup_ && hit->OwnerWindow() != popup_) {
    TRgnWindow* popup = popup_;
    popup_ = nullptr;
    auto life = hit->Life();
    popup->Close();
    if (life.expired()) return;  // the pop-up's OnClose freed the object under the mouse
  }
  if (hit->ParentObject()) {
    for (TRgnObject* p = hit->ParentObject(); p; p = p->ParentObject())
      if (p->AsWindow()) p->SetZIndex(p->TopZIndex());
    Compose(false);
    Paint();
  }
  captured_ = hit;
  hit->MouseDown(button, shift, x - hit->AbsLeft(), y - hit->AbsTop());
}

void TRgnScreen::HostMouseMove(TShiftState shift, int x, int y) {
  lastMouse_ = {x, y};
  if (captured_) {
    captured_->MouseMove(shift, x - captured_->AbsLeft(), y - captured_->AbsTop());
    return;
  }
  TPoint p{x, y};
  TRgnObject* hit = HitTest(p);
  if (!hit) {
    if (hovered_) {
      TRgnObject* old = hovered_;
      hovered_ = nullptr;
      auto oldLife = old->Life();
      old->MouseLeave();
      if (!oldLife.expired()) CloseHint(old);
    }
    return;
  }
  auto life = hit->Life();
  if (hit != hovered_) {
    hit->MouseEnter();
    if (!life.expired() && !hit->Hint.empty()) ShowHint(hit);
    if (hovered_) {
      TRgnObject* old = hovered_;
      hovered_ = nullptr;
      auto oldLife = old->Life();
      try {
        old->MouseLeave();
      } catch (...) {
        // An error of the old object's leave handler does not stop the hover change.
      }
      if (!oldLife.expired()) CloseHint(old);
    }
    if (life.expired()) return;
    hovered_ = hit;
  }
  hit->MouseMove(shift, p.X, p.Y);
}

void TRgnScreen::HostMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  lastMouse_ = {x, y};
  if (captured_) {
    TRgnObject* c = captured_;
    captured_ = nullptr;
    c->MouseUp(button, shift, x - c->AbsLeft(), y - c->AbsTop());
    return;
  }
  if (TRgnObject* hit = HitTest(TPoint{x, y})) hit->MouseUp(button, shift, x - hit->Left(), y - hit->Top());
}

void TRgnScreen::HostClick() {
  TRgnObject* hit = HitTest(CursorPos());
  if (hit && hit == captured_) hit->Click();
}

void TRgnScreen::HostDblClick() {
  if (TRgnObject* hit = HitTest(CursorPos())) hit->DblClick();
}

bool TRgnScreen::HostMouseWheel(bool down, TShiftState shift, TPoint pos) {
  if (TRgnInputObject* f = FocusedObject()) {
    if (f->IsBusy()) return true;
    TPoint local{pos.X - f->AbsLeft(), pos.Y - f->AbsTop()};
    if (down ? f->MouseWheelDown(shift, local) : f->MouseWheelUp(shift, local)) return true;
  }
  // Not taken by the focused object (a check box, a button, none): the innermost object under
  // the pointer that scrolls takes it, so a test's questions scroll under the wheel.
  for (TRgnObject* o = HitTest(pos); o; o = o->ParentObject()) {
    if (o->IsBusy()) break;
    if (o->MouseWheel(down, shift)) break;
  }
  return true;
}

void TRgnScreen::HostPreKeyDown(TKeyMsg& msg) {
  if (msg.Key < vk::Left || msg.Key > vk::Down) return;
  if (TRgnInputObject* f = FocusedObject()) f->ArrowKeyDown(msg);
}

void TRgnScreen::HostPreKeyUp(TKeyMsg& msg) {
  if (TRgnInputObject* f = FocusedObject()) f->PreKeyUp(msg);
}

void TRgnScreen::HostKeyDown(int& key, TShiftState shift) {
  TRgnObject* input = InputWindow();
  if (TRgnWindow* w = input ? input->AsWindow() : nullptr) {
    w->KeyDownPreview(key, shift);
    if (key == 0) return;  // taken by the window, which may be closed by now
  }
  shiftAtKey_ = (shift & ssShift) != 0;
  if (key == vk::Tab && (shift & ssCtrl) && StepPage(shift & ssShift)) {
    key = 0;
    return;
  }
  if (TRgnInputObject* f = FocusedObject()) f->KeyDown(key, shift);
  Fire(OnKeyDown, key, shift);
}

namespace {

// The first object, depth first, that shows its next page.
bool StepPageBelow(TRgnContainer& container, bool back) {
  for (TRgnObject* child : container.TabOrder()) {
    if (!child->Visible()) continue;
    if (child->StepPage(back)) return true;
    if (TRgnContainer* inner = child->AsContainer(); inner && StepPageBelow(*inner, back)) return true;
  }
  return false;
}

}  // namespace

bool TRgnScreen::StepPage(bool back) {
  TRgnObject* input = InputWindow();
  TRgnWindow* w = input ? input->AsWindow() : nullptr;
  if (!w) return false;
  // The pages round the focused object, else the first pages of the window.
  for (TRgnObject* o = w->Focused(); o; o = o->ParentObject())
    if (o->StepPage(back)) return true;
  return StepPageBelow(*w, back);
}

void TRgnScreen::HostKeyUp(int& key, TShiftState shift) {
  Fire(OnKeyUp, key, shift);
  if (TRgnInputObject* f = FocusedObject()) f->KeyUp(key, shift);
}

void TRgnScreen::HostKeyPress(char& ch) {
  Fire(OnKeyPress, ch);
  TRgnObject* input = InputWindow();
  if (TRgnWindow* w = input ? input->AsWindow() : nullptr; w && ch != 0) {
    w->KeyPreview(ch);
    if (ch == 0) return;  // taken by the window, which may be closed by now
  }
  if (TRgnInputObject* f = FocusedObject()) {
    f->KeyPress(ch);
  } else if (ch == '\t') {
    // Nothing has the focus yet (a page just shown): Tab enters the window at its first stop,
    // Shift+Tab at its last.
    TRgnWindow* w = input ? input->AsWindow() : nullptr;
    const auto ring = w ? TabRing(*w, nullptr) : std::vector<TRgnInputObject*>{};
    if (!ring.empty()) (shiftAtKey_ ? ring.back() : ring.front())->SetFocus();
  }
}

void TRgnScreen::HostTextInput(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    NextCodePoint(text, pos);
    if (pos == start + 1) {
      char ch = text[start];
      // A malformed byte is no character; control characters come as key presses of their own.
      if (static_cast<unsigned char>(ch) >= 32 && static_cast<unsigned char>(ch) < 0x80) HostKeyPress(ch);
    } else if (TRgnInputObject* f = FocusedObject()) {
      f->CharInput(text.substr(start, pos - start));
    }
  }
}
