// Rows, their look, and the list's scrolling and selection.
#include "rgn/widgets/list.h"

#include <algorithm>
#include <cmath>

#include "rgn/core/screen.h"

// --- TRgnCommonItem --------------------------------------------------------------------------

TRgnCommonItem::TRgnCommonItem(int width, int height) : TRgnObject(width, height), SelFont(font_) {}

void TRgnCommonItem::SetSelected(bool value) {
  if (value == selected_) return;
  selected_ = value;
  Draw();
}

void TRgnCommonItem::Draw() {
  if (!BeginDraw()) return;
  if (!Hovered() && !selected_) DrawNormal();
  else DrawHighlighted();
}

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

void TRgnListGraphicItem::FontChanged() { SetHeight(int(std::nearbyint(TextHeight(font_, "Wq")))); }

void TRgnListGraphicItem::DrawNormal() {
  DrawTextOnBitmap(*Buffer(), font_, caption_, TRect{0, 0, Width(), Height()},
                   TTextStyle{.Color = ColorRefToARGB(font_.Color, 255),
                              .LineAlignment = saCenter,
                              .Trimming = TStringTrimming::EllipsisCharacter});
}

void TRgnListGraphicItem::DrawHighlighted() {
  {
    TCanvas g(*Buffer());
    g.FillRoundRect(0, 0, Width(), Height(), 0, 0, 1.2f, 0, HighlightColor);
  }
  DrawTextOnBitmap(*Buffer(), SelFont, caption_, TRect{0, 0, Width(), Height()},
                   TTextStyle{.Color = ColorRefToARGB(SelFont.Color, 255),
                              .LineAlignment = saCenter,
                              .Trimming = TStringTrimming::EllipsisCharacter});
}

// --- TRgnList --------------------------------------------------------------------------------

TRgnList::TRgnList(int width, int height) : TRgnContainer(width, height) {
  auto bar = std::make_unique<TRgnScrollBar>(10, height - 2);
  ScrollBar = bar.get();
  ScrollBar->SetPos(width - 10 - 2, 1);
  ScrollBar->Max = 0;
  ScrollBar->Position = 0;
  ScrollBar->PageSize = 6.0;
  ScrollBar->SetVertical(true);
  ScrollBar->OnChange = [this](TRgnObject*) { Scrolled(); };
  AddChild(std::move(bar));
  auto panel = std::make_unique<TRgnPanel>(ScrollBar->Left() - 2, height - 2);
  Panel = panel.get();
  Panel->SetPos(1, 1);
  Panel->SetColor(0);
  AddChild(std::move(panel));
  color_ = 0xFFFFFFFF;
}

TRgnList::~TRgnList() {
  while (!ListItems.empty()) ListItems.pop_back();  // last first
  Rows.clear();  // the panel frees the row objects with the other children
}

void TRgnList::AddItem(std::unique_ptr<TRgnListItem> item) {
  if (item) ListItems.push_back(std::move(item));
}

void TRgnList::AddItem(std::int32_t id, const std::string& text) {
  auto item = std::make_unique<TRgnListItem>();
  item->Id = id;
  item->Text = text;
  AddItem(std::move(item));
}

void TRgnList::Clear() {
  while (!ListItems.empty()) ListItems.pop_back();
  ItemsChanged();
}

TRgnListItem* TRgnList::ItemAt(int index) const {
  return index >= 0 && index < Count() ? ListItems[index].get() : nullptr;
}

int TRgnList::ItemHeight() const { return int(std::nearbyint(TextHeight(font_, "Wq"))); }

int TRgnList::VisibleCount() const {
  const int h = ItemHeight();
  if (h <= 0 || !Panel) return 0;
  return (Panel->Height() + h - 1) / h;
}

