// The main screen built after a login: the top bar (logo, title, the user's line, version,
// minimise and quit), the calendar panel on the left and the work window with the pages of the
// user's role. Built once; it lives until the program ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/session.h"
#include "screens/staff_pages.h"

class TRgnScreen;
class TRgnPageControl;
class TRgnWindow;

// The captions of the pages a role gets, in order; the first is shown.
std::vector<std::string> RolePageCaptions(TRole role);

// Adds the role's pages to the page control.
void BuildRolePages(TRgnPageControl& pages, TRole role);

struct TMainScreen {
  TRgnWindow* TopBar = nullptr;
  TRgnWindow* CalendarPanel = nullptr;
  TRgnWindow* WorkWindow = nullptr;
  TRgnPageControl* Pages = nullptr;
  TStaffPages Staff;  // the staff pages' widgets, when the role has them
};

// Builds the three windows on `screen` (whose size is the form's) for the session's role and
// user line. `onQuit` ends the program, `onMinimize` iconises it. With an open connection the
// staff pages are filled from the database; `staffHooks` connects their import and report
// buttons to the work of other parts of the program.
TMainScreen BuildMainScreen(TRgnScreen& screen, TSession& session,
                            const std::function<void()>& onQuit,
                            const std::function<void()>& onMinimize,
                            const TStaffHooks& staffHooks = {});
