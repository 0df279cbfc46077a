// What the staff pages share: the context their actions run in (screen, connection, role and
// the hooks to the importers and reports built elsewhere) and the small pieces every action uses
// (confirmation, information window, dialog placement, re-opening a list with a new parameter).
// Their lists are described in screens/list_panel.h.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "session/session.h"
#include "data/rows.h"
#include "rgn/core/screen.h"
#include "screens/record_list_box.h"

class TRgnContainer;
class TRgnWindow;
class TRgnComboBox;
class TRgnInfoWnd;

// Entry points of work that lives in other parts of the program. Whoever builds the pages sets
// them; an entry left empty tells the user that the function is not available in this build.
struct TStaffHooks {
  std::function<void(Connection&)> ImportStudents;             // student lists from Word
  std::function<void(Connection&, bool checkMode)> ImportPlan;  // discipline plans from Word
  std::function<void(Connection&, int accountId)> StudentCard;  // Excel record card of a student
  std::function<void(Connection&, int groupId)> GroupSheet;     // Excel sheet of a group
  std::function<void(Connection&, int testId)> ItemAnalysis;    // Excel item analysis of a test
  // Word sheet of one attempt of a student, for appeals
  std::function<void(Connection&, int accountId, int testId, int tryNum)> AttemptSheet;
  // Word slip of a student's login and password, to print and hand over
  std::function<void(const std::string& student, const std::string& group, const std::string& login,
                     const std::string& password)>
      AccessSlip;
};

struct TStaffContext {
  TRgnScreen* Screen = nullptr;
  Connection* Db = nullptr;
  TRole Role = TRole::OtherStaff;
  TStaffHooks Hooks;
};
using TStaffContextPtr = std::shared_ptr<const TStaffContext>;

// Shown when a hook is not connected.
inline constexpr const char* kNotAvailable = "Эта функция недоступна в данной версии программы.";

// Sets an integer parameter of the list's query and opens it again. A failure is shown by the
// list (its notice and the message box); false then.
bool ReopenWith(TVeskDBRecordListBox& box, const std::string& param, long long value);
// "Ошибка при загрузке данных:" with why the list's last query failed.
void ShowLoadFailure(const TVeskDBRecordListBox& box);
// Closes and opens the list's query again, keeping the record number.
bool ReopenList(TVeskDBRecordListBox& box);

// The chosen row's field as an integer / text; 0 / "" when no row of the list is chosen.
int CurrentInt(const TVeskDBRecordListBox& box, const std::string& field);
std::string CurrentText(const TVeskDBRecordListBox& box, const std::string& field);
// Moves the list's query to the row the user chose and says whether there is one: the actions
// on "the selected" record do nothing without it.
bool SelectChosenRow(const TVeskDBRecordListBox& box);

// Chooses the row whose integer field `field` is `id` (a new or corrected record), scrolled into
// view; false when the list has no such row.
bool GotoRowWithId(TVeskDBRecordListBox& box, int id, const std::string& field = "id");

// OK / Cancel question; true on OK.
bool Confirm(const std::string& text);
// The platform's error box with the error's text.
void ShowErrorBox(const std::string& text);

// How the failure of a user operation is told: "Ошибка при сохранении данных:" with the error
// in plain words where its number has them (SaveErrorText), "Ошибка при загрузке данных:" with
// the error's text, the error's text in the platform's error box (the
// deletes and attaching of the pages), the error's text alone in a message (the reports, whose
// errors say in full what went wrong), or not at all (the list shows what is stored).
enum class TFailureNotice { Save, Load, ErrorBox, Text, Silent };
// Runs one user operation (store operations, mostly): a failure is told as `notice`, nothing
// else happens and false is returned.
bool RunUserOperation(const std::function<void()>& operation, TFailureNotice notice);

// Fills a combo box with `items` (cleared first).
void FillCombo(TRgnComboBox& combo, const TNamedIds& items);

// Gives the keyboard to the first field (edit, combo box, check box...) of a window that has no
// focused object yet, so that typing and Tab work in a dialog without a click first.
void FocusFirstField(TRgnWindow& window);

// Centres the window on the screen, adds it, gives its first field the keyboard and returns it.
template <class T>
T& ShowCentred(TRgnScreen& screen, std::unique_ptr<T> window);

template <class T>
T& ShowCentred(TRgnScreen& screen, std::unique_ptr<T> window) {
  T& shown = *window;
  screen.AddWindowCentred(std::move(window));
  FocusFirstField(shown);
  return shown;
}


