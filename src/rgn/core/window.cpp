/*
 * Draws and drives three region containers: a top-level window with caption, close button, styles
 * and dragging; a panel with a fast path for plain square fills; and a plain window holding one
 * centred label. A window's style decides its look in Draw and whether it has a close button. A
 * modal window also gets a screen-sized shade window placed directly below it. Closing fires
 * OnClose, closes the shade and moves the window from its parent into the screen's closed list
 * rather than destroying it at once.
 */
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
  cornerW_ = std::uint16_t(cornerW);
  cornerH_ = std::uint16_t(cornerH);
  font_.Name = "Trebuchet MS";
  font_.Size = 14;
  color_ = 0xFF404040;
  CreateCloseButton();
}

TRgnWindow::~TRgnWindow() {
  // When this window serves as another window's hint window, the owner's back pointer is cleared
  // so it is not left pointing at a destroyed window.
  if (hintOf_) {
    hintOf_->hintWindow_ = nullptr;
    hintOf_ = nullptr;
  }
  focused_ = nullptr;
  // Children go while the window part still exists, so their destructors see a plain container.
  ClearChildren();
  closeButton_ = nullptr;
}

void TRgnWindow::ForgetDescendant(TRgnObject* obj) {
  if (focused_ && static_cast<TRgnObject*>(focused_) == obj) focused_ = nullptr;
}

void TRgnWindow::DropFocus() {
  TRgnInputObject* focused = focused_;
  if (!focused) return;
  // focused_ is cleared before DoExit, so code run from DoExit sees no focused object. The object
  // and each ancestor up the chain are then redrawn.
  focused_ = nullptr;
  focused->DoExit();
  focused->Draw();
  for (TRgnObject* p = focused->ParentObject(); p; p = p->ParentObject()) p->Draw();
}

void TRgnWindow::StackChanged() {
  // Redraws only when the active state differs from the one the last Draw recorded in
  // drawnActive_.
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
    // Each diagonal is drawn twice: first an 11-pixel faint dark stroke as an outline, then a
    // 7-pixel white one over it.
    for (auto [color, width] : {std::pair<TArgb, float>{0x20000000, 11}, {0xFFFFFFFF, 7}}) {
      c.DrawStyledLine(m, m, 48 - m, 48 - m, color, width);
      c.DrawStyledLine(48 - m, m, m, 48 - m, color, width);
    }
  }
  b->SetImage(&cross);
  b->SetFontColor(TWinColor(0xFFFFFF));
  b->SetColor(0xFFAF3F3F);
  b->SetTop(8);
  // Eight pixels in from the right edge: a 19-pixel button on a 300-wide window gets left 273.
  b->SetLeft(Width() - 19 - 8);
  b->SetTabStop(false);
  b->Draw();
  b->OnClick = [this](TRgnObject*) { Close(); };
  closeButton_ = b;
  AddChild(std::move(owned));
}

void TRgnWindow::RemoveCloseButton() {
  if (!closeButton_) return;
  TRgnButton* cb = closeButton_;
  closeButton_ = nullptr;
  DeleteChild(cb);
}

void TRgnWindow::SetCaption(const std::string& s) {
  if (s == caption_) return;
  caption_ = s;
  Draw();
}

void TRgnWindow::SetShowClose(bool b) {
  if (b == showClose_) return;
  showClose_ = b;
  // Turning the flag back on creates no button; only SetStyle(StyleNormal) does that, and only
  // when none exists.
  if (!b) RemoveCloseButton();
}

void TRgnWindow::SetStyle(TWindowStyle s) {
  if (s == style_) return;
  style_ = s;
  // Leaving the modal style closes the shade. shade_ is cleared first so it never names a closed
  // window.
  if (shade_ && s != StyleModal) {
    TRgnWindow* shade = shade_;
    shade_ = nullptr;
    shade->Close();
  }
  if (s == StyleNormal) {
    showClose_ = true;
    if (!closeButton_) CreateCloseButton();
  } else if (s == StylePlain || s == StylePopup) {
    showClose_ = false;
    movable_ = false;
    RemoveCloseButton();
    // A popup registers itself with the screen; Close removes the registration only if it still
    // names this window.
    if (s == StylePopup)
      if (TRgnScreen* screen = OwnerScreen()) screen->popup_ = this;
  } else if (s == StyleModal) {
    showClose_ = true;
    TRgnScreen* screen = OwnerScreen();
    // At most one shade per modal window, and only once the window has a screen: a plain,
    // screen-sized, half-transparent window.
    if (!shade_ && screen) {
      auto owned = std::make_unique<TRgnWindow>(screen->Width(), screen->Height(), 0, 0);
      TRgnWindow* shade = owned.get();
      shade->SetStyle(StylePlain);
      screen->AddWindow(std::move(owned));
      shade->SetColor(0x80202020);
      shade_ = shade;
      SetZIndex(TopZIndex());  // directly above the shade
    }
  }
  Draw();
}

void TRgnWindow::Close() {
  // OnClose fires first, while the window is still in its parent.
  Fire(OnClose, this);
  if (shade_) {
    TRgnWindow* shade = shade_;
    shade_ = nullptr;
    shade->Close();
  }
  // Without a screen there is no closed list to wait in: the window stays where it is.
  TRgnScreen* screen = OwnerScreen();
  if (!screen) return;
  // The window is not destroyed here: ownership moves into the screen's closed list. An object
  // whose handler called Close, such as the close button, therefore stays alive.
  if (std::unique_ptr<TRgnObject> self = DetachFromParent()) screen->ClosedWindows().push_back(std::move(self));
  if (style_ == StylePopup && screen->popup_ == this) screen->popup_ = nullptr;
}

