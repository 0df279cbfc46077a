// TRgnComboBox: the chosen item's text in a label with a drop button; a click on either opens
// the box's own TRgnList in a pop-up window under the box, and a click on an item chooses it and
// closes the pop-up. Closed, the list stays a child of the box below its bottom edge, clipped
// out of sight. Screens fill it item by item (List->AddItem) or from a query (FillFromDataSet).
// Keyboard: the drop button is a tab stop; Space, Enter or Down on it opens the pop-up. Open, the
// pop-up takes the keys: Up, Down, Page Up, Page Down, Home and End move the selection (scrolling
// the list), Enter chooses it, Escape closes the pop-up keeping the choice it opened with. The
// wheel over the open list scrolls it.
#pragma once

#include <string>

#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/label.h"
#include "rgn/widgets/list.h"
#include "rgn/widgets/row_source.h"


class TRgnComboBox : public TRgnContainer {
 public:
  TRgnComboBox(int width, int height);
  ~TRgnComboBox() override;

  TNotifyEvent OnChange;             // after a choice

  TRgnLabel* Label() const { return label_; }         // the chosen item's text
  TRgnButton* Button() const { return button_; }      // the drop button
  TRgnWindow* DropWindow() const { return dropWindow_; }  // the pop-up while it is open
  TRgnList* List() const { return list_; }            // the choices, owned by the box
  int DropDownCount() const { return dropDownCount_; }  // rows shown in the pop-up
  void SetDropDownCount(int n) { dropDownCount_ = n; }  // the next pop-up's rows; nothing shown changes
  int ListWidth() const { return listWidth_; }        // pop-up width, 0 = the box's width

  // Opens dataSet if needed and appends one item per record from the first to the end (Id from
  // idField as an integer, Text from textField). Neither clears nor selects. Throws what the
  // source throws (a database error), or std::runtime_error for a missing field.
  void FillFromDataSet(TRgnRowSource& dataSet, const std::string& idField, const std::string& textField);
  void Clear() { list_->Clear(); }
  const std::string& Text() const { return label_->Text(); }
  TRgnListItem* SelectedItem() const;
  int SelectedId() const;  // 0 when nothing is selected
  // Selects, shows the item's text (empty for an index outside the items), fires OnChange;
  // nothing when the item is selected and its text shown already.
  void SetItemIndex(int index);
  // First item with this key (or text, exact), else item 0; nothing on an empty list. No OnChange.
  void SelectById(int id);
  void SelectByText(const std::string& text);
  void SetListWidth(int w);  // if different: store, the list takes the width
  // Opens the pop-up; nothing when it is open already or the box is not on a screen.
  void DropDown();
  // A key that reached the open pop-up (see the top of this file): true when it was taken.
  bool DropKey(int key);

  void Draw() override;
  void FontChanged() override;

 private:
  TRgnLabel* label_ = nullptr;
  TRgnButton* button_ = nullptr;
  TRgnWindow* dropWindow_ = nullptr;
  TRgnList* list_ = nullptr;
  int dropDownCount_ = 6;
  int listWidth_ = 0;
  int openedWith_ = -1;  // the list's ItemIndex when the pop-up opened (Escape goes back to it)
  void SelectQuietly(int index);
  void Chosen();
  void Returned();
};
