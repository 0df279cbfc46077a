// The main screen built after a login: the top bar (logo, title, the user's line, version,
// minimise and quit), the calendar panel on the left and the work window with the pages of the
// user's role. Built once; it lives until the program ends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/session.h"
#include "screens/page_registry.h"
#include "screens/staff_pages.h"
#include "screens/student_cabinet.h"

class TRgnScreen;
class TRgnPageControl;
class TRgnWindow;

struct TMainScreen {
  TRgnWindow* TopBar = nullptr;
  TRgnWindow* CalendarPanel = nullptr;
  TRgnWindow* WorkWindow = nullptr;
  TRgnPageControl* Pages = nullptr;
  std::unique_ptr<TStudentCabinet> Cabinet;  // the student's pages; null for the staff
  TStaffPages Staff;                         // the staff pages' widgets, when the role has them
};

// What the screens take from the configuration and the installation.
struct TMainScreenSettings {
  std::string ProgramDir;   // UTF-8, with a trailing '/': result files go to its "Res" first
  std::string CentrePhone;  // main.ini [Main] CentrePhone: ends the notice on the debts page
  // "Сменить пользователя" in the top bar: back to the login window (no button when unset).
  std::function<void()> OnSwitchUser;
};

// Builds the three windows on `screen` (whose size is the form's) for the session's role and
// user line, with the cabinet for a student. `onQuit` ends the program, `onMinimize` iconises it.
// With an open connection the staff pages are filled from the database; `staffHooks` connects
// their import and report buttons to the work of other parts of the program.
TMainScreen BuildMainScreen(TRgnScreen& screen, TSession& session, const TMainScreenSettings& settings,
                            const std::function<void()>& onQuit,
                            const std::function<void()>& onMinimize,
                            const TStaffHooks& staffHooks = {});
