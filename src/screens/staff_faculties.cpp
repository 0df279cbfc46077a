#include "screens/staff_faculties.h"

#include "data/faculties_store.h"
#include "rgn/core/container.h"
#include "screens/list_panel.h"

TVeskDBRecordListBox& BuildFacultiesPage(TRgnContainer& page, const TStaffContextPtr& context) {
  return AddListPanel(page, {.Rows = TFacultiesStore(*context->Db).FacultyRows(),
                             .Width = page.Width() - 8,
                             .Height = page.Height() - 8,
                             .Columns = {{"id", "#", 40}, {"fname", "Наименование", 380}, {"pname", "Факультет", 320}},
                             .ToolBar = false});
}
