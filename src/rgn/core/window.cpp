#include "rgn/core/window.h"

#include <algorithm>

#include "rgn/core/button.h"
#include "rgn/core/event.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"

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
  style_ = StyleNormal;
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

void TRgnWindow::ForgetDescendant(TRgnObject* obj) {
  if (Focused && static_cast<TRgnObject*>(Focused) == obj) Focused = nullptr;
}

void TRgnWindow::StackChanged() {
  if (IsActive() == drawnActive_) return;
  NeedsWholeRedraw();
  Invalidate();
}

void TRgnWindow::CreateCloseButton() {
  auto owned = std::make_unique<TRgnButton>(19, 19, 8, 8);
  TRgnButton* b = owned.get();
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
  b->FontRef().Color = TWinColor(0xFFFFFF);
  b->SetColor(0xFFAF3F3F);
  b->SetTop(8);
  b->SetLeft(Width() - 19 - 8);
  b->SetTabStop(false);
  b->Draw();
  b->OnClick = [this](TRgnObject*) { Close(); };
  CloseButton = b;
  AddChild(std::move(owned));
}

void TRgnWindow::SetCaption(const std::string& s) {
  if (s == caption_) return;
  caption_ = s;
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

void TRgnWindow::SetStyle(TWindowStyle s) {
  if (s == style_) return;
  style_ = s;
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
      DeleteChild(cb);
    }
    if (s == StylePopup)
      if (TRgnScreen* screen = OwnerScreen()) screen->Popup = this;
  } else if (s == StyleModal) {
    ShowClose = true;
    TRgnScreen* screen = OwnerScreen();
    if (!Shade && screen) {
      auto owned = std::make_unique<TRgnWindow>(screen->Width(), screen->Height(), 0, 0);
      TRgnWindow* shade = owned.get();
      shade->SetStyle(StylePlain);
      screen->AddWindow(std::move(owned));
      shade->SetColor(0x80202020);
      Shade = shade;
      SetZIndex(TopZIndex());  // directly above the shade
    }
  }
  Draw();
}

void TRgnWindow::Close() {
  Fire(OnClose, this);
  if (Shade) {
    TRgnWindow* shade = Shade;
    Shade = nullptr;
    shade->Close();
  }
  // Without a screen there is no closed list to wait in: the window stays where it is.
  TRgnScreen* screen = OwnerScreen();
  if (!screen) return;
  if (std::unique_ptr<TRgnObject> self = DetachFromParent()) screen->ClosedWindows().push_back(std::move(self));
  if (style_ == StylePopup && screen->Popup == this) screen->Popup = nullptr;
}

bool TRgnWindow::IsActive() const {
  if (!parent_) return true;
  auto& list = parent_->ChildList();
  return !list.empty() && list.back().get() == this;
}

void TRgnWindow::Draw() {
  if (!BeginDraw()) return;
  drawnActive_ = IsActive();
  TBitmap& picture = *buffer_;
  {
    TCanvas g(picture);
    g.Font = font_;
    const int rx = CornerW, ry = CornerH;
    auto m = [](int v) { return std::max(v, 8); };
    const int w = Width() - 2, h = Height() - 2;
    const std::uint8_t a = std::uint8_t(std::min<int>(alpha_, 255));
    switch (style_) {
      case StyleNormal:
      case StyleModal:
        g.FillRoundRect(0, 0, w, h, rx, ry, 1.6f, WithAlpha(BlendColors(color_, 0xFF000000, 30), a),
                        WithAlpha(color_, a));
        g.DrawTextInRect(caption_, TRect{m(rx), m(ry), m(rx) + Width() - 32, m(ry) + 32},
                         TTextStyle{.Color = WithAlpha(0xFFFFFFFF, a)});
        if (!IsActive()) g.FillRoundRect(0, 0, w, h, rx, ry, 0, 0, WithAlpha(0xFFFFFFFF, 64));
        break;
      case StylePlain:
        g.FillRoundRect(0, 0, w, h, rx, ry, 1.2f, BlendColors(color_, 0xFF000000, 30), color_);
        g.DrawTextInRect(caption_, TRect{m(rx), m(ry), m(rx) + Width() - m(rx), m(ry) + Height() - m(ry)},
                         TTextStyle{.Color = WithAlpha(0xFFFFFFFF, a)});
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
      child->MouseDown(button, shift, x - child->Left(), y - child->Top());
      return;
    }
  }
  SetZIndex(TopZIndex());
  Dragging = true;
  if (screen) DragStart = screen->CursorPos();
  if (Movable) {
    SetAlpha(208);
  }
  TRgnObject::MouseDown(button, shift, x, y);
}

