/*
 * Tabbed pages: each TRgnPageItem is a tab that creates its own TRgnPagePanel, and
 * TRgnPageControl::AddPage moves that page out of the tab into the control, so tab and page become
 * siblings. Activating a tab shows its page, deactivates any other active sibling tab and fires
 * OnActivate, which the control routes to PageActivated to drop a focus left on the hidden page
 * and redraw. The control keeps tabs_ in the order tabs were added, for the arrow keys, StepPage,
 * TabOrder and PageOf. A tab's destructor frees its adopted page and erases itself from tabs_.
 * Life() handles are checked after each call that can run handlers, because a handler may destroy
 * the tab.
 */
#include "rgn/widgets/page_control.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/text/case_mapping.h"
#include "rgn/core/event.h"

// --- TRgnPageItem ----------------------------------------------------------------------------

TRgnPageItem::TRgnPageItem(int width, int height)
    : TRgnInputObject(width, height), ownPage_(std::make_unique<TRgnPagePanel>(width, height)) {
  // pageLife_ lets the destructor tell whether the page still exists once ownPage_ has given it
  // away.
  page_ = ownPage_.get();
  pageLife_ = page_->Life();
  font_.Size = 11;
  color_ = 0xFFE0E0E0;
  page_->SetColor(0xFFE0E0E0);
  // Makes the tab a stop for the keyboard focus, which KeyDown and KeyPress depend on.
  tabStop_ = true;
}

TRgnPageItem::~TRgnPageItem() {
  // Once adopted, the page belongs to the container beside the tab: take it out and free it.
  if (!ownPage_ && !pageLife_.expired()) page_->DetachFromParent().reset();
  // The control's destructor loop ends only because each tab removes itself from tabs_ here.
  if (auto* control = dynamic_cast<TRgnPageControl*>(ParentObject())) std::erase(control->tabs_, this);
}

void TRgnPageItem::SetCaption(const std::string& s) {
  if (s == caption_) return;
  caption_ = s;
  // q = Height() / 4 in integer steps, once per slanted side, plus 12 px padding. For a height of
  // 24 and a 40 px caption: 12 + 40 + 12 = 64.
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
    // Brings the active tab in front of the neighbours it overlaps.
    SetZIndex(TopZIndex());
    TRgnPageItem* previous = nullptr;
    std::vector<TRgnObject*> siblings;
    // The loop works on a fixed snapshot of the children rather than walking the live list.
    for (const auto& sibling : Parent()->ChildList()) siblings.push_back(sibling.get());
    for (TRgnObject* sibling : siblings) {
      auto* tab = dynamic_cast<TRgnPageItem*>(sibling);
      if (!tab || tab == this || !tab->Active()) continue;
      tab->SetActive(false);
      previous = tab;
    }
    const auto life = Life();
    Fire(OnActivate, nullptr, previous, this);
    // The handler may have destroyed this tab, so nothing more may touch it.
    if (life.expired()) return;
  }
  Draw();
}

void TRgnPageItem::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  const auto life = Life();
  TRgnInputObject::MouseDown(button, shift, x, y);
  if (life.expired()) return;
  // SetActive returns without drawing when the tab is already active, so the Draw below still
  // repaints after a click.
  SetActive(true);
  if (life.expired()) return;
  Draw();
}

void TRgnPageItem::KeyDown(int& key, TShiftState shift) {
  const auto life = Life();
  TRgnInputObject::KeyDown(key, shift);
  if (life.expired() || (key != vk::Left && key != vk::Right)) return;
  auto* control = dynamic_cast<TRgnPageControl*>(ParentObject());
  if (!control) return;
  const auto& tabs = control->tabs_;
  const auto at = std::find(tabs.begin(), tabs.end(), this);
  if (at == tabs.end()) return;
  // Unlike StepPage, the ends do not wrap: Left on the first tab reaches index -1 and nothing
  // happens.
  const int index = int(at - tabs.begin()) + (key == vk::Left ? -1 : 1);
  if (index < 0 || index >= int(tabs.size())) return;
  TRgnPageItem* beside = tabs[std::size_t(index)];
  beside->SetActive(true);
  beside->SetFocus();
}

void TRgnPageItem::KeyPress(char& ch) {
  const auto life = Life();
  TRgnInputObject::KeyPress(ch);
  if (!life.expired() && (ch == ' ' || ch == '\r')) SetActive(true);
}

void TRgnPageItem::Draw() {
  if (!BeginDraw()) return;
  TCanvas g(*buffer_);
  g.Font = font_;
  const float w = float(Width()), h = float(Height());
  // q is the horizontal run of each slanted side; the top corners are 15 px arcs.
  const int q = Height() / 4;
  // Slanted sides from the bottom corners up into the two rounded top corners.
  TPath path;
  path.StartFigure();
  path.AddLine(0, h, 0, h);
  path.AddArc(float(q), 0, 15, 15, 200, 70);
  path.AddArc(w - float(q) - 15, 0, 15, 15, 270, 70);
  path.AddLine(w - 1, h, w - 1, h);
  path.CloseFigure();
  // Inactive tabs are filled greyer than the active one.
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
  // The keyboard's focus: an orange ring round the caption, as a focused button has.
  if (IsFocused())
    g.FillRoundRect(q + 2, 3, Width() - 2 * q - 5, Height() - 6, 4, 4, 1.6f, 0xD0FF8000, 0);
}

