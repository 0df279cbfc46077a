#include "screens/staff_common.h"

#include "platform/dialogs/dialogs.h"
#include "screens/dialog_checks.h"
#include "rgn/core/screen.h"
#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/widgets/combo_box.h"

bool ReopenWith(TVeskDBRecordListBox& box, const std::string& param, long long value) {
  return RunUserOperation(
      [&] {
        box.OwnQuery->Close();
        box.OwnQuery->SetIntegerParam(param, value);
        box.OwnQuery->Open();
      },
      TFailureNotice::Load);
}

void ShowLoadFailure(const TVeskDBRecordListBox& box) {
  ShowMessage("Ошибка при загрузке данных:\r" + box.RecordList->LoadFailure());
}

bool ReopenList(TVeskDBRecordListBox& box) {
  if (box.Refresh()) return true;
  ShowLoadFailure(box);
  return false;
}

namespace {
// The first visible input object in the order of the children, depth first, that takes the
// keyboard for typing or choosing: buttons are left out, so Enter does not press one at once.
TRgnInputObject* FirstField(TRgnContainer& container) {
  for (const auto& child : container.Items()) {
    if (!child->Visible()) continue;
    if (TRgnInputObject* input = child->AsInput();
        input && input->TabStop() && !dynamic_cast<TRgnButton*>(child.get()))
      return input;
    if (TRgnContainer* inner = child->AsContainer())
      if (TRgnInputObject* found = FirstField(*inner)) return found;
  }
  return nullptr;
}
}  // namespace

void FocusFirstField(TRgnWindow& window) {
  if (window.Focused()) return;
  if (TRgnInputObject* field = FirstField(window)) field->SetFocus();
}

bool SelectChosenRow(const TVeskDBRecordListBox& box) {
  if (!box.OwnQuery || !box.OwnQuery->Active() || box.OwnQuery->RecordCount() == 0 || !box.RecordList) return false;
  // Only a record that was chosen (clicked, reached by the keys or the wheel, or gone to by the
  // program) counts: filling the rows walks the query over every row shown, so without a choice
  // it stands on the last of them, which nobody picked, and a delete would take it.
  const int chosen = box.RecordList->SelectedRecNo();
  if (chosen < 1 || chosen > box.OwnQuery->RecordCount()) return false;
  if (box.OwnQuery->RecNo() != chosen) box.OwnQuery->SetRecNo(chosen);
  return true;
}

int CurrentInt(const TVeskDBRecordListBox& box, const std::string& field) {
  if (!SelectChosenRow(box)) return 0;
  const TField value = box.OwnQuery->FieldByName(field);
  return value.IsNull() ? 0 : value.AsInteger();
}

std::string CurrentText(const TVeskDBRecordListBox& box, const std::string& field) {
  if (!SelectChosenRow(box)) return {};
  return box.OwnQuery->FieldByName(field).AsString();
}

bool GotoRowWithId(TVeskDBRecordListBox& box, int id, const std::string& field) {
  if (!box.OwnQuery || !box.OwnQuery->Active() || !box.RecordList) return false;
  for (int recNo = 1; recNo <= box.OwnQuery->RecordCount(); ++recNo) {
    box.OwnQuery->SetRecNo(recNo);
    if (box.OwnQuery->FieldByName(field).AsInteger() != id) continue;
    box.RecordList->GotoRecord(recNo);
    return true;
  }
  return false;
}

bool Confirm(const std::string& text) {
  return Dialogs().Message(TDialogKind::Question, "Подтверждение", text, OkCancelButtons()) == mrOk;
}

void ShowErrorBox(const std::string& text) {
  Dialogs().Message(TDialogKind::Error, "Ошибка", text, OkButtons());
}

bool RunUserOperation(const std::function<void()>& operation, TFailureNotice notice) {
  try {
    operation();
    return true;
  } catch (const std::exception& error) {
    switch (notice) {
      case TFailureNotice::Save: ShowMessage("Ошибка при сохранении данных:\r" + SaveErrorText(error)); break;
      case TFailureNotice::Load: ShowMessage("Ошибка при загрузке данных:\r" + std::string(error.what())); break;
      case TFailureNotice::ErrorBox: ShowErrorBox(error.what()); break;
      case TFailureNotice::Text: ShowMessage(error.what()); break;
      case TFailureNotice::Silent: break;
    }
    return false;
  }
}

void FillCombo(TRgnComboBox& combo, const TNamedIds& items) {
  combo.Clear();
  for (const TNamedId& item : items) combo.List()->AddItem(item.Id, item.Name);
}


