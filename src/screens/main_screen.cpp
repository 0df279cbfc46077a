/*
 * Builds the main screen as three plain windows added to the screen in order: the top bar across
 * the full width, the calendar panel below it on the left, and the work window filling the rest.
 * Each window's place and size are read from the one built before it, so the three blocks must
 * keep this order. Staff pages are filled only over a live connection, and a student's cabinet is
 * built on the same page control. The returned struct holds raw pointers to widgets the screen
 * owns.
 */
#include "screens/main_screen.h"

#include "platform/text/functions.h"
#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/image.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/calendar.h"
#include "rgn/widgets/page_control.h"
#include "rgn/widgets/scroll_box.h"

namespace {

// The three windows: dark grey, translucent, square, never moved or closed by the user.
std::unique_ptr<TRgnWindow> PlainWindow(int width, int height, int left, int top, std::uint8_t alpha) {
  auto window = std::make_unique<TRgnWindow>(width, height, 1, 1);
  window->SetPos(left, top);
  window->SetStyle(TRgnWindow::StylePlain);
  // Only the alpha differs between the windows: 128 for the bar, 143 for the panel and the work
  // window.
  window->SetColor(WithAlpha(0xFF202020, alpha));
  return window;
}

TRgnLabel& AddLabel(TRgnContainer& parent, int left, int top, int width, int height,
                    const std::string& text, int size, bool bold, TWinColor color) {
  auto& label = parent.Add<TRgnLabel>(width, height);
  label.SetPos(left, top);
  label.SetFontSize(size);
  label.SetFontBold(bold);
  label.SetFontColor(color);
  label.SetAlignment(saNear);
  label.SetLineAlignment(saNear);
  label.SetText(text);
  return label;
}

// A heading of the calendar panel: grows with its text.
TRgnLabel& AddHeading(TRgnContainer& parent, int top, const std::string& text) {
  TRgnLabel& heading = AddLabel(parent, 8, top, parent.Width() - 16, 24, text, 12, true, TWinColor(0xFFFFFF));
  heading.SetAutoHeight(true);
  return heading;
}

TRgnButton& AddSystemButton(TRgnContainer& parent, int left, const std::string& image, TArgb color) {
  auto& button = parent.Add<TRgnButton>(48, 48, 4, 4);
  button.SetPos(left, 8);
  button.SetColor(color);
  button.SetTabStop(false);
  button.SetImageFile(ImgDir + image);
  return button;
}

}  // namespace

