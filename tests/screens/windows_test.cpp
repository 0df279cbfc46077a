// The testing-domain windows: their fixed layout, OK and Cancel with and without handlers, the
// named widgets of the new-group window and the keys Enter and Escape.
#include <gtest/gtest.h>

#include "rgn/core/screen.h"
#include "screens/test_windows.h"

namespace {

TEST(VeskWindow, LayoutOfBodyAndButtons) {
  // The body is inset 4 on each side (600 - 8 = 592) and is 96 shorter than the window (400 - 96 =
  // 304). It ends at 344, 8 above the buttons at 352.
  TVeskWindow window(600, 400, 10, 10);
  EXPECT_EQ(window.Font().Size, 12);
  EXPECT_EQ(window.Body->Left(), 4);
  EXPECT_EQ(window.Body->Top(), 40);
  EXPECT_EQ(window.Body->Width(), 592);
  EXPECT_EQ(window.Body->Height(), 304);
  EXPECT_EQ(window.Body->Color(), 0xFFE0E0E0u);
  struct TButtonCase {
    TRgnButton* button;
    const char* caption;
    int tag, left;
    TArgb color;
  } cases[] = {{window.OKButton, "ОК", 1, 384, 0xFF008000}, {window.CancelButton, "Отмена", 2, 488, 0xFF602020}};
  for (const TButtonCase& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.button->Caption(), c.caption);
    EXPECT_EQ(c.button->Tag, c.tag);
    EXPECT_EQ(c.button->Left(), c.left);
    EXPECT_EQ(c.button->Top(), 352);
    EXPECT_EQ(c.button->Width(), 96);
    EXPECT_EQ(c.button->Height(), 32);
    EXPECT_EQ(c.button->Color(), c.color);
    EXPECT_EQ(c.button->Font().Size, 12);
    EXPECT_EQ(c.button->Font().Color, TWinColor(0xFFFFFF));
  }
}

// OK and Cancel, each with and without its handler: the handler (when set) runs once, before
// the window closes; then the window waits in the screen's closed list.
TEST(VeskWindow, OKAndCancelCallTheirHandlerThenClose) {
  // The nested loops cover all four combinations, each on its own screen.
  for (bool ok : {true, false})
    for (bool withHandler : {true, false}) {
      SCOPED_TRACE(std::string(ok ? "OK" : "Cancel") + (withHandler ? " with handler" : " alone"));
      TRgnScreen screen(1024, 720);
      auto owned = std::make_unique<TVeskWindow>(500, 300, 10, 10);
      TVeskWindow* window = owned.get();
      screen.AddWindow(std::move(owned));
      std::vector<std::string> calls;
      // OnClose records into the same list as the handlers, so the handler-before-close order can
      // be checked.
      window->OnClose = [&](TRgnObject*) { calls.push_back("close"); };
      if (withHandler) {
        // The sender passed to a handler must be the window itself; anything else is recorded as
        // "?".
        window->OnOK = [&](TRgnObject* s) { calls.push_back(s == window ? "ok" : "?"); };
        window->OnCancel = [&](TRgnObject* s) { calls.push_back(s == window ? "cancel" : "?"); };
      }
      (ok ? window->OKButton : window->CancelButton)->Click();
      std::vector<std::string> expected;
      if (withHandler) expected.push_back(ok ? "ok" : "cancel");
      expected.push_back("close");
      EXPECT_EQ(calls, expected);
      // Closing moves the window out of Windows into the closed list. FlushClosed empties that
      // list before the next combination.
      EXPECT_TRUE(screen.Windows().empty());
      EXPECT_EQ(screen.ClosedWindows().size(), 1u);
      screen.FlushClosed();
    }
}

