#include "rgn/core/container.h"

#include <algorithm>

#include "platform/text/case_mapping.h"
#include "rgn/core/button.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"

// --- TRgnContainer -------------------------------------------------------------------------

TRgnContainer::TRgnContainer(int width, int height) : TRgnObject(width, height) {}
TRgnContainer::TRgnContainer(const TRegion& region) : TRgnObject(region) {}

TRgnContainer::~TRgnContainer() { ClearChildren(); }

int TRgnContainer::AddChild(TRgnObject* obj) {
  if (!obj || std::find(items_.begin(), items_.end(), obj) != items_.end()) return -1;
  obj->DetachFromParent();
  obj->SetParentLink(this);
  obj->Draw();
  items_.push_back(obj);
  return int(items_.size()) - 1;
}

void TRgnContainer::DeleteChild(TRgnObject* obj) {
  auto it = std::find(items_.begin(), items_.end(), obj);
  if (it == items_.end()) return;
  delete obj;
  items_.erase(std::find(items_.begin(), items_.end(), obj));
}

void TRgnContainer::ClearChildren() {
  // Children are freed while still listed (their destructors may look at their parent), then the
  // list is emptied.
  std::vector<TRgnObject*> children = items_;
  for (TRgnObject* c : children) {
    delete c;
    items_.erase(std::remove(items_.begin(), items_.end(), c), items_.end());
  }
  items_.clear();
}

void TRgnContainer::RemoveAndFree(TRgnObject* obj) {
  auto it = std::find(items_.begin(), items_.end(), obj);
  if (it == items_.end()) return;
  items_.erase(it);
  delete obj;
  Draw();
}

TRgnObject* TRgnContainer::FindByName(const std::string& name) const {
  const std::string wanted = UpperCase(name);
  for (TRgnObject* c : items_) {
    if (UpperCase(c->Name) == wanted) return c;
    if (auto* sub = dynamic_cast<TRgnContainer*>(c))
      if (TRgnObject* found = sub->FindByName(name)) return found;
  }
  return nullptr;
}

bool TRgnContainer::Contains(const TRgnObject* obj) const {
  for (TRgnObject* c : items_) {
    if (c == obj) return true;
    if (auto* sub = dynamic_cast<TRgnContainer*>(c); sub && sub->Contains(obj)) return true;
  }
  return false;
}

TRgnInputObject* TRgnContainer::FindFocused() const {
  for (TRgnObject* c : items_) {
    if (auto* in = dynamic_cast<TRgnInputObject*>(c); in && in->IsFocused()) return in;
    if (auto* sub = dynamic_cast<TRgnContainer*>(c))
      if (TRgnInputObject* f = sub->FindFocused()) return f;
  }
  return nullptr;
}

TPoint TRgnContainer::ContentSize() const {
  TPoint p{0, 0};
  for (TRgnObject* c : items_) {
    p.X = std::max(p.X, c->Right());
    p.Y = std::max(p.Y, c->Bottom());
  }
  return p;
}

void TRgnContainer::OffsetChildren(int dx, int dy) {
  for (TRgnObject* c : items_) {
    c->Left += dx;
    c->Top += dy;
  }
}

void TRgnContainer::CenterOnScreen() {
  TRgnScreen* s = OwnerScreen();
  if (!s) return;
  Left = (s->Width() - Width()) / 2;
  Top = (s->Height() - Height()) / 2;
}

void TRgnContainer::DrawChildren() {
  TBitmap& picture = EnsureBuffer();
  for (TRgnObject* c : items_) {
    if (!c->Visible() || !c->Buffer()) continue;
    TRect r = IntersectRect(TRect{c->Left, c->Top, c->Right(), c->Bottom()}, TRect{0, 0, Width(), Height()});
    if (r.Width() <= 0) continue;
    const int sx = c->Left < 0 ? -c->Left : 0;
    const int sy = c->Top < 0 ? -c->Top : 0;
    AlphaBlendBitmap(picture, *c->Buffer(), r.Left, r.Top, TRect{sx, sy, sx + r.Width(), sy + r.Height()});
  }
}

void TRgnContainer::Draw() {
  TRgnObject::Draw();
  DrawChildren();
}

// --- TRgnWindow ----------------------------------------------------------------------------

