// Rows, their look, and the list's scrolling and selection.
#include "rgn/widgets/list.h"

#include <algorithm>
#include <cmath>

#include "rgn/core/screen.h"

// --- TRgnCommonItem --------------------------------------------------------------------------

TRgnCommonItem::TRgnCommonItem(int width, int height) : TRgnObject(width, height), selFont_(font_) {}

// Storing first and drawing only on a change keeps repeated calls with the same colour from
// repainting the row.
void TRgnCommonItem::SetHighlightColor(TArgb c) {
  if (c == highlightColor_) return;
  highlightColor_ = c;
  Draw();
}

void TRgnCommonItem::SetSelFont(const TFont& f) {
  if (f == selFont_) return;
  selFont_ = f;
  Draw();
}

// LayoutRows calls this for every row on each pass, so the equality check limits redraws to rows
// whose selection really changed.
void TRgnCommonItem::SetSelected(bool value) {
  if (value == selected_) return;
  selected_ = value;
  Draw();
}

// A row that is hovered or selected takes the highlighted look; only a row that is neither gets
// the normal look. Nothing is painted when BeginDraw refuses.
void TRgnCommonItem::Draw() {
  if (!BeginDraw()) return;
  if (!Hovered() && !selected_) DrawNormal();
  else DrawHighlighted();
}

// The base call runs first so that Hovered() already reports the new state when Draw picks the
// look.
void TRgnCommonItem::MouseEnter() {
  TRgnObject::MouseEnter();
  Draw();
}

void TRgnCommonItem::MouseLeave() {
  TRgnObject::MouseLeave();
  Draw();
}

// --- TRgnListGraphicItem ---------------------------------------------------------------------

void TRgnListGraphicItem::SetCaption(const std::string& text) {
  if (text == caption_) return;
  caption_ = text;
  Draw();
}

// Uses the same formula as TRgnList::ItemHeight, so a row created in the list's font is exactly
// one list item tall.
void TRgnListGraphicItem::FontChanged() { SetHeight(int(std::nearbyint(TextHeight(font_, "Wq")))); }

// Text only, centred vertically, cut with an ellipsis when wider than the row.
void TRgnListGraphicItem::DrawNormal() {
  DrawTextOnBitmap(*Buffer(), font_, caption_, TRect{0, 0, Width(), Height()},
                   TTextStyle{.Color = ColorRefToARGB(font_.Color, 255),
                              .LineAlignment = saCenter,
                              .Trimming = TStringTrimming::EllipsisCharacter});
}

// The whole row is first veiled in HighlightColor (RebuildRows sets black at alpha 32), then the
// caption is drawn over it in SelFont.
void TRgnListGraphicItem::DrawHighlighted() {
  {
    TCanvas g(*Buffer());
    g.FillRoundRect(0, 0, Width(), Height(), 0, 0, 1.2f, 0, HighlightColor());
  }
  DrawTextOnBitmap(*Buffer(), SelFont(), caption_, TRect{0, 0, Width(), Height()},
                   TTextStyle{.Color = ColorRefToARGB(SelFont().Color, 255),
                              .LineAlignment = saCenter,
                              .Trimming = TStringTrimming::EllipsisCharacter});
}

// --- TRgnList --------------------------------------------------------------------------------

TRgnList::TRgnList(int width, int height) : TRgnContainer(width, height) {
  // The bar sits 2 px in from the right edge and the panel fills the rest. For a width of 200, the
  // bar's left is 188, and the panel spans from x 1 to 186 px wide.
  auto bar = std::make_unique<TRgnScrollBar>(10, height - 2);
  scrollBar_ = bar.get();
  scrollBar_->SetPos(width - 10 - 2, 1);
  scrollBar_->SetRange(0, 6.0);
  scrollBar_->SetVertical(true);
  scrollBar_->OnChange = [this](TRgnObject*) { Scrolled(); };
  AddChild(std::move(bar));
  auto panel = std::make_unique<TRgnPanel>(scrollBar_->Left() - 2, height - 2);
  panel_ = panel.get();
  panel_->SetPos(1, 1);
  panel_->SetColor(0);
  AddChild(std::move(panel));
  color_ = 0xFFFFFFFF;
}

TRgnList::~TRgnList() {
  while (!listItems_.empty()) listItems_.pop_back();  // last first
  rows_.clear();  // the panel frees the row objects with the other children
}