TEST(VeskWindow, AcceptRefusingKeepsTheWindowOpenAndOKUnfired) {
  TRgnScreen screen(1024, 720);
  auto owned = std::make_unique<TVeskWindow>(500, 300, 10, 10);
  TVeskWindow* window = owned.get();
  screen.AddWindow(std::move(owned));
  bool accept = false;
  std::vector<std::string> calls;
  // OnAccept runs before OnOK and returns whether to go on. Returning false stops the OK path
  // before OnOK, and the window stays open.
  window->OnAccept = [&](TRgnObject*) {
    calls.push_back(accept ? "accepted" : "refused");
    return accept;
  };
  window->OnOK = [&](TRgnObject*) { calls.push_back("ok"); };
  char enter = '\r';
  window->KeyPreview(enter);  // Enter goes the same way as the button
  EXPECT_EQ(calls, std::vector<std::string>{"refused"});
  EXPECT_EQ(screen.Windows().size(), 1u);
  accept = true;
  window->OKButton->Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"refused", "accepted", "ok"}));
  EXPECT_TRUE(screen.Windows().empty());
  screen.FlushClosed();
}

TEST(VeskWindow, AHandlerThatClosesTheWindowItselfClosesItOnce) {
  TRgnScreen screen(1024, 720);
  auto owned = std::make_unique<TVeskWindow>(500, 300, 10, 10);
  TVeskWindow* window = owned.get();
  screen.AddWindow(std::move(owned));
  int closes = 0;
  window->OnClose = [&](TRgnObject*) { ++closes; };
  // This handler closes the window itself. The button's own close must then not call OnClose a
  // second time.
  window->OnOK = [&](TRgnObject*) { window->Close(); };
  window->OKButton->Click();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(screen.ClosedWindows().size(), 1u);
}

TEST(VeskWindow, NewGroupWindowFindsItsThreeInputsByName) {
  TVeskAddGroupWnd window(560, 260, 10, 10);
  EXPECT_EQ(window.Caption(), "Новая группа");
  EXPECT_EQ(window.Style(), TRgnWindow::StyleModal);
  // These widget names are the field keys that CheckNewGroup uses in its problems, so a problem
  // can be tied to its input.
  const std::pair<const char*, TRgnObject*> cases[] = {
      {"ID_Faculty", window.SpecialityCombo}, {"GName", window.NameEdit}, {"CDate", window.DateEdit}};
  for (auto [name, widget] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(window.FindByName(name), widget);
  }
  EXPECT_EQ(window.SpecialityCombo->Left(), 184);
  // The window's body is 560 - 8 = 552 wide. The combo starts at 184 and leaves 24 at the right:
  // 552 - 176 - 24 = 352.
  EXPECT_EQ(window.SpecialityCombo->Width(), 552 - 176 - 24);
  EXPECT_EQ(window.NameEdit->Top(), 56);
  EXPECT_EQ(window.DateEdit->Top(), 96);
  EXPECT_EQ(window.DateEdit->Left(), 184);
}

TEST(VeskWindow, LayoutsOfTheOtherWindows) {
  TVeskTestLoaderWnd loader(800, 600, 10, 10);
  EXPECT_EQ(loader.Caption(), "Загрузка теста из файла");
  EXPECT_EQ(loader.LoadButton->Tag, 1);
  EXPECT_EQ(loader.LoadButton->Caption(), "Загрузить...");
  EXPECT_EQ(loader.DisciplineLabel->Top(), 48);
  EXPECT_EQ(loader.DisciplineCombo->Left(), 224);
  EXPECT_EQ(loader.DisciplineCombo->Width(), 400);
  EXPECT_EQ(loader.Test->Top(), 80);
  // The loader's body is 792 × 504 (window minus 8 and 96). The test area leaves 12 of that width
  // and starts 80 down, so its height is 504 - 72 - 16 = 416.
  EXPECT_EQ(loader.Test->Width(), 792 - 12);
  EXPECT_EQ(loader.Test->Height(), 504 - 72 - 16);

  TVeskTestViewWnd view(860, 600, 10, 10);
  EXPECT_EQ(view.Caption(), "Просмотр теста");
  EXPECT_EQ(view.Font().Size, 14);
  // A new view window has no attempt number yet.
  EXPECT_EQ(view.TryNum, 0);
  EXPECT_EQ(view.Test->Left(), 4);
  EXPECT_EQ(view.Test->Top(), 8);
  EXPECT_EQ(view.Test->Width(), 852 - 12);
  EXPECT_EQ(view.Test->Height(), 504 - 16);

  TVeskPlanRowWnd sessions(600, 300, 10, 10);
  EXPECT_EQ(sessions.Caption(), "Дисциплины по сессиям");
  EXPECT_EQ(sessions.SessionLabel->Top(), 72);
  EXPECT_EQ(sessions.DisciplineCombo->Left(), 136);
  EXPECT_EQ(sessions.DisciplineCombo->Width(), 592 - 128 - 24);
  EXPECT_EQ(sessions.SessionEdit->Width(), 60);
  EXPECT_EQ(sessions.SessionEdit->Height(), 26);

  TVeskAddTestWnd chooser(500, 200, 10, 10);
  EXPECT_EQ(chooser.Caption(), "Выбор теста");
  EXPECT_EQ(chooser.TestCombo->Left(), 76);
  EXPECT_EQ(chooser.TestCombo->Width(), 492 - 68 - 24);
}

