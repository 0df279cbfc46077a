#include "screens/staff_common.h"

#include "app/query_rows.h"
#include "platform/dialogs/dialogs.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"
#include "rgn/widgets/combo_box.h"

TVeskDBRecordListBox& AddStaffListBox(TRgnContainer& page, Connection& db, int left, int top,
                                      int width, int height, bool toolbar) {
  auto& box = page.Add<TVeskDBRecordListBox>(width, height, &db);
  box.SetPos(left, top);
  box.RecordList->FontRef().Size = 10;
  box.RecordList->SetRowHeight(26);
  box.ToolBar->SetColor(0x20000000);
  box.ToolBar->SetBorderColor(0x80000000);
  if (toolbar) box.SetupToolbar();
  return box;
}

bool ReopenWith(TVeskDBRecordListBox& box, const std::string& param, long long value) {
  try {
    box.OwnQuery->Close();
    box.OwnQuery->SetIntegerParam(param, value);
    box.OwnQuery->Open();
    return true;
  } catch (const std::exception& error) {
    ShowMessage("Ошибка при загрузке данных:\r" + std::string(error.what()));
    return false;
  }
}

bool ReopenList(TVeskDBRecordListBox& box) {
  if (box.RecordList->Reload(true)) return true;
  ShowMessage("Ошибка при загрузке данных:\r" + box.RecordList->LoadFailure());
  return false;
}

bool HasCurrentRow(const TVeskDBRecordListBox& box) {
  return box.OwnQuery && box.OwnQuery->Active() && box.OwnQuery->RecordCount() > 0;
}

int CurrentInt(const TVeskDBRecordListBox& box, const std::string& field) {
  if (!HasCurrentRow(box)) return 0;
  const TField value = box.OwnQuery->FieldByName(field);
  return value.IsNull() ? 0 : value.AsInteger();
}

std::string CurrentText(const TVeskDBRecordListBox& box, const std::string& field) {
  if (!HasCurrentRow(box)) return {};
  return box.OwnQuery->FieldByName(field).AsString();
}

bool Confirm(const std::string& text) {
  return Dialogs().Message(TDialogKind::Question, "Подтверждение", text, OkCancelButtons()) == mrOk;
}

void ShowErrorBox(const std::string& text) {
  Dialogs().Message(TDialogKind::Error, "Ошибка", text, OkButtons());
}

void FillCombo(TRgnComboBox& combo, Connection& db, const std::string& sql, const std::string& idField,
               const std::string& textField) {
  TQueryRows rows(db);
  rows.Sql().SetSQL(sql);
  combo.Clear();
  combo.FillFromDataSet(rows, idField, textField);
}

void CentreAndAdd(TRgnScreen& screen, std::unique_ptr<TRgnWindow> window) {
  window->SetPos((screen.Width() - window->Width()) / 2, (screen.Height() - window->Height()) / 2);
  screen.AddWindow(std::move(window));
}

TInfoScope::TInfoScope(TRgnScreen* screen, const std::string& text, int width, int height) : screen_(screen) {
  if (!screen_) return;
  auto window = std::make_unique<TRgnInfoWnd>(width, height, 8, 8);
  window->SetStyle(TRgnWindow::StyleModal);
  window->SetText(text);
  window_ = window.get();
  CentreAndAdd(*screen_, std::move(window));
  // The operation holds the GUI thread: show the window now, not after it.
  screen_->ShowNow();
}

TInfoScope::~TInfoScope() {
  if (window_) window_->Close();
}