TMainScreen BuildMainScreen(TRgnScreen& screen, TSession& session, const TMainScreenSettings& settings,
                            const std::function<void()>& onQuit,
                            const std::function<void()>& onMinimize,
                            const TStaffHooks& staffHooks) {
  const int formWidth = screen.Width(), formHeight = screen.Height();
  TMainScreen built;

  // Top bar.
  auto bar = PlainWindow(formWidth + 1, 64, 0, 0, 128);
  // The logo is square, 8 pixels less than the bar's height: 56 x 56 in the 64-pixel bar, placed 4
  // pixels down.
  auto& logo = bar->Add<TRgnImage>(bar->Height() - 8, bar->Height() - 8);
  logo.SetPos(8, 4);
  logo.SetImageFile(ImgDir + "logo.png");
  TRgnLabel& title = AddLabel(*bar, 72, 8, formWidth / 3 * 2, 24, "ВЕСК РАВН", 14, true, TWinColor(0xFFFFFF));
  // The user line sits under the title, its top at the title's height plus 8.
  AddLabel(*bar, 72, title.Height() + 8, formWidth - 200, 24, session.UserInfo, 12, false, TWinColor(0xFFFFFF));
  TRgnLabel& version = AddLabel(*bar, 490, 8, 120, 20, "версия " + FileVersionText(""), 9, false, TWinColor(0xE0E0E0));
  version.SetLineAlignment(saCenter);
  // System buttons are placed right to left: quit 8 pixels in from the bar's right edge, then
  // minimise 8 pixels left of quit.
  TRgnButton& quit = AddSystemButton(*bar, bar->Width() - 8 - 48, "Btn/sys_quit.png", 0xFFB04040);
  TRgnButton& minimize = AddSystemButton(*bar, quit.Left() - 8 - 48, "Btn/sys_min.png", 0xFF4080B0);
  // An unset callback leaves the button doing nothing.
  quit.OnClick = [onQuit](TRgnObject*) {
    if (onQuit) onQuit();
  };
  minimize.OnClick = [onMinimize](TRgnObject*) {
    if (onMinimize) onMinimize();
  };
  // The button is made only when a callback is given. It stands 16 pixels left of minimise and is
  // vertically centred in the 64-pixel bar (16 + 32 + 16).
  if (settings.OnSwitchUser) {
    auto& switchUser = bar->Add<TRgnButton>(180, 32, 4, 4);
    switchUser.Name = "switch-user";
    switchUser.SetPos(minimize.Left() - 16 - 180, 16);
    switchUser.SetColor(0xFF4080B0);
    switchUser.SetFontColor(TWinColor(0xFFFFFF));
    switchUser.SetTabStop(false);
    switchUser.SetCaption("Сменить пользователя");
    switchUser.OnClick = [onSwitch = settings.OnSwitchUser](TRgnObject*) { onSwitch(); };
  }
  // Read before the move, since bar no longer holds the window after it.
  const int barBottom = bar->Bottom();
  const int barHeight = bar->Height();
  built.TopBar = bar.get();
  screen.AddWindow(std::move(bar));

  // Calendar panel.
  auto panel = PlainWindow(216, formHeight - barBottom - 3, 0, barHeight + 4, 143);
  TRgnLabel& calendarHeading = AddHeading(*panel, 8, "Календарь событий");
  auto& calendar = panel->Add<TRgnCalendar>(panel->Width() - 16, 184);
  calendar.SetPos(8, calendarHeading.Bottom() + 8);
  calendar.SetFontSize(11);
  TFont weekend = calendar.WeekendFont();
  weekend.Size = 11;
  calendar.SetWeekendFont(weekend);
  calendar.SetDate(TRgnCalendar::Today());
  calendar.ApplyMarks();
  TRgnLabel& eventsHeading = AddHeading(*panel, calendar.Bottom() + 16, "Ближайшие события");
  // The event list takes the panel's height remaining below its heading, less 16.
  auto& events = panel->Add<TRgnScrollBox>(panel->Width() - 16, panel->Height() - eventsHeading.Bottom() - 16);
  events.SetPos(8, eventsHeading.Bottom() + 8);
  // Saved before ownership passes to the screen; the work window is placed and sized from these
  // values.
  const int panelRight = panel->Right();
  const int panelHeight = panel->Height();
  built.CalendarPanel = panel.get();
  screen.AddWindow(std::move(panel));

  // Work window with the role's pages.
  auto work = PlainWindow(formWidth - panelRight - 3, panelHeight, panelRight + 4, barBottom + 4, 143);
  auto pages = std::make_unique<TRgnPageControl>(work->Width() - 16, work->Height() - 16);
  pages->SetPos(8, 8);
  const TRolePages rolePages = BuildRolePages(*pages, session.Role);
  // Without a connection Staff keeps its default value and the pages stay empty.
  if (session.MainConnection.Connected()) built.Staff = BuildStaffPages(rolePages, screen, session, staffHooks);
  pages->SetActivePage(0);
  built.Pages = pages.get();
  work->AddChild(std::move(pages));
  // Built after the pages are moved into the work window, through the pointer kept in built.Pages.
  if (session.Role == TRole::Student)
    built.Cabinet = std::make_unique<TStudentCabinet>(*built.Pages, rolePages, session, screen, settings.ProgramDir,
                                                      settings.CentrePhone);
  built.WorkWindow = work.get();
  screen.AddWindow(std::move(work));

  return built;
}
