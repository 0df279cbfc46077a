/*
 * Builds the page of faculties and specialities. Only the administrator gets add, rename and
 * refresh; other roles get the list with no tool bar. Adding and renaming share one dialog,
 * SaveFacultyRow. A new row picks its parent from a combo whose first item, kNoParent, makes it a
 * faculty, while a rename shows only the name. After a save the store returns the row's id, the
 * list reopens and the cursor moves to that row.
 */
#include "screens/staff_faculties.h"

#include <memory>

#include "data/faculties_store.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "platform/text/functions.h"
#include "rgn/core/container.h"
#include "rgn/core/edit.h"
#include "rgn/widgets/combo_box.h"
#include "screens/dialog_checks.h"
#include "screens/form_dialog.h"
#include "screens/list_panel.h"
#include "screens/vesk_window.h"

namespace {

// The parent item that makes a new row a faculty rather than a speciality of one.
constexpr int kNoParent = -1;

// A new faculty or speciality (rowId 0, the parent chosen in the dialog) or a row renamed.
void SaveFacultyRow(const TStaffContextPtr& context, TVeskDBRecordListBox& list, int rowId, const std::string& name) {
  // A rename has no parent combo, so its window is 40 px shorter.
  auto owned = std::make_unique<TVeskWindow>(520, rowId ? 200 : 240, 10, 10);
  TVeskWindow& window = *owned;
  window.Name = "facultyRow";
  window.OKButton->Name = "ok";  // a focused combo box keeps Enter for its list
  window.SetCaption(rowId ? "Переименование" : "Новый факультет или специальность");
  window.SetStyle(TRgnWindow::StyleModal);
  window.SetColor(0xFF404040);
  TFormRows rows(window, 16, 130);
  TRgnComboBox* parent = nullptr;
  if (!rowId) {
    parent = &rows.AddCombo("parent", "Факультет:", 340, 360);
    TNamedIds items = {{kNoParent, "(это новый факультет)"}};
    // When the faculties cannot be read, the function returns before the window is shown, and the
    // unshown window is dropped with owned.
    if (!RunUserOperation(
            [&] {
              for (const TNamedId& faculty : TFacultiesStore(*context->Db).Faculties()) items.push_back(faculty);
            },
            TFailureNotice::Load))
      return;
    FillCombo(*parent, items);
    parent->SelectById(kNoParent);
  }
  TRgnEdit& edit = rows.AddEdit("fname", "Название:", 0);
  edit.SetText(name);
  AcceptWhenChecked(
      window,
      [&edit, parent] {
        TFieldProblems problems = CheckFacultyName(edit.Text());
        // A parent id of 0 is refused as "no choice made".
        if (parent && parent->SelectedId() == 0) problems.push_back({"parent", "Выберите факультет."});
        return problems;
      },
      [context, &list, &edit, parent, rowId] {
        int id = 0;
        const std::string typed = TrimChars(edit.Text(), " ");
        // kNoParent and a rename both send parent 0. Choosing the faculty with id 7 sends 7.
        const int parentId = parent && parent->SelectedId() != kNoParent ? parent->SelectedId() : 0;
        if (!RunUserOperation([&] { id = TFacultiesStore(*context->Db).SaveFaculty(rowId, typed, parentId); },
                              TFailureNotice::Save))
          return false;
        DebugLog("faculties: " + std::to_string(id) + " saved");
        // The cursor moves only when the list reopened, so that the returned id is looked for
        // among fresh rows.
        if (ReopenList(list)) GotoRowWithId(list, id);
        return true;
      });
  ShowCentred(*context->Screen, std::move(owned));
  edit.SetFocus();
}

}  // namespace

TVeskDBRecordListBox& BuildFacultiesPage(TRgnContainer& page, const TStaffContextPtr& context) {
  // The administrator adds and renames faculties and specialities; others look.
  const bool edits = context->Role == TRole::Administrator;
  std::vector<TListAction> actions;
  if (edits) {
    TListAction add = AddAction("Новый факультет или специальность", [context](TVeskDBRecordListBox& list) {
      SaveFacultyRow(context, list, 0, "");
    });
    add.Name = "add";
    TListAction rename = EditAction("Переименовать", [context](TVeskDBRecordListBox& list) {
      // The selection has to reach the list's current row so that CurrentInt and CurrentText read
      // the highlighted faculty.
      if (!SelectChosenRow(list)) {
        ShowMessage("Выберите строку в списке.");
        return;
      }
      SaveFacultyRow(context, list, CurrentInt(list, "id"), CurrentText(list, "fname"));
    });
    rename.Name = "edit";
    actions = {std::move(add), std::move(rename), RefreshAction("refresh")};
  }
  return AddListPanel(page, {.Name = "faculties",
                             .Rows = TFacultiesStore(*context->Db).FacultyRows(),
                             .Width = page.Width() - 8,
                             .Height = page.Height() - 8,
                             .Columns = {{"id", "#", 40}, {"fname", "Наименование", 380}, {"pname", "Факультет", 320}},
                             .ToolBar = edits,
                             .Actions = std::move(actions)});
}
