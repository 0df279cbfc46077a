#include "rgn/core/screen.h"

#include <algorithm>

#include "rgn/core/container.h"

namespace {
std::vector<TRgnScreen*>& Live() {
  static std::vector<TRgnScreen*> screens;
  return screens;
}
}  // namespace

const std::vector<TRgnScreen*>& TRgnScreen::LiveScreens() { return Live(); }

TRgnScreen::TRgnScreen(int width, int height, THost* host)
    : width_(width), height_(height), host_(host) {
  BackgroundColor = 0xFFFFFFFF;
  BackBuffer.SetSize(width, height);
  BackBuffer.CacheRows();
  Live().push_back(this);
}

TRgnScreen::~TRgnScreen() {
  // Windows are freed one by one, each leaving the list first.
  while (!windows_.empty()) {
    TRgnObject* w = windows_.front();
    windows_.erase(windows_.begin());
    w->SetParentLink(nullptr);
    delete w;
  }
  FlushClosed();
  Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
}

void TRgnScreen::ForgetObject(TRgnObject* obj) {
  if (Captured == obj) Captured = nullptr;
  if (Hovered == obj) Hovered = nullptr;
  if (Popup == obj) Popup = nullptr;
  for (TRgnObject* o : windows_)
    if (auto* w = dynamic_cast<TRgnWindow*>(o); w && static_cast<TRgnObject*>(w->Focused) == obj)
      w->Focused = nullptr;
  closed_.erase(std::remove(closed_.begin(), closed_.end(), obj), closed_.end());
}

// --- Windows -------------------------------------------------------------------------------

void TRgnScreen::AddWindow(TRgnObject* obj) {
  if (!obj) return;
  obj->DetachFromParent();
  closed_.erase(std::remove(closed_.begin(), closed_.end(), obj), closed_.end());
  obj->SetParentLink(this);
  if (auto* w = dynamic_cast<TRgnWindow*>(obj); w && w->Style == TRgnWindow::StyleModal && !w->Shade) {
    auto* shade = new TRgnWindow(width_, height_, 0, 0);
    shade->SetStyle(TRgnWindow::StylePlain);
    shade->SetColor(0x80202020);
    w->Shade = shade;
    AddWindow(shade);
  }
  windows_.erase(std::remove(windows_.begin(), windows_.end(), obj), windows_.end());
  windows_.push_back(obj);
  if (windows_.size() >= 2) windows_[windows_.size() - 2]->Draw();
}

TRgnInputObject* TRgnScreen::FocusedObject() const {
  auto* w = dynamic_cast<TRgnWindow*>(TopWindow());
  return w ? w->Focused : nullptr;
}

std::vector<TRgnObject*> TRgnScreen::ObjectsAt(TPoint p, TRgnContainer* container) const {
  std::vector<TRgnObject*> out;
  const std::vector<TRgnObject*>& list = container ? container->Items() : windows_;
  for (TRgnObject* o : list)
    if (o->Visible() && o->Region().Contains(p.X - o->Left, p.Y - o->Top)) out.push_back(o);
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
  while (auto* c = dynamic_cast<TRgnContainer*>(hit)) {
    p.X -= c->Left;
    p.Y -= c->Top;
    auto hits = ObjectsAt(p, c);
    if (hits.empty()) return c;
    hit = hits.back();
  }
  return hit;
}

// --- Painting ------------------------------------------------------------------------------

void TRgnScreen::RebuildBackground() {
  BackgroundComposite = std::make_unique<TBitmap>(width_, height_);
  BackgroundComposite->Clear(BackgroundColor);
  if (BackgroundImage && !BackgroundImage->Empty() && width_ > 0 && height_ > 0) {
    TCanvas g(*BackgroundComposite);
    const int w = BackgroundImage->Width(), h = BackgroundImage->Height();
    switch (BackgroundMode) {
      case 0:
        g.DrawImageAlpha(BackgroundImage.get(), 0, 0, float(w), float(h), 0);
        break;
      case 1:
        for (int y = 0; y < height_; y += h)
          for (int x = 0; x < width_; x += w) g.DrawImageAlpha(BackgroundImage.get(), float(x), float(y), float(w), float(h), 0);
        break;
      case 2:
        g.DrawImageAlpha(BackgroundImage.get(), 0, 0, float(width_), float(height_), 0);
        break;
      default:
        break;
    }
  }
  SplitARGB(*BackgroundComposite, BackgroundColorBmp, BackgroundMaskBmp);
  BackgroundColorBmp.CacheRows();
  BackgroundMaskBmp.CacheRows();
}

void TRgnScreen::Compose(bool rebuildBackground) {
  if (rebuildBackground || !BackgroundComposite) RebuildBackground();
  if (BackBuffer.BytesPerPixel != 3) BackBuffer.CacheRows();
  BlendThroughMask(BackBuffer, BackgroundColorBmp, BackgroundMaskBmp, 0, 0);
  for (TRgnObject* o : windows_) {
    if (!o->Visible() || !o->Buffer()) continue;
    AlphaBlendBitmap(BackBuffer, *o->Buffer(), o->Left, o->Top, TRect{0, 0, o->Width() - 1, o->Height() - 1});
  }
}