// --- TRgnPageControl -------------------------------------------------------------------------

TRgnPageControl::TRgnPageControl(int width, int height) : TRgnContainer(width, height) {
  color_ = 0xFFE0E0E0;
}

TRgnPageControl::~TRgnPageControl() {
  // Tabs first: each takes its page with it, so the container's own clean-up never meets a page
  // that a tab has already freed.
  while (!tabs_.empty()) {
    // Taking tabs from the back, each pass shrinks tabs_ by one, either through pop_back or
    // through the tab's destructor.
    TRgnPageItem* tab = tabs_.back();
    std::unique_ptr<TRgnObject> owned = tab->DetachFromParent();
    if (!owned) tabs_.pop_back();  // not listed: nothing to free
    owned.reset();                // the tab's destructor erases it from tabs_
  }
}

TRgnPageItem* TRgnPageControl::AddPage(const std::string& caption) {
  auto owned = std::make_unique<TRgnPageItem>(80, 24);
  TRgnPageItem* tab = owned.get();
  // Each tab overlaps its predecessor by a third of tabHeight_; with tabHeight_ 24 the overlap is
  // 8 px.
  tab->SetLeft(tabs_.empty() ? 0 : tabs_.back()->Right() - tabHeight_ / 3);
  tab->SetFont(font_);
  tab->SetCaption(caption);
  TRgnPagePanel* page = tab->Page();
  // The page sits 4 px inside the control, below the tab strip, sized from the control's size at
  // this moment.
  page->SetBounds(4, tabHeight_ + 4, Width() - 8, Height() - tabHeight_ - 8);
  page->SetColor(0xFFE0E0E0);
  page->SetBorderColor(BlendColors(page->Color(), 0xFF000000, 50));
  tab->OnActivate = [this](TRgnObject*, TRgnPageItem* previous, TRgnPageItem* current) {
    PageActivated(previous, current);
  };
  AddChild(std::move(owned));
  AddChild(tab->TakePage());
  // Activation comes after both are children, so Parent() exists and the earlier tabs are
  // deactivated. The tab is listed in tabs_ only afterwards. Every added page becomes the active
  // one.
  tab->SetActive(true);
  tabs_.push_back(tab);
  return tab;
}

void TRgnPageControl::SetActivePage(int index) {
  if (tabs_.empty()) return;
  // Out-of-range indexes clamp: -1 selects the first tab, 99 the last.
  tabs_[std::size_t(std::clamp(index, 0, int(tabs_.size()) - 1))]->SetActive(true);
}

std::vector<TRgnObject*> TRgnPageControl::TabOrder() const {
  std::vector<TRgnObject*> order(tabs_.begin(), tabs_.end());
  for (TRgnPageItem* tab : tabs_)
    if (tab->Active()) order.push_back(tab->Page());
  return order;
}

bool TRgnPageControl::StepPage(bool back) {
  const int count = int(tabs_.size());
  if (count < 2) return false;
  int active = 0;
  for (int i = 0; i < count; ++i)
    if (tabs_[std::size_t(i)]->Active()) active = i;
  // Adding count - 1 steps back one with wrap-around. With 3 tabs and tab 0 active, going back
  // gives (0 + 2) % 3 = 2.
  TRgnPageItem* next = tabs_[std::size_t((active + (back ? count - 1 : 1)) % count)];
  const auto life = next->Life();
  next->SetActive(true);
  if (!life.expired()) next->SetFocus();
  return true;
}

TRgnPagePanel* TRgnPageControl::PageOf(int index) const {
  return index >= 0 && index < int(tabs_.size()) ? tabs_[std::size_t(index)]->Page() : nullptr;
}

// Taken from the first page only; AddPage sizes each page from the control's size at the time it
// is added.
int TRgnPageControl::PageWidth() const { return tabs_.empty() ? 0 : tabs_.front()->Page()->Width(); }
int TRgnPageControl::PageHeight() const { return tabs_.empty() ? 0 : tabs_.front()->Page()->Height(); }

// A focused object on the page being hidden loses the focus, so keys no longer reach it.
void TRgnPageControl::PageActivated(TRgnPageItem* previous, TRgnPageItem* current) {
  // previous is null when no other tab was active, as for the first page added.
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
  // The frame starts one pixel above the tab strip's bottom, so the tabs' bottom edges lie on its
  // top line.
  const TPath frame = RoundRectPathEx(0, tabHeight_ - 1, Width() - 1, Height() - tabHeight_,
                                      {0, 0, 0, 0, 5, 5, 5, 5}, false);
  g.FillPath(frame, color_);
  g.DrawPath(frame, BlendColors(color_, 0xFF000000, 50), 1.2f);
  // Children are painted after the frame, so tabs and pages stay on top.
  DrawChildren();
}
