// TRgnList: a list of TRgnListItem (key and text) shown as one-line rows with a vertical scroll
// bar and single selection by click. Only the rows that fit exist (TRgnListGraphicItem objects,
// rebuilt by ItemsChanged and on resize); scrolling re-labels them. It takes no keyboard or wheel
// input. TRgnCommonItem gives rows their hover and selection look.
//
// Geometry: ItemHeight = Round(TextHeight("Wq")) in the list's font; VisibleCount = panel height
// / ItemHeight rounded up, so the last visible row may be cut. Scrolled away from the top, the
// rows are shifted up (PixelOffset) so that the last one ends flush with the panel's bottom.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rgn/core/window.h"
#include "rgn/widgets/scroll_bar.h"

struct TRgnListItem {
  std::int32_t Id = 0;    // key, a database id as a rule
  std::int32_t Data = 0;  // free for the client; the widgets never read it
  std::string Text;       // shown text
};

// A row look with a normal and a highlighted (hovered or selected) form.
class TRgnCommonItem : public TRgnObject {
 public:
  TRgnCommonItem(int width, int height);

  TArgb HighlightColor() const { return highlightColor_; }  // veil of the highlighted look
  void SetHighlightColor(TArgb c);                          // if different: store, Draw
  const TFont& SelFont() const { return selFont_; }         // font of the highlighted look
  void SetSelFont(const TFont& f);                          // if different: store, Draw

  bool Selected() const { return selected_; }
  void SetSelected(bool value);  // if different: store, refresh

  void Draw() override;
  void MouseEnter() override;
  void MouseLeave() override;

 protected:
  virtual void DrawNormal() {}
  virtual void DrawHighlighted() {}

 private:
  bool selected_ = false;
  TArgb highlightColor_ = WithAlpha(0xFFFF8000, 50);
  TFont selFont_;
};

class TRgnListGraphicItem : public TRgnCommonItem {
 public:
  using TRgnCommonItem::TRgnCommonItem;

  int ItemIndex() const { return itemIndex_; }  // index in the owning list's items of the item shown
  void SetItemIndex(int i) { itemIndex_ = i; }  // the caption is set apart (SetCaption)

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& text);  // if different: store, Draw
  void FontChanged() override;               // height = Round(TextHeight("Wq"))

 protected:
  void DrawNormal() override;
  void DrawHighlighted() override;

 private:
  std::string caption_;
  int itemIndex_ = 0;
};

class TRgnList : public TRgnContainer {
 public:
  TRgnList(int width, int height);
  ~TRgnList() override;

  TNotifyEvent OnChange;  // ItemIndex changed

  TRgnScrollBar* ScrollBar() const { return scrollBar_; }  // child, vertical, 10 px wide
  TRgnPanel* Panel() const { return panel_; }              // child holding and clipping the rows
  int ItemIndex() const { return itemIndex_; }             // selected item, -1 = none
  int TopIndex() const { return topIndex_; }               // item in the first row
  int PixelOffset() const { return pixelOffset_; }         // how far the rows are shifted up, pixels
  // The row objects (children of Panel).
  const std::vector<TRgnListGraphicItem*>& Rows() const { return rows_; }

  // Appends and nothing else: the rows change at the next ItemsChanged.
  void AddItem(std::unique_ptr<TRgnListItem> item);
  void AddItem(std::int32_t id, const std::string& text);
  // Frees every item, then ItemsChanged. ItemIndex is kept.
  void Clear();
  TRgnListItem* ItemAt(int index) const;  // null outside 0 .. count - 1
  // Selects index and scrolls so that it is the last visible row; nothing when unchanged.
  void SetItemIndex(int index);
  // The keyboard's move: the selection `step` items on (clamped to the items; from none, the
  // first), scrolled only as far as it takes to show it whole; no OnChange (the choice is made
  // by whoever handles the keys, a combo box's Enter).
  void StepSelection(int step);
  // Re-syncs scroll bar and rows with ListItems.
  void ItemsChanged();
  void SetRowCount(int n);  // panel height = n rows, list height = that + 2 (each if different)

  int ItemHeight() const;
  int VisibleCount() const;
  int Count() const { return int(listItems_.size()); }

  void Draw() override;
  void Resize() override;
  // One item per notch, down or up; taken whenever there is more than a list's worth of items.
  bool MouseWheel(bool down, TShiftState shift) override;

 private:
  void RebuildRows();
  void LayoutRows();
  void Scrolled();
  // The bar to `top`; the rows follow also when the bar stands there already.
  void ScrollTo(int top);

  std::vector<std::unique_ptr<TRgnListItem>> listItems_;  // the data, owned
  TRgnScrollBar* scrollBar_ = nullptr;
  TRgnPanel* panel_ = nullptr;
  int itemIndex_ = -1;
  int topIndex_ = 0;
  int pixelOffset_ = 0;
  std::vector<TRgnListGraphicItem*> rows_;
};