// Keys typed into the active window, through the screen as the host delivers them:
//   Enter, nothing focused              -> OK        Escape -> Cancel
//   Enter, a button focused             -> that button (not OK)
//   Enter, a multi-line edit focused    -> a new line (not OK)
//   Enter or Escape, button hidden      -> nothing
//   Enter, running test                 -> nothing; after it is finished (view mode) -> OK
TEST(VeskWindow, EnterPressesOKAndEscapeCancelUnlessTheFocusOrTheWindowTakesThem) {
  struct TKeyCase {
    const char* name;
    char key;
    // setUp receives the window and a plain edit placed in its body, and runs before the key is
    // sent. A null setUp leaves nothing focused.
    std::function<void(TVeskTestViewWnd&, TRgnEdit*)> setUp;
    const char* pressed;
  } cases[] = {
      {"Enter", '\r', nullptr, "ok"},
      {"Escape", 27, nullptr, "cancel"},
      {"Enter on a focused Cancel", '\r', [](TVeskTestViewWnd& w, TRgnEdit*) { w.CancelButton->SetFocus(); }, "cancel"},
      {"Enter in a single-line edit", '\r', [](TVeskTestViewWnd&, TRgnEdit* e) { e->SetFocus(); }, "ok"},
      {"Enter in a multi-line edit", '\r',
       [](TVeskTestViewWnd&, TRgnEdit* e) {
         e->SetMultiline(true);
         e->SetFocus();
       },
       ""},
      {"Enter with OK hidden", '\r', [](TVeskTestViewWnd& w, TRgnEdit*) { w.OKButton->SetVisible(false); }, ""},
      {"Escape with Cancel hidden", 27, [](TVeskTestViewWnd& w, TRgnEdit*) { w.CancelButton->SetVisible(false); }, ""},
      {"Enter in a running test", '\r',
       [](TVeskTestViewWnd& w, TRgnEdit*) {
         w.CancelButton->SetVisible(false);
         w.OKButton->SetCaption("Завершить тест");
         w.Test->SetTestingMode(true);
       },
       ""},
      {"Escape in a running test", 27, [](TVeskTestViewWnd& w, TRgnEdit*) { w.Test->SetTestingMode(true); }, ""},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRgnScreen screen(1024, 720);
    auto owned = std::make_unique<TVeskTestViewWnd>(800, 600, 10, 10);
    TVeskTestViewWnd* window = owned.get();
    screen.AddWindow(std::move(owned));
    auto edit = std::make_unique<TRgnEdit>(100, 24);
    TRgnEdit* input = edit.get();
    // The edit is single-line unless a case calls SetMultiline, which gives the focus cases their
    // input.
    window->Body->AddObject(std::move(edit));
    std::string pressed;
    window->OnOK = [&](TRgnObject*) { pressed += "ok"; };
    window->OnCancel = [&](TRgnObject*) { pressed += "cancel"; };
    if (c.setUp) c.setUp(*window, input);
    char ch = c.key;
    // The key goes through the screen, as the host delivers it, so routing to the active window
    // and its focus is exercised. An empty result means neither handler ran.
    screen.HostKeyPress(ch);
    EXPECT_EQ(pressed, c.pressed);
    screen.FlushClosed();
  }
}

}  // namespace
