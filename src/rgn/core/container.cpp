#include "rgn/core/container.h"

#include <algorithm>
#include <vector>

#include "platform/text/case_mapping.h"
#include "rgn/core/button.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"

// --- TRgnContainer -------------------------------------------------------------------------

TRgnContainer::TRgnContainer(int width, int height) : TRgnObject(width, height) {}
TRgnContainer::TRgnContainer(const TRegion& region) : TRgnObject(region) {}

TRgnContainer::~TRgnContainer() { ClearChildren(); }

int TRgnContainer::AddChild(std::unique_ptr<TRgnObject> obj) {
  if (!obj) return -1;
  obj->SetParentLink(this);
  obj->Draw();
  items_.push_back(std::move(obj));
  childrenChanged_ = true;
  return int(items_.size()) - 1;
}

int TRgnContainer::AddChild(TRgnObject* obj) {
  if (!obj || IndexOf(obj) >= 0) return -1;
  std::unique_ptr<TRgnObject> owned = obj->DetachFromParent();
  if (!owned) {
    if (obj->Parent()) return -1;  // its parent does not list it (a closed window): leave it
    owned.reset(obj);              // a fresh object made with new: the container takes it over
  }
  return AddChild(std::move(owned));
}

void TRgnContainer::DeleteChild(TRgnObject* obj) {
  const int i = IndexOf(obj);
  if (i < 0) return;
  // Freed while still listed (as its destructor may look at the parent chain), then removed.
  items_[i].reset();
  items_.erase(items_.begin() + IndexOf(nullptr));
  childrenChanged_ = true;
}

void TRgnContainer::ClearChildren() {
  for (auto& child : items_) child.reset();
  items_.clear();
  childrenChanged_ = true;
}

void TRgnContainer::RemoveAndFree(TRgnObject* obj) {
  std::unique_ptr<TRgnObject> owned;
  if (obj && obj->Parent() == this) owned = obj->DetachFromParent();
  if (!owned) return;
  owned.reset();
  Draw();
}

TRgnObject* TRgnContainer::FindByName(const std::string& name) const {
  const std::string wanted = UpperCase(name);
  for (const auto& c : items_) {
    if (UpperCase(c->Name) == wanted) return c.get();
    if (auto* sub = dynamic_cast<TRgnContainer*>(c.get()))
      if (TRgnObject* found = sub->FindByName(name)) return found;
  }
  return nullptr;
}

bool TRgnContainer::Contains(const TRgnObject* obj) const {
  for (const auto& c : items_) {
    if (c.get() == obj) return true;
    if (auto* sub = dynamic_cast<TRgnContainer*>(c.get()); sub && sub->Contains(obj)) return true;
  }
  return false;
}

TRgnInputObject* TRgnContainer::FindFocused() const {
  // The window knows its focused object: look up from it rather than down every branch.
  const auto* window = dynamic_cast<const TRgnWindow*>(this);
  if (!window) window = OwnerWindow();
  if (!window || !window->Focused) return nullptr;
  for (const TRgnObject* p = window->Focused->ParentObject(); p; p = p->ParentObject())
    if (p == this) return window->Focused;
  return nullptr;
}

TPoint TRgnContainer::ContentSize() const {
  TPoint p{0, 0};
  for (const auto& c : items_) {
    p.X = std::max(p.X, c->Right());
    p.Y = std::max(p.Y, c->Bottom());
  }
  return p;
}