void TRgnWindow::MouseMove(TShiftState shift, int x, int y) {
  if (Dragging && Movable) {
    if (TRgnScreen* screen = OwnerScreen()) {
      TPoint c = screen->CursorPos();
      SetPos(c.X + (Left() - DragStart.X), c.Y + (Top() - DragStart.Y));
      DragStart = c;
    }
  }
  TRgnObject::MouseMove(shift, x, y);
}

void TRgnWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  Dragging = false;
  SetAlpha(255);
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
  if (c == BorderColor) return;
  BorderColor = c;
  Draw();
}

TRect TRgnPanel::OpaqueArea() const {
  // The fill covers (0, 0) - (W - 1, H - 1); rounded corners stay inside a corner square.
  if ((color_ >> 24) != 255) return TRect{};
  const int c = std::max<int>(CornerW, CornerH);
  return TRect{c, c, Width() - 1 - c, Height() - 1 - c};
}

void TRgnPanel::Draw() {
  const int w = Width(), h = Height();
  if (CornerW == 0 && CornerH == 0 && AlphaOf(BorderColor) == 0 && AlphaOf(color_) == 255 && w > 1 && h > 1) {
    // A plain square panel (a list's rows and header): the fill is written straight into the
    // picture, one pass instead of clearing it and filling it; the last column and row stay
    // clear, as the rounded-rectangle fill of (0, 0) - (W - 1, H - 1) leaves them.
    if (!BeginOverwrite()) return;
    const std::uint32_t fill = color_;  // opaque: premultiplied, it is the colour itself
    for (int y = 0; y < h - 1; ++y) {
      std::uint32_t* row = buffer_->Row(y);
      std::fill(row, row + w - 1, fill);
      row[w - 1] = 0;
    }
    std::fill(buffer_->Row(h - 1), buffer_->Row(h - 1) + w, 0u);
    SetPlainLook(TRect{0, 0, w - 1, h - 1});
  } else {
    if (!BeginDraw()) return;
    TCanvas g(*buffer_);
    g.FillRoundRect(0, 0, w - 1, h - 1, CornerW, CornerH, 1.2f, BorderColor, color_);
  }
  DrawChildren();
}

// --- TRgnInfoWnd ---------------------------------------------------------------------------

TRgnInfoWnd::TRgnInfoWnd(int width, int height, int cornerW, int cornerH)
    : TRgnWindow(width, height, cornerW, cornerH) {
  SetStyle(StylePlain);
  label_ = &Add<TRgnLabel>(width - 16, height - 16);
  label_->SetPos(8, 8);
  label_->FontRef().Size = 12;
  label_->FontRef().Color = TWinColor(0);
  color_ = 0xFFE0E0E0;
  label_->SetAlignment(saCenter);
  label_->SetLineAlignment(saCenter);
}

void TRgnInfoWnd::SetText(const std::string& s) {
  if (s == label_->Text()) return;
  label_->SetText(s);
  Draw();
}

bool TRgnInfoWnd::DrawOverChildren(TBitmap& picture, const TRect& area) {
  for (const auto& c : items_) {
    if (!c->Visible() || !c->HasPicture()) continue;
    const TRect r = IntersectRect(IntersectRect(TRect{c->Left(), c->Top(), c->Right(), c->Bottom()}, area),
                                  TRect{0, 0, Width(), Height()});
    if (r.Empty()) continue;
    const TRect own = OffsetRect(r, -c->Left(), -c->Top());
    AlphaBlendBitmap(picture, *c->BufferFor(own), r.Left, r.Top, own);
  }
  return true;
}
