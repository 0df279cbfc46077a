/*
 * Lays out a tool bar above a record list inside one container, and forwards refreshes and row
 * assignment to that list.
 */
#include "screens/record_list_box.h"

#include "screens/query_row_source.h"

TVeskDBRecordListBox::TVeskDBRecordListBox(int width, int height) : TRgnContainer(width, height) {
  ToolBar = &Add<TRgnToolBar>(width, 1);
  RecordList = &Add<TRgnDBRecordList>(width, height - ToolBar->Bottom());
  RecordList->SetTop(ToolBar->Bottom());
}

void TVeskDBRecordListBox::SizeToolbar() {
  // When the tool bar grows to 32, the list moves down and shrinks by the same amount, so together
  // they still fill the container.
  ToolBar->SetHeight(32);
  RecordList->SetTop(ToolBar->Bottom());
  RecordList->SetHeight(Height() - ToolBar->Bottom());
  ToolBar->SetButtonSize(28);
}

bool TVeskDBRecordListBox::Refresh() { return RecordList->Reload(true); }

void TVeskDBRecordListBox::SetRows(std::unique_ptr<TQueryRows> rows) {
  OwnQuery = &ShowRows(*RecordList, std::move(rows)).Sql();
}