void TRgnContainer::OffsetChildren(int dx, int dy) {
  for (const auto& c : items_) {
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

namespace {
// Where a child lands in its container's picture: its rectangle cut at the container's edges;
// empty when it is not drawn.
TRect PlaceOf(const TRgnObject& c, int width, int height) {
  if (!c.Visible() || !c.HasPicture()) return TRect{};
  return IntersectRect(TRect{c.Left, c.Top, c.Right(), c.Bottom()}, TRect{0, 0, width, height});
}

// Copies the part of child c inside `area` (container coordinates) into the picture.
void BlendChildArea(TBitmap& picture, const TRgnObject& c, const TRect& area) {
  TRect r = IntersectRect(TRect{c.Left, c.Top, c.Right(), c.Bottom()}, area);
  if (r.Width() <= 0) return;
  const TRect own = OffsetRect(r, -c.Left, -c.Top);
  AlphaBlendBitmap(picture, *c.BufferFor(own), r.Left, r.Top, own);
}
}  // namespace

void TRgnContainer::DrawChildren() {
  owes_ = false;  // every child is copied below
  TBitmap& picture = EnsureBuffer();
  if (!inDrawChildren_) {
    // Keep the picture without children for partial repaints (reusing the allocation).
    if (!base_ || base_->Width() != picture.Width() || base_->Height() != picture.Height())
      base_ = std::make_unique<TBitmap>(picture);
    else
      std::copy(picture.Data(), picture.Data() + std::size_t(picture.Width()) * picture.Height(), base_->Data());
  }
  const TRect all{0, 0, Width(), Height()};
  for (const auto& c : items_) {
    c->MarkBlended(PlaceOf(*c, Width(), Height()));
    if (!c->BlendedRect.Empty()) BlendChildArea(picture, *c, all);
  }
  childrenChanged_ = false;
}

void TRgnContainer::RedrawChanges() {
  TDamage changed;
  if (!RedrawChangedChildren(changed)) {
    Draw();
    return;
  }
  ChangedArea.Add(changed, 0, 0, TRect{0, 0, Width(), Height()});
}

bool TRgnContainer::RedrawChangedChildren(TDamage& damage) {
  damage.Clear();
  if (!CanRedrawChildrenOnly() || childrenChanged_ || !buffer_ || !base_ ||
      base_->Width() != buffer_->Width() || base_->Height() != buffer_->Height())
    return false;
  for (const auto& c : items_) c->AddChangesTo(damage, PlaceOf(*c, Width(), Height()));
  for (const auto& c : items_) c->MarkBlended(PlaceOf(*c, Width(), Height()));
  // Only a child with an opaque picture, or any child over an opaque picture of this container,
  // can take an area over.
  bool opaque = !OpaqueArea().Empty();
  for (const auto& c : items_) opaque = opaque || !c->OpaqueArea().Empty();
  for (const TRect& area : damage.Rects()) {
    bool overBase = false;
    if (opaque && PassThroughChild(area, &overBase)) {
      if (!owes_) owed_.Clear();
      owed_.Add(area);
      owes_ = true;
      // Owed areas pile up page after page over the same place; a few rectangles keep Owes
      // quick (a later reading that meets them works out more, never less).
      if (owed_.Rects().size() > 16) {
        const TRect all = owed_.Bounds();
        owed_.Clear();
        owed_.Add(all);
      }
    } else {
      RedrawArea(area);
    }
  }
  return true;
}

bool TRgnContainer::Owes(const TRect& area) const {
  if (!owes_) return false;
  for (const TRect& r : owed_.Rects())
    if (ContainsRect(r, area)) return true;
  return false;
}

TRgnObject* TRgnContainer::PassThroughChild(const TRect& area, bool* overBase) const {
  if (overBase) *overBase = false;
  if (area.Empty() || !CanRedrawChildrenOnly() || childrenChanged_ || PaintsOverChildren(area)) return nullptr;
  // The one child there must cover the area; where its picture is not sure to be opaque, it
  // shows over this container's own picture, which must be (a row of a list on its panel).
  TRgnObject* only = nullptr;
  bool needsBase = false;
  for (const auto& c : items_) {
    if (c->Right() <= area.Left || c->Left >= area.Right || c->Bottom() <= area.Top || c->Top >= area.Bottom)
      continue;
    const TRect p = PlaceOf(*c, Width(), Height());
    if (p.Right <= area.Left || p.Left >= area.Right || p.Bottom <= area.Top || p.Top >= area.Bottom) continue;
    if (only || !ContainsRect(p, area)) return nullptr;
    needsBase = !ContainsRect(IntersectRect(p, OffsetRect(c->OpaqueArea(), c->Left, c->Top)), area);
    if (needsBase && (!overBase || !base_ || base_->Width() != Width() || base_->Height() != Height() ||
                      !ContainsRect(OpaqueArea(), area)))
      return nullptr;
    only = c.get();
  }
  if (only && overBase) *overBase = needsBase;
  return only;
}

void TRgnContainer::SettleOwed(const TRect* only) {
  if (!buffer_ || !base_ || base_->Width() != buffer_->Width() || base_->Height() != buffer_->Height()) {
    owes_ = false;
    Draw();
    return;
  }
  owes_ = false;  // children read below may not come back here
  TDamage rest;
  const TRect all{0, 0, Width(), Height()};
  for (const TRect& owed : owed_.Rects()) {
    const TRect o = IntersectRect(owed, all);
    const TRect area = only ? IntersectRect(o, *only) : o;
    if (area.Empty()) {
      rest.Add(o);
      continue;
    }
    RedrawArea(area);
    // What is left of the owed rectangle around the area stays owed: bands above and below,
    // and beside the area between them.
    rest.Add(TRect{o.Left, o.Top, o.Right, area.Top});
    rest.Add(TRect{o.Left, area.Bottom, o.Right, o.Bottom});
    rest.Add(TRect{o.Left, area.Top, area.Left, area.Bottom});
    rest.Add(TRect{area.Right, area.Top, o.Right, area.Bottom});
  }
  owed_ = std::move(rest);
  owes_ = !owed_.Empty();
}

void TRgnContainer::RedrawArea(const TRect& area) {
  TBitmap& picture = *buffer_;
  // The saved picture goes under the children. Where the lowest child in a row spans the whole
  // width of the area (a row of a list, a window's only panel), it is blended over the saved
  // picture in the same pass that copies it. Rows are handled in runs, one blend call per run;
  // when the first child covers the whole area (the usual case) the rows need no bookkeeping.
  const int top = area.Top;
  bool allLaid = false;   // every row of the area has its saved picture or a child already
  bool tracked = false;   // laid_ holds which rows are laid
  auto copyBase = [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      std::copy(base_->Row(y) + area.Left, base_->Row(y) + area.Right, picture.Row(y) + area.Left);
  };
  for (const auto& c : items_) {
    const TRect r = IntersectRect(c->BlendedRect, area);
    if (r.Empty()) continue;
    const TBitmap& source = *c->BufferFor(OffsetRect(r, -c->Left, -c->Top));
    auto rows = [&](int y0, int y1) { return TRect{r.Left - c->Left, y0 - c->Top, r.Right - c->Left, y1 - c->Top}; };
    const bool spans = r.Left == area.Left && r.Right == area.Right;
    if (allLaid) {
      AlphaBlendBitmap(picture, source, r.Left, r.Top, rows(r.Top, r.Bottom));
      continue;
    }
    if (!tracked && spans && r.Top == area.Top && r.Bottom == area.Bottom) {
      AlphaBlendOnto(picture, *base_, source, r.Left, r.Top, rows(r.Top, r.Bottom));
      allLaid = true;
      continue;
    }
    if (!tracked) {
      laid_.assign(std::size_t(area.Height()), 0);
      tracked = true;
    }
    for (int y = r.Top; y < r.Bottom;) {
      const char done = laid_[std::size_t(y - top)];
      int end = y + 1;
      while (end < r.Bottom && laid_[std::size_t(end - top)] == done) ++end;
      if (!done && spans) {
        AlphaBlendOnto(picture, *base_, source, r.Left, y, rows(y, end));
      } else {
        if (!done) copyBase(y, end);
        AlphaBlendBitmap(picture, source, r.Left, y, rows(y, end));
      }
      y = end;
    }
    std::fill(laid_.begin() + (r.Top - top), laid_.begin() + (r.Bottom - top), char(1));
  }
  if (!allLaid) {
    if (!tracked) {
      copyBase(area.Top, area.Bottom);
    } else {
      for (int y = area.Top; y < area.Bottom; ++y)
        if (!laid_[std::size_t(y - top)]) copyBase(y, y + 1);
    }
  }
  DrawOverChildren(area);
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
  b->FontRef().Color = 0xFFFFFF;
  b->SetColor(0xFFAF3F3F);
  b->Top = 8;
  b->Left = Width() - 19 - 8;
  b->SetTabStop(false);
  b->Draw();
  b->OnClick = [this](TRgnObject*) { Close(); };
  CloseButton = b;
  AddChild(std::move(owned));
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
  if (OnClose) OnClose(this);
  if (Shade) {
    TRgnWindow* shade = Shade;
    Shade = nullptr;
    shade->Close();
  }
  // Without a screen there is no closed list to wait in: the window stays where it is.
  TRgnScreen* screen = OwnerScreen();
  if (!screen) return;
  if (std::unique_ptr<TRgnObject> self = DetachFromParent()) screen->ClosedWindows().push_back(std::move(self));
  if (Style == StylePopup && screen->Popup == this) screen->Popup = nullptr;
}

bool TRgnWindow::IsActive() const {
  if (!parent_) return true;
  auto& list = parent_->ChildList();
  return !list.empty() && list.back().get() == this;
}

void TRgnWindow::Draw() {
  TRgnObject::Draw();
  drawnActive_ = IsActive();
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

TRect TRgnPanel::OpaqueArea() const {
  // The fill covers (0, 0) - (W - 1, H - 1); rounded corners stay inside a corner square.
  if ((color_ >> 24) != 255) return TRect{};
  const int c = std::max<int>(CornerW, CornerH);
  return TRect{c, c, Width() - 1 - c, Height() - 1 - c};
}

bool TRgnPanel::PlainBase(const TRect& area) const {
  // Inside the corners and clear of the outline (a 1.2 pixel pen on the edge) the fill is one
  // colour.
  if ((color_ >> 24) != 255) return false;
  const int in = std::max<int>(CornerW, CornerH) + (BorderColor ? 2 : 0);
  return ContainsRect(TRect{in, in, Width() - 1 - in, Height() - 1 - in}, area);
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
  label_ = &Add<TRgnLabel>(width - 16, height - 16);
  label_->Left = 8;
  label_->Top = 8;
  label_->FontRef().Size = 12;
  label_->FontRef().Color = 0;
  color_ = 0xFFE0E0E0;
  label_->SetAlignment(saCenter);
  label_->SetLineAlignment(saCenter);
}

void TRgnInfoWnd::SetText(const std::string& s) {
  label_->SetText(s);
  Draw();
}

void TRgnInfoWnd::Draw() {
  TRgnWindow::Draw();
  DrawChildren();
}