void TRgnList::RebuildRows() {
  for (TRgnListGraphicItem* row : Rows) Panel->DeleteChild(row);
  Rows.clear();
  if (ListItems.empty()) return;
  const int wanted = std::min(VisibleCount(), Count());
  const int h = ItemHeight();
  while (int(Rows.size()) < wanted) {
    const int r = int(Rows.size());
    auto& row = Panel->Add<TRgnListGraphicItem>(Panel->Width(), h);
    Rows.push_back(&row);
    row.FontRef() = font_;
    row.SelFont = font_;
    row.HighlightColor = WithAlpha(0xFF000000, 32);
    row.SetTop(r * row.Height());
    row.ItemIndex = r;
    row.OnClick = [this, &row](TRgnObject*) { SetItemIndex(row.ItemIndex); };
    row.SetCaption(ListItems[r]->Text);
  }
}

void TRgnList::LayoutRows() {
  if (Rows.empty()) return;
  const int visible = VisibleCount(), count = Count();
  const int over = TopIndex + visible > count ? 1 : 0;
  const int under = count > visible ? 1 : 0;
  const int n = std::min({visible, count, int(Rows.size())});
  for (int r = 0; r < n; ++r) {
    TRgnListGraphicItem* row = Rows[r];
    row->ItemIndex = TopIndex + r - over * under;
    // ItemIndex survives Clear, so TopIndex may point past the items: such rows stay empty.
    const TRgnListItem* item = ItemAt(row->ItemIndex);
    row->SetCaption(item ? item->Text : std::string());
    row->SetTop(r * row->Height() - PixelOffset);
    row->SetSelected(row->ItemIndex == ItemIndex);
  }
}

void TRgnList::ItemsChanged() {
  ScrollBar->PageSize = VisibleCount();
  ScrollBar->SetMax(Count());
  const int t = std::max(0, ItemIndex + 1 - VisibleCount());
  TopIndex = t;
  ScrollBar->SetPosition(t);
  RebuildRows();
  LayoutRows();
  Panel->Draw();
}

void TRgnList::Scrolled() {
  TopIndex = int(ScrollBar->Position);
  const int h = ItemHeight();
  const int rest = h > 0 ? Panel->Height() % h : 0;
  PixelOffset = TopIndex > 0 && rest > 0 ? h - rest : 0;
  LayoutRows();
  Panel->Draw();
}

void TRgnList::SetItemIndex(int index) {
  if (index == ItemIndex) return;
  ItemIndex = index;
  TopIndex = std::max(0, index + 1 - VisibleCount());
  ScrollBar->PageSize = VisibleCount();
  ScrollBar->Max = Count();
  ScrollBar->SetPosition(TopIndex);
  LayoutRows();
  // A copy: the handler may reassign OnChange (the combo box's pop-up does when it closes).
  if (TNotifyEvent handler = OnChange) handler(this);
}

void TRgnList::SetRowCount(int n) {
  Panel->SetHeight(ItemHeight() * n);
  SetHeight(Panel->Height() + 2);
}

void TRgnList::Resize() {
  TRgnContainer::Resize();
  if (!ScrollBar || !Panel) return;
  ScrollBar->SetPos(Width() - ScrollBar->Width() - 2, 2);
  ScrollBar->SetHeight(Height() - 4);
  ScrollBar->PageSize = VisibleCount();
  ScrollBar->SetMax(Count());
  TopIndex = std::max(0, ItemIndex + 1 - VisibleCount());
  ScrollBar->SetPosition(TopIndex);
  PixelOffset = 0;
  Panel->SetBounds(Panel->Left(), Panel->Top(), ScrollBar->Left() - 2, Height() - 2);
  RebuildRows();
  LayoutRows();
}

void TRgnList::Draw() {
  if (!BeginDraw()) return;
  {
    TCanvas g(*Buffer());
    g.FillRoundRect(0, 0, Width() - 2, Height() - 2, 2, 2, 1.2f, BlendColors(color_, 0xFF000000, 50),
                    color_);
  }
  DrawChildren();
}
