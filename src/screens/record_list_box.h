// TVeskDBRecordListBox: the standard list of the staff pages: a record list under a tool bar of
// four image buttons (add, edit, delete, refresh). The box wires only the refresh button; the
// screens bind the other three and give the list its query and columns.
#pragma once

#include <functional>
#include <memory>

#include "rgn/core/button.h"
#include "rgn/core/container.h"
#include "rgn/widgets/record_list.h"
#include "rgn/widgets/toolbar.h"

class Connection;
class Query;
class TQueryRows;

class TVeskDBRecordListBox : public TRgnContainer {
 public:
  // With a connection the record list makes its own query on it.
  TVeskDBRecordListBox(int width, int height, Connection* connection = nullptr);

  static constexpr TArgb kButtonColor = 0xFF9A9AB3;  // navy blended 80 % towards silver

  // Tool bar 32 high with buttons 24 x 24 in 28-pixel cells: add, edit, delete, refresh.
  void SetupToolbar();
  // The same tool bar without buttons, for a list that chooses its own.
  void SizeToolbar();
  // Re-queries the list and returns to the record number it was on. False when the query
  // failed: RecordList->LoadFailure() says why, and the caller tells the user.
  bool Refresh();

  // The list shows `rows` (a store's query): OwnQuery becomes theirs.
  void TakeRows(std::unique_ptr<TQueryRows> rows);

  TRgnButton* Button(int index) const;  // 0 add, 1 edit, 2 delete, 3 refresh; null otherwise

  TRgnToolBar* ToolBar = nullptr;
  TRgnDBRecordList* RecordList = nullptr;
  Query* OwnQuery = nullptr;  // the list's own query: made with a connection, or taken with TakeRows
  // Runs when the tool bar's refresh button could not re-query the list (the screen shows why).
  std::function<void(TVeskDBRecordListBox&)> OnRefreshFailed;
};
