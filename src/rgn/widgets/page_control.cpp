#include "rgn/widgets/page_control.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/text/case_mapping.h"
#include "rgn/core/event.h"

// --- TRgnPageItem ----------------------------------------------------------------------------

TRgnPageItem::TRgnPageItem(int width, int height)
    : TRgnObject(width, height), ownPage_(std::make_unique<TRgnPagePanel>(width, height)) {
  page_ = ownPage_.get();
  pageLife_ = page_->Life();
  font_.Size = 11;
  color_ = 0xFFE0E0E0;
  page_->SetColor(0xFFE0E0E0);
}

TRgnPageItem::~TRgnPageItem() {
  // Once adopted, the page belongs to the container beside the tab: take it out and free it.
  if (!ownPage_ && !pageLife_.expired()) page_->DetachFromParent().reset();
  if (auto* control = dynamic_cast<TRgnPageControl*>(ParentObject())) std::erase(control->tabs_, this);
}

void TRgnPageItem::SetCaption(const std::string& s) {
  if (s == caption_) return;
  caption_ = s;
  const int width = int(std::nearbyint(float(Height() / 4 * 2) + TextWidth(font_, s) + 12.0f));
  if (width != Width())
    SetWidth(width);  // draws the tab at its new size
  else
    Draw();
}

void TRgnPageItem::SetActive(bool b) {
  if (b == active_) return;
  active_ = b;
  page_->SetVisible(b);
  if (b && Parent()) {
    SetZIndex(TopZIndex());
    TRgnPageItem* previous = nullptr;
    std::vector<TRgnObject*> siblings;
    for (const auto& sibling : Parent()->ChildList()) siblings.push_back(sibling.get());
    for (TRgnObject* sibling : siblings) {
      auto* tab = dynamic_cast<TRgnPageItem*>(sibling);
      if (!tab || tab == this || !tab->Active()) continue;
      tab->SetActive(false);
      previous = tab;
    }
    const auto life = Life();
    Fire(OnActivate, nullptr, previous, this);
    if (life.expired()) return;
  }
  Draw();
}

void TRgnPageItem::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  const auto life = Life();
  TRgnObject::MouseDown(button, shift, x, y);
  if (life.expired()) return;
  SetActive(true);
  if (life.expired()) return;
  Draw();
}

void TRgnPageItem::Draw() {
  if (!BeginDraw()) return;
  TCanvas g(*buffer_);
  g.Font = font_;
  const float w = float(Width()), h = float(Height());
  const int q = Height() / 4;
  // Slanted sides from the bottom corners up into the two rounded top corners.
  TPath path;
  path.StartFigure();
  path.AddLine(0, h, 0, h);
  path.AddArc(float(q), 0, 15, 15, 200, 70);
  path.AddArc(w - float(q) - 15, 0, 15, 15, 270, 70);
  path.AddLine(w - 1, h, w - 1, h);
  path.CloseFigure();
  g.FillPath(path, active_ ? color_ : BlendColors(color_, 0xFF808080, 50));
  g.DrawTextInRect(caption_, TRect{q + 4, 2, Width() - q - 4, Height()},
                   TTextStyle{.Color = ColorRefToARGB(font_.Color, 255),
                              .Alignment = saCenter,
                              .LineAlignment = saCenter,
                              .Trimming = TStringTrimming::EllipsisCharacter,
                              .Flags = 0x2000});
  const TArgb edge = BlendColors(color_, 0xFF000000, 50);
  g.DrawPath(path, edge, 1.2f);
  // Inactive tabs are closed at the bottom; the active one opens into its page.
  if (!active_) g.DrawStyledLine(1, h - 1, w - 1, h - 1, edge, 1.2f, lcNoAnchor, lcNoAnchor);
}

// --- TRgnPageControl -------------------------------------------------------------------------

TRgnPageControl::TRgnPageControl(int width, int height) : TRgnContainer(width, height) {
  color_ = 0xFFE0E0E0;
}

TRgnPageControl::~TRgnPageControl() {
  // Tabs first: each takes its page with it, so the container's own clean-up never meets a page
  // that a tab has already freed.
  while (!tabs_.empty()) {
    TRgnPageItem* tab = tabs_.back();
    std::unique_ptr<TRgnObject> owned = tab->DetachFromParent();
    if (!owned) tabs_.pop_back();  // not listed: nothing to free
    owned.reset();                // the tab's destructor erases it from tabs_
  }
}

TRgnPageItem* TRgnPageControl::AddPage(const std::string& caption) {
  auto owned = std::make_unique<TRgnPageItem>(80, 24);
  TRgnPageItem* tab = owned.get();
  tab->SetLeft(tabs_.empty() ? 0 : tabs_.back()->Right() - tabHeight_ / 3);
  tab->SetFont(font_);
  tab->SetCaption(caption);
  TRgnPagePanel* page = tab->Page();
  page->SetBounds(4, tabHeight_ + 4, Width() - 8, Height() - tabHeight_ - 8);
  page->SetColor(0xFFE0E0E0);
  page->SetBorderColor(BlendColors(page->Color(), 0xFF000000, 50));
  tab->OnActivate = [this](TRgnObject*, TRgnPageItem* previous, TRgnPageItem* current) {
    PageActivated(previous, current);
  };
  AddChild(std::move(owned));
  AddChild(tab->TakePage());
  tab->SetActive(true);
  tabs_.push_back(tab);
  return tab;
}

void TRgnPageControl::SetActivePage(int index) {
  if (tabs_.empty()) return;
  tabs_[std::size_t(std::clamp(index, 0, int(tabs_.size()) - 1))]->SetActive(true);
}

TRgnPagePanel* TRgnPageControl::PageOf(int index) const {
  return index >= 0 && index < int(tabs_.size()) ? tabs_[std::size_t(index)]->Page() : nullptr;
}

int TRgnPageControl::PageWidth() const { return tabs_.empty() ? 0 : tabs_.front()->Page()->Width(); }
int TRgnPageControl::PageHeight() const { return tabs_.empty() ? 0 : tabs_.front()->Page()->Height(); }

// A focused object on the page being hidden loses the focus, so keys no longer reach it.
void TRgnPageControl::PageActivated(TRgnPageItem* previous, TRgnPageItem* current) {
  if (previous && previous != current) {
    if (TRgnWindow* window = OwnerWindow()) {
      TRgnInputObject* focused = window->Focused();
      if (focused && previous->Page()->Contains(focused)) window->DropFocus();
    }
  }
  Draw();
}

void TRgnPageControl::Draw() {
  if (!BeginDraw()) return;
  TCanvas g(*buffer_);
  const TPath frame = RoundRectPathEx(0, tabHeight_ - 1, Width() - 1, Height() - tabHeight_,
                                      {0, 0, 0, 0, 5, 5, 5, 5}, false);
  g.FillPath(frame, color_);
  g.DrawPath(frame, BlendColors(color_, 0xFF000000, 50), 1.2f);
  DrawChildren();
}