bool TRgnWindow::IsActive() const {
  // A window with no parent counts as active; otherwise it is active only as the last child in its
  // parent's list.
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
    const int rx = cornerW_, ry = cornerH_;
    // Keeps the caption at least 8 pixels in from the corner: with cornerW 4 the caption starts at
    // x 8, with 12 at x 12.
    auto m = [](int v) { return std::max(v, 8); };
    const int w = Width() - 2, h = Height() - 2;
    // alpha_ is clamped before the 8-bit cast. It fades fill and caption, for example to 208 while
    // a movable window is dragged.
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
    // A click on a child goes to that child in the child's coordinates. Only a click on the window
    // itself raises the window and starts a drag.
    if (TRgnObject* child = screen->HitTest(TPoint{x, y}, this)) {
      child->MouseDown(button, shift, x - child->Left(), y - child->Top());
      return;
    }
  }
  SetZIndex(TopZIndex());
  dragging_ = true;
  if (screen) dragStart_ = screen->CursorPos();
  if (movable_) {
    SetAlpha(208);
  }
  TRgnObject::MouseDown(button, shift, x, y);
}

void TRgnWindow::MouseMove(TShiftState shift, int x, int y) {
  if (dragging_ && movable_) {
    if (TRgnScreen* screen = OwnerScreen()) {
      TPoint c = screen->CursorPos();
      // The window moves by the cursor's travel since the last event: with the cursor going from
      // (100, 50) to (110, 45), Left grows by 10 and Top shrinks by 5.
      SetPos(c.X + (Left() - dragStart_.X), c.Y + (Top() - dragStart_.Y));
      dragStart_ = c;
    }
  }
  TRgnObject::MouseMove(shift, x, y);
}

void TRgnWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  dragging_ = false;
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
  if (c == borderColor_) return;
  borderColor_ = c;
  Draw();
}

void TRgnPanel::SetCorners(std::uint16_t w, std::uint16_t h) {
  if (w == cornerW_ && h == cornerH_) return;
  cornerW_ = w;
  cornerH_ = h;
  Draw();
}

TRect TRgnPanel::OpaqueArea() const {
  // The fill covers (0, 0) - (W - 1, H - 1); rounded corners stay inside a corner square.
  if ((color_ >> 24) != 255) return TRect{};
  // Inset by the larger corner radius: a 100x50 panel with corners 4x6 gives (6, 6) - (93, 43).
  const int c = std::max<int>(cornerW_, cornerH_);
  return TRect{c, c, Width() - 1 - c, Height() - 1 - c};
}

void TRgnPanel::Draw() {
  const int w = Width(), h = Height();
  if (cornerW_ == 0 && cornerH_ == 0 && AlphaOf(borderColor_) == 0 && AlphaOf(color_) == 255 && w > 1 && h > 1) {
    // A plain square panel (a list's rows and header): the fill is written straight into the
    // picture, one pass instead of clearing it and filling it; the last column and row stay
    // clear, as the rounded-rectangle fill of (0, 0) - (W - 1, H - 1) leaves them.
    if (!BeginOverwrite()) return;
    const std::uint32_t fill = color_;  // opaque: premultiplied, it is the colour itself
    // The filled rectangle in the buffer's own pixels. That is why the loops below use the
    // buffer's width and height rather than w and h.
    const TRect filled = PictureRect(TRect{0, 0, w - 1, h - 1});
    const int pictureW = buffer_->Width(), pictureH = buffer_->Height();
    for (int y = 0; y < filled.Bottom; ++y) {
      std::uint32_t* row = buffer_->Row(y);
      std::fill(row, row + filled.Right, fill);
      std::fill(row + filled.Right, row + pictureW, 0u);
    }
    for (int y = filled.Bottom; y < pictureH; ++y) std::fill(buffer_->Row(y), buffer_->Row(y) + pictureW, 0u);
    SetPlainLook(TRect{0, 0, w - 1, h - 1});
  } else {
    if (!BeginDraw()) return;
    TCanvas g(*buffer_);
    g.FillRoundRect(0, 0, w - 1, h - 1, cornerW_, cornerH_, 1.2f, borderColor_, color_);
  }
  DrawChildren();
}

// --- TRgnInfoWnd ---------------------------------------------------------------------------

TRgnInfoWnd::TRgnInfoWnd(int width, int height, int cornerW, int cornerH)
    : TRgnWindow(width, height, cornerW, cornerH) {
  SetStyle(StylePlain);
  label_ = &Add<TRgnLabel>(width - 16, height - 16);
  label_->SetPos(8, 8);
  TFont font = label_->Font();
  font.Size = 12;
  font.Color = TWinColor(0);
  label_->SetFont(font);
  color_ = 0xFFE0E0E0;
  label_->SetAlignment(saCenter);
  label_->SetLineAlignment(saCenter);
}

void TRgnInfoWnd::SetText(const std::string& s) {
  if (s == label_->Text()) return;
  label_->SetText(s);
  Draw();
}

// Blends each visible child that has a picture onto `picture`, only where the child lies inside
// both `area` and the window. `own` is that rectangle in the child's coordinates; `place` is its
// position in the window's picture.
bool TRgnInfoWnd::DrawOverChildren(TBitmap& picture, const TRect& area) {
  for (const auto& c : items_) {
    if (!c->Visible() || !c->HasPicture()) continue;
    const TRect r = IntersectRect(IntersectRect(TRect{c->Left(), c->Top(), c->Right(), c->Bottom()}, area),
                                  TRect{0, 0, Width(), Height()});
    if (r.Empty()) continue;
    const TRect own = OffsetRect(r, -c->Left(), -c->Top());
    const TRect place = PictureRect(r);
    AlphaBlendBitmap(picture, *c->BufferFor(own), place.Left, place.Top, c->PictureRect(own));
  }
  return true;
}
