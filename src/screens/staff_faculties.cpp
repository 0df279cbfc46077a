#include "screens/staff_faculties.h"

#include "platform/dialogs/dialogs.h"
#include "rgn/core/container.h"

TVeskDBRecordListBox& BuildFacultiesPage(TRgnContainer& page, const TStaffContextPtr& context) {
  TVeskDBRecordListBox& box =
      AddStaffListBox(page, *context->Db, 4, 4, page.Width() - 8, page.Height() - 8, false);
  box.OwnQuery->SetSQL(
      "SELECT f1.*, f2.fname as pname FROM ravn.faculties f1 left join ravn.faculties f2 on "
      "f1.id_parent=f2.id");
  box.RecordList->AddColumn("id", "#", 40);
  box.RecordList->AddColumn("fname", "Наименование", 380);
  box.RecordList->AddColumn("pname", "Факультет", 320);
  try {
    box.OwnQuery->Open();
  } catch (const std::exception& error) {
    ShowMessage("Ошибка при загрузке данных:\r" + std::string(error.what()));
  }
  return box;
}
