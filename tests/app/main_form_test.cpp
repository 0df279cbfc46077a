// The main form: its placement on the desktop, and a start-up whose connection fails.
#include "app/main_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "platform/db/test_database.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/host/headless_host.h"

TEST(MainForm, Placement) {
  struct {
    int desktopW, desktopH;
    TFormPlacement expected;
  } cases[] = {
      {1920, 1080, {448, 180, 1024, 720}},
      {800, 600, {0, 0, 800, 600}},
      {1025, 721, {0, 0, 1024, 720}},
      {1280, 700, {128, 0, 1024, 700}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.desktopW) + "x" + std::to_string(c.desktopH));
    const TFormPlacement p = PlaceForm(c.desktopW, c.desktopH);
    EXPECT_EQ(p.Left, c.expected.Left);
    EXPECT_EQ(p.Top, c.expected.Top);
    EXPECT_EQ(p.Width, c.expected.Width);
    EXPECT_EQ(p.Height, c.expected.Height);
  }
}

TEST(MainForm, UnreachableServerLeavesOnlyCancel) {
  // A main.ini naming a port where nothing listens (port 1 is never a database).
  const auto dir = std::filesystem::temp_directory_path() / ("vesk_form_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "main.ini") << "[Main]\nServer=127.0.0.1\nPort=1\n";
  THeadlessHost host{1024, 720};
  TForm1 form(host, dir.string() + "/");
  bool closed = false;
  form.OnCloseForm = [&] { closed = true; };
  form.FormCreate();
  ASSERT_NE(form.LoginWindow, nullptr);
  EXPECT_EQ(form.LoginWindow->Left, 312);
  EXPECT_EQ(form.LoginWindow->Top, 260);
  EXPECT_TRUE(form.LoginWindow->LoginEdit->IsFocused());
  form.FormShow();
  EXPECT_EQ(form.LoginWindow->StatusLabel->Text(), "нет соединения с сервером");
  EXPECT_EQ(form.LoginWindow->StatusLabel->Font().Color, TWndLogin::kDisconnectedColor);
  EXPECT_FALSE(form.LoginWindow->LoginButton->Visible());
  // Nothing waits to be freed: the 20 ms timer is off, so the idle program sleeps.
  form.Screen().HostIdle();
  EXPECT_FALSE(form.Timer1.Enabled());
  // "Отмена" closes the window, and with no login attempted, the program.
  form.LoginWindow->CancelButton->Click();
  EXPECT_TRUE(closed);
  // The closed window turns the timer on after the batch of events; its tick frees the
  // window and turns the timer off again.
  form.Screen().HostIdle();
  EXPECT_TRUE(form.Timer1.Enabled());
  form.Timer1Timer();
  EXPECT_TRUE(form.Screen().Windows().empty());
  EXPECT_TRUE(form.Screen().ClosedWindows().empty());
  EXPECT_FALSE(form.Timer1.Enabled());
  std::filesystem::remove_all(dir);
}

// Keys on the login window, with no server (so "Вход" is hidden): Enter in an edit does
// nothing then, Enter on the focused "Отмена" presses it, Escape presses "Отмена" from anywhere.
TEST(MainForm, EnterAndEscapeOnTheLoginWindow) {
  const auto dir = std::filesystem::temp_directory_path() / ("vesk_form_keys_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "main.ini") << "[Main]\nServer=127.0.0.1\nPort=1\n";
  struct {
    const char* name;
    bool focusCancel;
    int key;
    bool closes;
  } cases[] = {
      {"Enter in the password edit", false, vk::Return, false},
      {"Enter on Отмена", true, vk::Return, true},
      {"Escape in the password edit", false, vk::Escape, true},
      {"Escape on Отмена", true, vk::Escape, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THeadlessHost host{1024, 720};
    TForm1 form(host, dir.string() + "/");
    bool closed = false;
    form.OnCloseForm = [&] { closed = true; };
    form.FormCreate();
    form.FormShow();
    ASSERT_FALSE(form.LoginWindow->LoginButton->Visible());
    TWndLogin& window = *form.LoginWindow;
    if (c.focusCancel) window.CancelButton->SetFocus(); else window.PasswordEdit->SetFocus();
    window.PasswordEdit->SetText("secret");
    int key = c.key;
    form.Screen().HostKeyDown(key, 0);
    char ch = char(c.key);
    form.Screen().HostKeyPress(ch);
    EXPECT_EQ(closed, c.closes);
    if (!c.closes) {
      EXPECT_EQ(form.LoginWindow, &window);
      EXPECT_EQ(window.PasswordEdit->Text(), "secret");  // no stray character in the edit
    }
  }
  std::filesystem::remove_all(dir);
}

// The connection dies while the login window waits (the server drops idle connections): the
// login, started by Enter in the password edit, checks it first, reconnects without a word and
// goes on.
TEST(MainForm, LoginAfterTheConnectionWentAway) {
  VESK_REQUIRE_TEST_DB();
  const auto dir = std::filesystem::temp_directory_path() / ("vesk_form_db_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "main.ini") << "[Main]\nServer=127.0.0.1\nPort=" << TestDbSetting("VESK_TEST_DB_PORT") << "\n";
  auto dialogs = std::make_unique<TScriptedDialogs>(std::vector<std::string>{});
  TScriptedDialogs& shown = *dialogs;
  SetDialogs(std::move(dialogs));
  THeadlessHost host{1024, 720};
  TForm1 form(host, dir.string() + "/");
  const TSession* built = nullptr;
  form.OnBuildMainScreen = [&](TSession& session) { built = &session; };
  form.FormCreate();
  form.FormShow();
  ASSERT_TRUE(form.LoginWindow->LoginButton->Visible());

  KillConnection(ConnectionId(form.Session.MainConnection));

  // Enter in the password edit presses "Вход".
  form.LoginWindow->LoginEdit->SetText("admin");
  form.LoginWindow->PasswordEdit->SetText("admin2026");
  form.LoginWindow->PasswordEdit->SetFocus();
  char enter = '\r';
  form.Screen().HostKeyPress(enter);
  ASSERT_EQ(built, &form.Session);
  EXPECT_EQ(form.Session.Role, TRole::Administrator);
  EXPECT_EQ(form.Session.RoleCode, "ADM");
  EXPECT_EQ(form.EnteredLogin, "admin");
  EXPECT_TRUE(form.EnteredPassword.empty());  // wiped once checked
  EXPECT_TRUE(shown.Shown().empty());
  SetDialogs(nullptr);
  std::filesystem::remove_all(dir);
}