void TRgnScreen::Paint() {
  if (host_) host_->Present(BackBuffer.Data(), BackBuffer.Width(), BackBuffer.Height(), BackBuffer.Stride());
}

void TRgnScreen::RefreshObject(TRgnObject* obj) {
  if (!obj) return;
  obj->Draw();
  for (TRgnObject* p = obj->ParentObject(); p; p = p->ParentObject()) p->Draw();
  Compose(false);
  Paint();
}

void TRgnScreen::SetBackgroundMode(std::uint8_t mode) {
  BackgroundMode = mode;
  if (host_) host_->Invalidate();
}

bool TRgnScreen::SetBackgroundImage(const std::string& fileName) {
  BackgroundFile = fileName;
  BackgroundImage = LoadImageFile(fileName);
  RebuildBackground();
  if (host_) host_->Invalidate();
  return BackgroundImage != nullptr;
}

void TRgnScreen::FlushClosed() {
  bool freed = false;
  while (!closed_.empty()) {
    TRgnObject* o = closed_.front();
    closed_.erase(closed_.begin());
    o->SetParentLink(nullptr);
    delete o;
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

void TRgnScreen::HostPaint() {
  if (!BackgroundComposite) Compose(true);
  Paint();
}

void TRgnScreen::HostResize(int width, int height) {
  width_ = width;
  height_ = height;
  BackBuffer.SetSize(width, height);
  BackBuffer.CacheRows();
  Compose(true);
  Paint();
}

void TRgnScreen::HostMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  lastMouse_ = {x, y};
  TRgnObject* hit = HitTest(TPoint{x, y});
  if (!hit) return;
  if (Popup && hit != Popup && hit->OwnerWindow() != Popup) {
    TRgnWindow* popup = Popup;
    popup->Close();
    Popup = nullptr;
  }
  if (hit->ParentObject()) {
    for (TRgnObject* p = hit->ParentObject(); p; p = p->ParentObject())
      if (dynamic_cast<TRgnWindow*>(p)) p->SetZIndex(p->TopZIndex());
    Compose(false);
    Paint();
  }
  Captured = hit;
  hit->MouseDown(button, shift, x - hit->AbsLeft(), y - hit->AbsTop());
}

void TRgnScreen::HostMouseMove(TShiftState shift, int x, int y) {
  lastMouse_ = {x, y};
  if (Captured) {
    Captured->MouseMove(shift, x - Captured->AbsLeft(), y - Captured->AbsTop());
    return;
  }
  TPoint p{x - Left, y - Top};
  TRgnObject* hit = HitTest(p);
  if (!hit) {
    if (Hovered) {
      TRgnObject* old = Hovered;
      Hovered = nullptr;
      old->MouseLeave();
    }
    return;
  }
  if (hit != Hovered) {
    hit->MouseEnter();
    if (Hovered) {
      try {
        Hovered->MouseLeave();
      } catch (...) {
        // An error of the old object's leave handler does not stop the hover change.
      }
    }
    Hovered = hit;
  }
  hit->MouseMove(shift, p.X, p.Y);
}

void TRgnScreen::HostMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  lastMouse_ = {x, y};
  if (Captured) {
    TRgnObject* c = Captured;
    Captured = nullptr;
    c->MouseUp(button, shift, x - c->AbsLeft(), y - c->AbsTop());
    return;
  }
  if (TRgnObject* hit = HitTest(TPoint{x, y})) hit->MouseUp(button, shift, x - hit->Left, y - hit->Top);
}

void TRgnScreen::HostClick() {
  TRgnObject* hit = HitTest(CursorPos());
  if (hit && hit == Captured) hit->Click();
}

void TRgnScreen::HostDblClick() {
  if (TRgnObject* hit = HitTest(CursorPos())) hit->DblClick();
}

bool TRgnScreen::HostMouseWheel(bool down, TShiftState shift, TPoint pos) {
  TRgnInputObject* f = FocusedObject();
  if (f && !f->IsBusy()) {
    TPoint local{pos.X - f->AbsLeft(), pos.Y - f->AbsTop()};
    if (down) f->MouseWheelDown(shift, local); else f->MouseWheelUp(shift, local);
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
  if (TRgnInputObject* f = FocusedObject()) f->KeyDown(key, shift);
  if (OnKeyDown) OnKeyDown(key, shift);
}

void TRgnScreen::HostKeyUp(int& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(key, shift);
  if (TRgnInputObject* f = FocusedObject()) f->KeyUp(key, shift);
}

void TRgnScreen::HostKeyPress(char& ch) {
  if (OnKeyPress) OnKeyPress(ch);
  if (TRgnInputObject* f = FocusedObject()) f->KeyPress(ch);
}
