#include "screens/staff_faculties.h"

#include "data/faculties_store.h"
#include "rgn/core/container.h"

TVeskDBRecordListBox& BuildFacultiesPage(TRgnContainer& page, const TStaffContextPtr& context) {
  TVeskDBRecordListBox& box = AddStaffListBox(page, TFacultiesStore(*context->Db).FacultyRows(), 4, 4,
                                              page.Width() - 8, page.Height() - 8, false);
  box.RecordList->AddColumn("id", "#", 40);
  box.RecordList->AddColumn("fname", "Наименование", 380);
  box.RecordList->AddColumn("pname", "Факультет", 320);
  RunUserOperation([&] { box.OwnQuery->Open(); }, TFailureNotice::Load);
  return box;
}