// A null item is ignored, so Count only grows by real items.
void TRgnList::AddItem(std::unique_ptr<TRgnListItem> item) {
  if (item) listItems_.push_back(std::move(item));
}

void TRgnList::AddItem(std::int32_t id, const std::string& text) {
  auto item = std::make_unique<TRgnListItem>();
  item->Id = id;
  item->Text = text;
  AddItem(std::move(item));
}

void TRgnList::Clear() {
  while (!listItems_.empty()) listItems_.pop_back();
  ItemsChanged();
}

// LayoutRows relies on the null result to blank rows that point past the items.
TRgnListItem* TRgnList::ItemAt(int index) const {
  return index >= 0 && index < Count() ? listItems_[index].get() : nullptr;
}

int TRgnList::ItemHeight() const { return int(std::nearbyint(TextHeight(font_, "Wq"))); }

// Rounds up. For a 100 px panel and 16 px items: (100 + 15) / 16 = 7 rows, and the seventh shows
// only 4 px. A zero item height or no panel gives 0.
int TRgnList::VisibleCount() const {
  const int h = ItemHeight();
  if (h <= 0 || !panel_) return 0;
  return (panel_->Height() + h - 1) / h;
}

// Every old row is deleted and min(VisibleCount, Count) new ones are made. With 3 items and 7
// visible rows, only 3 rows exist. The click handler reads the row's current ItemIndex, so after
// scrolling it selects the item the row shows at that moment.
void TRgnList::RebuildRows() {
  for (TRgnListGraphicItem* row : rows_) panel_->DeleteChild(row);
  rows_.clear();
  if (listItems_.empty()) return;
  const int wanted = std::min(VisibleCount(), Count());
  const int h = ItemHeight();
  while (int(rows_.size()) < wanted) {
    const int r = int(rows_.size());
    auto& row = panel_->Add<TRgnListGraphicItem>(panel_->Width(), h);
    rows_.push_back(&row);
    row.SetFont(font_);
    row.SetSelFont(font_);
    row.SetHighlightColor(WithAlpha(0xFF000000, 32));
    row.SetTop(r * row.Height());
    row.SetItemIndex(r);
    row.OnClick = [this, &row](TRgnObject*) { SetItemIndex(row.ItemIndex()); };
    row.SetCaption(listItems_[r]->Text);
  }
}

// When the view runs past the last item (over) and the items overflow the panel (under), every row
// shows the item one earlier. For example, with count 10, visible 7 and top 4, 4 + 7 > 10, so the
// rows show items 3 to 9, and the cut last row holds item 9.
void TRgnList::LayoutRows() {
  if (rows_.empty()) return;
  const int visible = VisibleCount(), count = Count();
  const int over = topIndex_ + visible > count ? 1 : 0;
  const int under = count > visible ? 1 : 0;
  const int n = std::min({visible, count, int(rows_.size())});
  for (int r = 0; r < n; ++r) {
    TRgnListGraphicItem* row = rows_[r];
    row->SetItemIndex(topIndex_ + r - over * under);
    // ItemIndex survives Clear, so TopIndex may point past the items: such rows stay empty.
    const TRgnListItem* item = ItemAt(row->ItemIndex());
    row->SetCaption(item ? item->Text : std::string());
    // With a 100 px panel and 16 px rows, PixelOffset is 12: row 0 starts at -12 and row 6 spans
    // 84 to 100, flush with the bottom.
    row->SetTop(r * row->Height() - pixelOffset_);
    row->SetSelected(row->ItemIndex() == itemIndex_);
  }
}

// Puts the selected item in the last visible row. With itemIndex 9 and 7 visible rows, top is 3.
// Rows are rebuilt after the scroll because the item count may have changed the number of rows
// needed.
void TRgnList::ItemsChanged() {
  scrollBar_->SetRange(Count(), VisibleCount());
  const int t = std::max(0, itemIndex_ + 1 - VisibleCount());
  topIndex_ = t;
  ScrollTo(t);
  RebuildRows();
  LayoutRows();
  panel_->Draw();
}

