// The main screen built after a login: the top bar (logo, title, the user's line, version,
// minimise and quit), the calendar panel on the left and the work window with the pages of the
// user's role. Built once; it lives until the program ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/session.h"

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
};

// Builds the three windows on `screen` (whose size is the form's) for the session's role and
// user line. `onQuit` ends the program, `onMinimize` iconises it.
TMainScreen BuildMainScreen(TRgnScreen& screen, const TSession& session,
                            const std::function<void()>& onQuit,
                            const std::function<void()>& onMinimize);