TRgnWindow::TRgnWindow(int width, int height, int cornerW, int cornerH)
    : TRgnContainer(TRegion::RoundRect(0, 0, width, height, cornerW, cornerH)) {
  width_ = width;
  height_ = height;
  CornerW = std::uint16_t(cornerW);
  CornerH = std::uint16_t(cornerH);
  Dragging = false;
  Movable = true;
  font_.Name = "Trebuchet MS";
  font_.Size = 14;
  color_ = 0xFF404040;
  ShowClose = true;
  Style = StyleNormal;
  Shade = nullptr;
  CreateCloseButton();
}

TRgnWindow::~TRgnWindow() {
  if (HintOf) {
    HintOf->HintWindow = nullptr;
    HintOf = nullptr;
  }
  Focused = nullptr;
  // Children go while the window part still exists, so their destructors see a plain container.
  ClearChildren();
  CloseButton = nullptr;
}

void TRgnWindow::CreateCloseButton() {
  auto* b = new TRgnButton(19, 19, 8, 8);
  TBitmap cross(48, 48);
  {
    TCanvas c(cross);
    const float m = 48 / 3.2f - 48 / 32.0f;  // 13.5
    for (auto [color, width] : {std::pair<TArgb, float>{0x20000000, 11}, {0xFFFFFFFF, 7}}) {
      c.DrawStyledLine(m, m, 48 - m, 48 - m, color, width);
      c.DrawStyledLine(48 - m, m, m, 48 - m, color, width);
    }
  }
  b->SetImage(&cross);
  b->FontRef().Color = 0xFFFFFF;
  b->SetColor(0xFFAF3F3F);
  b->Top = 8;
  b->Left = Width() - 19 - 8;
  b->SetTabStop(false);
  b->Draw();
  b->OnClick = [this](TRgnObject*) { Close(); };
  CloseButton = b;
  AddChild(b);
}

void TRgnWindow::SetCaption(const std::string& s) {
  Caption = s;
  Draw();
}

void TRgnWindow::SetShowClose(bool b) {
  ShowClose = b;
  if (!b && CloseButton) {
    TRgnButton* cb = CloseButton;
    CloseButton = nullptr;
    DeleteChild(cb);
  }
}

void TRgnWindow::SetStyle(std::uint8_t s) {
  Style = s;
  if (Shade && s != StyleModal) {
    TRgnWindow* shade = Shade;
    Shade = nullptr;
    shade->Close();
  }
  if (s == StyleNormal) {
    ShowClose = true;
    if (!CloseButton) CreateCloseButton();
  } else if (s == StylePlain || s == StylePopup) {
    ShowClose = false;
    Movable = false;
    if (CloseButton) {
      TRgnButton* cb = CloseButton;
      CloseButton = nullptr;
      items_.erase(std::remove(items_.begin(), items_.end(), cb), items_.end());
      delete cb;
    }
    if (s == StylePopup)
      if (TRgnScreen* screen = OwnerScreen()) screen->Popup = this;
  } else if (s == StyleModal) {
    ShowClose = true;
    TRgnScreen* screen = OwnerScreen();
    if (!Shade && screen) {
      auto* shade = new TRgnWindow(screen->Width(), screen->Height(), 0, 0);
      shade->SetStyle(StylePlain);
      screen->AddWindow(shade);
      shade->SetColor(0x80202020);
      Shade = shade;
      SetZIndex(TopZIndex());  // directly above the shade
    }
  }
  Draw();
}

void TRgnWindow::Close() {
  if (OnClose) OnClose(this);
  if (Shade) {
    TRgnWindow* shade = Shade;
    Shade = nullptr;
    shade->Close();
  }
  TRgnScreen* screen = OwnerScreen();
  DetachFromParent();
  if (screen) {
    auto& closed = screen->ClosedWindows();
    if (std::find(closed.begin(), closed.end(), this) == closed.end()) closed.push_back(this);
    if (Style == StylePopup && screen->Popup == this) screen->Popup = nullptr;
  }
}

bool TRgnWindow::IsActive() const {
  if (!parent_) return true;
  auto& list = parent_->ChildList();
  return !list.empty() && list.back() == this;
}

