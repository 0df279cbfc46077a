// The main screen: pages by role and the geometry that follows from the form's size.
#include "screens/main_screen.h"

#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "rgn/core/container.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/page_control.h"

// The mapping goes from role code to role to page captions, in display order. "GUEST" yields the
// same list as "VESKDIR".
TEST(MainScreen, PagesByRole) {
  using TCaptions = std::vector<std::string>;
  struct {
    const char* role;
    TCaptions pages;
  } cases[] = {
      {"ADM", {"Факультеты и специальности", "Студенты", "Дисциплины", "Тесты", "Импорт", "Ход тестирования"}},
      {"MET", {"Факультеты и специальности", "Студенты", "Дисциплины", "Тесты", "Ход тестирования"}},
      {"VESKDIR", {"Студенты", "Дисциплины", "Тесты", "Ход тестирования"}},
      {"CON", {"Студенты", "Ход тестирования"}},
      {"STU", {"Дисциплины", "Текущая сессия", "Академическая задолженность"}},
      {"GUEST", {"Студенты", "Дисциплины", "Тесты", "Ход тестирования"}},  // any other code: the staff rules it meets
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    EXPECT_EQ(RolePageCaptions(RoleOfCode(c.role)), c.pages);
  }
}

TEST(MainScreen, GeometryOfA1024By720Form) {
  // The host and the screen share the 1024×720 size that every expected geometry below follows
  // from.
  THeadlessHost host{1024, 720};
  TRgnScreen screen{1024, 720, &host};
  bool quit = false;
  TSession session;
  session.Role = TRole::Administrator;
  session.UserInfo = "Администратор";
  const TMainScreen built = BuildMainScreen(screen, session, {}, [&] { quit = true; }, nullptr);
  ASSERT_EQ(screen.Windows().size(), 3u);
  // The top bar is 1025 wide, one pixel past the form. The quit button is found from it: x = 1025
  // - 8 - 24 = 993, and y = 32 is half the bar's height of 64.
  EXPECT_EQ(built.TopBar->Width(), 1025);
  EXPECT_EQ(built.TopBar->Height(), 64);
  std::vector<int> labelWidths;
  std::vector<std::string> labelTexts;
  for (const auto& child : built.TopBar->Items())
    if (auto* label = dynamic_cast<TRgnLabel*>(child.get())) {
      labelWidths.push_back(label->Width());
      labelTexts.push_back(label->Text());
    }
  EXPECT_EQ(labelWidths, (std::vector<int>{682, 824, 120}));  // title, user line, version
  ASSERT_EQ(labelTexts.size(), 3u);
  EXPECT_EQ(labelTexts[1], "Администратор");  // the session's user line
  EXPECT_EQ(built.CalendarPanel->Width(), 216);
  EXPECT_EQ(built.CalendarPanel->Top(), 68);
  // The panel starts 4 below the bar (64 + 4 = 68) and ends 3 short of the bottom: 720 - 64 - 3 =
  // 653.
  EXPECT_EQ(built.CalendarPanel->Height(), 720 - 64 - 3);
  EXPECT_EQ(built.WorkWindow->Left(), 220);
  // The work window begins 4 right of the calendar panel (216 + 4 = 220), and 220 + 805 = 1025
  // meets the top bar's right edge.
  EXPECT_EQ(built.WorkWindow->Width(), 805);
  EXPECT_EQ(built.Pages->Tabs().size(), 6u);
  EXPECT_TRUE(built.Pages->Tabs()[0]->Active());
  // The quit button (top right) ends the program.
  host.SetCursorPos({1025 - 8 - 24, 32});
  // The host sends mouse down, click and mouse up in that order, at the position where the cursor
  // was placed.
  screen.HostMouseDown(TMouseButton::Left, ssLeft, 1025 - 8 - 24, 32);
  screen.HostClick();
  screen.HostMouseUp(TMouseButton::Left, 0, 1025 - 8 - 24, 32);
  EXPECT_TRUE(quit);
}
