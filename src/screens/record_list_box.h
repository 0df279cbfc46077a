// TVeskDBRecordListBox: the standard list of the staff pages and the cabinet: a record list under
// a tool bar. AddListPanel (list_panel.h) gives it its rows, columns and buttons.
#pragma once

#include <memory>
#include <vector>

#include "rgn/core/button.h"
#include "rgn/core/container.h"
#include "rgn/widgets/record_list.h"
#include "rgn/widgets/toolbar.h"

class Query;
class TQueryRows;

class TVeskDBRecordListBox : public TRgnContainer {
 public:
  TVeskDBRecordListBox(int width, int height);

  static constexpr TArgb kButtonColor = 0xFF9A9AB3;  // navy blended 80 % towards silver

  // A tool bar 32 high for buttons of 24 x 24 in 28-pixel cells.
  void SizeToolbar();
  // Re-queries the list and returns to the record number it was on. False when the query
  // failed: RecordList->LoadFailure() says why, and the caller tells the user.
  bool Refresh();

  // The list shows `rows` (a store's query): OwnQuery becomes theirs.
  void SetRows(std::unique_ptr<TQueryRows> rows);

  TRgnToolBar* ToolBar = nullptr;
  TRgnDBRecordList* RecordList = nullptr;
  Query* OwnQuery = nullptr;  // the query of the rows given with SetRows
  std::vector<TRgnButton*> Buttons;  // the tool bar's buttons, left to right
};