void TRgnWindow::Draw() {
  TRgnObject::Draw();
  TBitmap& picture = *buffer_;
  {
    TCanvas g(picture);
    g.Font = font_;
    const int rx = CornerW, ry = CornerH;
    auto m = [](int v) { return std::max(v, 8); };
    const int w = Width() - 2, h = Height() - 2;
    const std::uint8_t a = std::uint8_t(std::min<int>(Alpha, 255));
    switch (Style) {
      case StyleNormal:
      case StyleModal:
        g.FillRoundRect(0, 0, w, h, rx, ry, 1.6f, WithAlpha(BlendColors(color_, 0xFF000000, 30), a),
                        WithAlpha(color_, a));
        g.DrawTextInRect(Caption, TRect{m(rx), m(ry), m(rx) + Width() - 32, m(ry) + 32},
                         WithAlpha(0xFFFFFFFF, a), 0, 0, 0, saNear, saNear);
        if (!IsActive()) g.FillRoundRect(0, 0, w, h, rx, ry, 0, 0, WithAlpha(0xFFFFFFFF, 64));
        break;
      case StylePlain:
        g.FillRoundRect(0, 0, w, h, rx, ry, 1.2f, BlendColors(color_, 0xFF000000, 30), color_);
        g.DrawTextInRect(Caption, TRect{m(rx), m(ry), m(rx) + Width() - m(rx), m(ry) + Height() - m(ry)},
                         WithAlpha(0xFFFFFFFF, a), 0, 0, 0, saNear, saNear);
        break;
      case StylePopup:
        g.FillRoundRect(0, 0, w, h, rx, ry, 1.2f, 0, color_);
        break;
      default:
        break;
    }
  }
  DrawChildren();
}

void TRgnWindow::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TRgnScreen* screen = OwnerScreen();
  if (screen) {
    if (TRgnObject* child = screen->HitTest(TPoint{x, y}, this)) {
      child->MouseDown(button, shift, x - child->Left, y - child->Top);
      return;
    }
  }
  SetZIndex(TopZIndex());
  Dragging = true;
  if (screen) DragStart = screen->CursorPos();
  if (Movable) {
    Alpha = 208;
    if (screen) screen->RefreshObject(this);
  }
  TRgnObject::MouseDown(button, shift, x, y);
}

void TRgnWindow::MouseMove(TShiftState shift, int x, int y) {
  if (Dragging && Movable) {
    if (TRgnScreen* screen = OwnerScreen()) {
      TPoint c = screen->CursorPos();
      Left = c.X + (Left - DragStart.X);
      Top = c.Y + (Top - DragStart.Y);
      DragStart = c;
      screen->Compose(false);
      screen->Paint();
    }
  }
  TRgnObject::MouseMove(shift, x, y);
}

void TRgnWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  Dragging = false;
  Alpha = 255;
  Draw();
  if (TRgnScreen* screen = OwnerScreen()) {
    screen->Compose(false);
    screen->Paint();
  }
  TRgnObject::MouseUp(button, shift, x, y);
}

// --- TRgnPanel -----------------------------------------------------------------------------

TRgnPanel::TRgnPanel(int width, int height)
    : TRgnContainer(TRegion::RoundRect(0, 0, width, height, 4, 4)) {
  width_ = width;
  height_ = height;
  color_ = BlendColors(0xFF404040, 0xFF000080, 80);
}

void TRgnPanel::SetBorderColor(TArgb c) {
  BorderColor = c;
  Draw();
}

void TRgnPanel::Draw() {
  TRgnObject::Draw();
  {
    TCanvas g(*buffer_);
    g.FillRoundRect(0, 0, Width() - 1, Height() - 1, CornerW, CornerH, 1.2f, BorderColor, color_);
  }
  DrawChildren();
}

// --- TRgnInfoWnd ---------------------------------------------------------------------------

TRgnInfoWnd::TRgnInfoWnd(int width, int height, int cornerW, int cornerH)
    : TRgnWindow(width, height, cornerW, cornerH) {
  SetStyle(StylePlain);
  label_ = new TRgnLabel(width - 16, height - 16);
  label_->Left = 8;
  label_->Top = 8;
  label_->FontRef().Size = 12;
  label_->FontRef().Color = 0;
  color_ = 0xFFE0E0E0;
  label_->SetAlignment(saCenter);
  label_->SetLineAlignment(saCenter);
  AddChild(label_);
}

void TRgnInfoWnd::SetText(const std::string& s) {
  label_->SetText(s);
  Draw();
}

void TRgnInfoWnd::Draw() {
  TRgnWindow::Draw();
  DrawChildren();
}
