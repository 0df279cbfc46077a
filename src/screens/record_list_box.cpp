#include "screens/record_list_box.h"

#include "screens/query_row_source.h"

TVeskDBRecordListBox::TVeskDBRecordListBox(int width, int height, Connection* connection)
    : TRgnContainer(width, height) {
  ToolBar = &Add<TRgnToolBar>(width, 1);
  RecordList = &Add<TRgnDBRecordList>(width, height - ToolBar->Bottom());
  RecordList->SetTop(ToolBar->Bottom());
  if (connection) OwnQuery = &AttachOwnQuery(*RecordList, *connection);
}

void TVeskDBRecordListBox::SizeToolbar() {
  ToolBar->SetHeight(32);
  RecordList->SetTop(ToolBar->Bottom());
  RecordList->SetHeight(Height() - ToolBar->Bottom());
  ToolBar->SetButtonSize(28);
}

void TVeskDBRecordListBox::SetupToolbar() {
  SizeToolbar();
  for (const char* image : {"Btn/add.png", "Btn/edit.png", "Btn/del.png", "Btn/refresh.png"}) {
    auto& button = ToolBar->AddNewButton<TRgnButton>(24, 24, 4, 4);
    button.SetColor(kButtonColor);
    button.SetImageFile(ImgDir + image);
  }
  TRgnButton* refresh = Button(3);
  refresh->SetHint("Обновить список");
  refresh->OnClick = [this](TRgnObject*) {
    if (!Refresh() && OnRefreshFailed) OnRefreshFailed(*this);
  };
}

bool TVeskDBRecordListBox::Refresh() { return RecordList->Reload(true); }

void TVeskDBRecordListBox::TakeRows(std::unique_ptr<TQueryRows> rows) {
  OwnQuery = &ShowRows(*RecordList, std::move(rows)).Sql();
}

TRgnButton* TVeskDBRecordListBox::Button(int index) const {
  return dynamic_cast<TRgnButton*>(ToolBar->ButtonAt(index));
}