// The offset applies only when scrolled off the top and the panel height is not a whole number of
// rows. For a 100 px panel and 16 px rows, the remainder is 4 and the offset is 16 - 4 = 12.
void TRgnList::Scrolled() {
  topIndex_ = int(scrollBar_->Position());
  const int h = ItemHeight();
  const int rest = h > 0 ? panel_->Height() % h : 0;
  pixelOffset_ = topIndex_ > 0 && rest > 0 ? h - rest : 0;
  LayoutRows();
  panel_->Draw();
}

void TRgnList::ScrollTo(int top) {
  // The bar tells of a move only when it has a range; then the rows are laid out for `top` once.
  const double max = scrollBar_->Max();
  // The clamped value is used only for the comparison. For max 3 and top 5, it is compared as 3.
  const double position = top > max ? max : top < 0 ? 0 : top;
  if (max > 0 && position == scrollBar_->Position()) Scrolled();
  else scrollBar_->SetPosition(top);
}

// The range is refreshed here because AddItem alone does not resync the bar. OnChange fires last,
// so its handler sees the list laid out for the new selection.
void TRgnList::SetItemIndex(int index) {
  if (index == itemIndex_) return;
  itemIndex_ = index;
  topIndex_ = std::max(0, index + 1 - VisibleCount());
  scrollBar_->SetRange(Count(), VisibleCount());
  ScrollTo(topIndex_);
  LayoutRows();
  // A copy: the handler may reassign OnChange (the combo box's pop-up does when it closes).
  if (TNotifyEvent handler = OnChange) handler(this);
}

// itemIndex_ is set directly, bypassing SetItemIndex, so no OnChange fires.
void TRgnList::StepSelection(int step) {
  if (Count() == 0) return;
  // From no selection the first item is taken whatever the step. With 10 items, index 2 and a step
  // of -5, the result clamps to 0.
  const int index = itemIndex_ < 0 ? 0 : std::clamp(itemIndex_ + step, 0, Count() - 1);
  if (index == itemIndex_) return;
  itemIndex_ = index;
  // Rows wholly in sight: the last one may be cut by the panel's edge.
  const int h = ItemHeight();
  // A 100 px panel with 16 px rows holds 6 whole rows. Moving to index 8 from top 0 scrolls to top
  // 8 + 1 - 6 = 3; moving above the top makes the index the new top.
  const int whole = std::max(1, h > 0 ? panel_->Height() / h : 1);
  int top = topIndex_;
  if (index < top) top = index;
  else if (index >= top + whole) top = index + 1 - whole;
  scrollBar_->SetRange(Count(), VisibleCount());
  ScrollTo(top);
  LayoutRows();
  panel_->Draw();
}

bool TRgnList::MouseWheel(bool down, TShiftState) {
  // When every item fits, the wheel is left untaken.
  if (Count() <= VisibleCount()) return false;
  ScrollTo(topIndex_ + (down ? 1 : -1));
  return true;
}

// The panel becomes a whole number of rows, so no row is cut. For n 6 and 16 px rows, the panel is
// 96 px and the list 98 px.
void TRgnList::SetRowCount(int n) {
  panel_->SetHeight(ItemHeight() * n);
  SetHeight(panel_->Height() + 2);
}

void TRgnList::Resize() {
  TRgnContainer::Resize();
  // Covers calls made while the bar or panel has not been created yet.
  if (!scrollBar_ || !panel_) return;
  scrollBar_->SetPos(Width() - scrollBar_->Width() - 2, 2);
  scrollBar_->SetHeight(Height() - 4);
  scrollBar_->SetRange(Count(), VisibleCount());
  topIndex_ = std::max(0, itemIndex_ + 1 - VisibleCount());
  ScrollTo(topIndex_);
  // The offset is dropped and the panel width follows the bar, then the rows are rebuilt for the
  // new height.
  pixelOffset_ = 0;
  panel_->SetBounds(panel_->Left(), panel_->Top(), scrollBar_->Left() - 2, Height() - 2);
  RebuildRows();
  LayoutRows();
}

// The frame is filled first; the panel and bar are painted over it by DrawChildren.
void TRgnList::Draw() {
  if (!BeginDraw()) return;
  {
    TCanvas g(*Buffer());
    g.FillRoundRect(0, 0, Width() - 2, Height() - 2, 2, 2, 1.2f, BlendColors(color_, 0xFF000000, 50),
                    color_);
  }
  DrawChildren();
}
