// The main form: its placement on the desktop, and a start-up whose connection fails.
#include "app/main_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "session/password_hash.h"
#include "session/session.h"
#include "platform/db/loopback_port.h"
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
  EXPECT_EQ(form.LoginWindow->Left(), 312);
  EXPECT_EQ(form.LoginWindow->Top(), 260);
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
namespace {

// A folder of its own whose main.ini names the test database; the caller removes it.
std::filesystem::path FolderWithTestDbIni(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / (name + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "main.ini") << "[Main]\nServer=127.0.0.1\nPort=" << TestDbSetting("VESK_TEST_DB_PORT")
                                  << "\nSslCa=" << TestDbCa() << "\n";
  return dir;
}

// Scripted dialogs without answers, installed for the program: they record what was shown.
TScriptedDialogs& RecordedDialogs() {
  auto dialogs = std::make_unique<TScriptedDialogs>(std::vector<std::string>{});
  TScriptedDialogs& shown = *dialogs;
  SetDialogs(std::move(dialogs));
  return shown;
}

}  // namespace

TEST(MainForm, LoginAfterTheConnectionWentAway) {
  VESK_REQUIRE_TEST_DB();
  const auto dir = FolderWithTestDbIni("vesk_form_db_");
  TScriptedDialogs& shown = RecordedDialogs();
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

// A port past 65535 is not tried (the driver would wrap 68931 round to 3395): the window says
// why under the red status line, with the file's full path, and does not keep trying.
TEST(MainForm, BadPortIsNamedAndNotTried) {
  const auto dir = std::filesystem::temp_directory_path() / ("vesk_form_port_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "main.ini") << "[Main]\nServer=127.0.0.1\nPort=68931\n";
  THeadlessHost host{1024, 720};
  TForm1 form(host, dir.string() + "/");
  form.FormCreate();
  form.FormShow();
  EXPECT_EQ(form.LoginWindow->StatusLabel->Text(), "нет соединения с сервером");
  EXPECT_FALSE(form.LoginWindow->LoginButton->Visible());
  ASSERT_NE(form.LoginWindow->ReasonLabel, nullptr);
  EXPECT_TRUE(form.LoginWindow->ReasonLabel->Visible());
  EXPECT_EQ(form.LoginWindow->ReasonLabel->Text(),
            "Порт \"68931\" не число от 1 до 65535 (Port в " + (dir / "main.ini").string() + ")");
  EXPECT_FALSE(form.Session.MainConnection.Connected());
  EXPECT_FALSE(form.ReconnectTimer.Enabled());
  std::filesystem::remove_all(dir);
}

// The server is down when the program starts and comes up later: the attempts made in the
// background find it, "Вход" appears and the session has a working connection, with no restart.
TEST(MainForm, ServerThatComesUpLaterIsFoundInTheBackground) {
  VESK_REQUIRE_TEST_DB();
  const auto dir = std::filesystem::path(VESK_BINARY_DIR) / ("late-server-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string port = std::to_string(FreeLoopbackPort());
  const auto script = [&](const std::string& action) {
    const std::string command = "VESK_DB_DIR='" + (dir / "db").string() + "' VESK_DB_PORT=" + port +
                                " VESK_DB_DEMO=0 '" VESK_SOURCE_DIR "/scripts/db' " + action +
                                " >/dev/null 2>&1";
    return std::system(command.c_str());
  };
  // The late server gets the test server's certificates (scripts/db keeps the ones it finds), so
  // that the CA file the client names is there before the server is.
  std::filesystem::create_directories(dir / "db");
  for (const char* file : {"ca.pem", "server-cert.pem", "server-key.pem"})
    std::filesystem::copy_file(std::filesystem::path(TestDbSetting("VESK_TEST_DB_DIR")) / file, dir / "db" / file,
                               std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir / "main.ini") << "[Main]\nServer=127.0.0.1\nPort=" << port << "\nSslCa=db/ca.pem\n";
  THeadlessHost host{1024, 720};
  auto form = std::make_unique<TForm1>(host, dir.string() + "/");
  form->FormCreate();
  form->FormShow();
  ASSERT_FALSE(form->LoginWindow->LoginButton->Visible());
  ASSERT_NE(form->LoginWindow->ReasonLabel, nullptr);
  // No configuration fault: the reason is the driver's, followed by the file.
  EXPECT_NE(form->LoginWindow->ReasonLabel->Text().find("Настройки: " + (dir / "main.ini").string()),
            std::string::npos);
  EXPECT_TRUE(form->ReconnectTimer.Enabled());
  form->ReconnectTimerTimer();  // an attempt while the server is still down
  ASSERT_EQ(script("start"), 0);
  // The timer's ticks, as the loop would fire them (each returns at once: the wait is the
  // worker's), until the server answers.
  for (int i = 0; i < 300 && !form->LoginWindow->LoginButton->Visible(); ++i) {
    form->ReconnectTimerTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(form->LoginWindow->LoginButton->Visible());
  EXPECT_EQ(form->LoginWindow->StatusLabel->Text(), "соединение с БД установлено");
  EXPECT_EQ(form->LoginWindow->StatusLabel->Font().Color, TWndLogin::kConnectedColor);
  EXPECT_FALSE(form->LoginWindow->ReasonLabel->Visible());
  EXPECT_FALSE(form->ReconnectTimer.Enabled());
  Query works(form->Session.MainConnection);
  works.SetSQL("select 1 as one from dual");
  works.Open();
  EXPECT_EQ(works.FieldByName("one").AsInteger(), 1);
  form.reset();
  script("stop");
  std::filesystem::remove_all(dir);
}

// The server's certificate cannot be verified (main.ini names no CA, and the system does not
// know the test server's): the window says so in words, and does not connect in plain text.
TEST(MainForm, UnverifiedServerCertificateIsNamed) {
  VESK_REQUIRE_TEST_DB();
  const auto dir = std::filesystem::temp_directory_path() / ("vesk_form_tls_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "main.ini") << "[Main]\nServer=127.0.0.1\nPort=" << TestDbSetting("VESK_TEST_DB_PORT") << "\n";
  THeadlessHost host{1024, 720};
  TForm1 form(host, dir.string() + "/");
  form.FormCreate();
  form.FormShow();
  EXPECT_FALSE(form.LoginWindow->LoginButton->Visible());
  EXPECT_FALSE(form.Session.MainConnection.Connected());
  ASSERT_NE(form.LoginWindow->ReasonLabel, nullptr);
  EXPECT_EQ(form.LoginWindow->ReasonLabel->Text().rfind("Сертификат сервера не подтверждён", 0), 0u)
      << form.LoginWindow->ReasonLabel->Text();
  std::filesystem::remove_all(dir);
}

// Wrong passwords: after each, the password field is empty and focused for the next try; from
// the third on, the server makes the next try of that account wait 2 s longer each time, and a
// try that comes too early is not checked at all. The right password after the wait logs in.
// The server's clock is moved on by moving the account's last failure back.
TEST(MainForm, WrongPasswordsEmptyTheFieldAndMakeTheNextTryWait) {
  VESK_REQUIRE_TEST_DB();
  Connection root;
  OpenTestDbAsRoot(root);
  ExecTestSql(root, "delete from ravn.accounts_list where aname = 'formtest_wait'");
  const int account = InsertTestRow(root, "insert into ravn.accounts_list(aname, apsw, id_priv) values "
                                          "('formtest_wait', '" + PasswordHash("admin2026") + "', 1)");
  const auto passSeconds = [&](double seconds) {
    ExecTestSql(root, "update ravn.login_failures set last_failure = last_failure - interval " +
                          std::to_string(int(seconds * 1000000)) + " microsecond where id_account = " +
                          std::to_string(account));
  };
  const auto dir = FolderWithTestDbIni("vesk_form_wait_");
  TScriptedDialogs& shown = RecordedDialogs();
  THeadlessHost host{1024, 720};
  TForm1 form(host, dir.string() + "/");
  bool built = false;
  form.OnBuildMainScreen = [&](TSession&) { built = true; };
  form.FormCreate();
  form.FormShow();
  TWndLogin& window = *form.LoginWindow;
  window.LoginEdit->SetText("FormTest_Wait");
  const auto tryPassword = [&](const std::string& password) {
    window.PasswordEdit->SetText(password);
    window.PasswordEdit->SetFocus();
    char enter = '\r';
    form.Screen().HostKeyPress(enter);
    return shown.Shown().empty() ? std::string() : shown.Shown().back().Text;
  };
  const struct {
    const char* Id;
    double Advance;  // seconds of the server's clock passed before the try
    const char* Said;
  } tries[] = {
      {"first wrong", 0, "Неверный пароль!"},
      {"second wrong", 5, "Неверный пароль!"},
      {"third wrong: the next waits 2 s", 5, "Неверный пароль!\rСледующая попытка — не раньше чем через 2 секунды."},
      {"too early: not checked", 1, "Слишком много неудачных попыток входа.\rСледующая попытка — через 1 секунду."},
      {"fourth wrong: the next waits 4 s", 1, "Неверный пароль!\rСледующая попытка — не раньше чем через 4 секунды."},
  };
  for (const auto& t : tries) {
    SCOPED_TRACE(t.Id);
    passSeconds(t.Advance);
    EXPECT_EQ(tryPassword("wrong-password"), t.Said);
    EXPECT_EQ(window.PasswordEdit->Text(), "");
    EXPECT_TRUE(window.PasswordEdit->IsFocused());
    EXPECT_FALSE(built);
  }
  passSeconds(3.5);
  EXPECT_NE(tryPassword("admin2026").find("через 1 секунду"), std::string::npos);
  EXPECT_FALSE(built);
  passSeconds(0.5);
  const std::size_t before = shown.Shown().size();
  tryPassword("admin2026");
  EXPECT_TRUE(built);
  EXPECT_EQ(shown.Shown().size(), before);
  EXPECT_EQ(form.Session.MainConnection.Session.size(), 32u);
  SetDialogs(nullptr);
  std::filesystem::remove_all(dir);
  ExecTestSql(root, "delete from ravn.accounts_list where id = " + std::to_string(account));
}

// The program's reconnect question: the first loss is told with OK only and the program tries
// again; every later one shows the driver's reason and lets the user give up.
TEST(MainForm, ReconnectQuestionTellsTheFirstLossThenOffersToGiveUp) {
  auto scripted = std::make_unique<TScriptedDialogs>(std::vector<std::string>{"OK", "OK", "Отмена"});
  TScriptedDialogs& dialogs = *scripted;
  SetDialogs(std::move(scripted));
  EXPECT_TRUE(AskToReconnect(1, "первая причина"));
  EXPECT_TRUE(AskToReconnect(2, "нет ответа от 127.0.0.1"));
  EXPECT_FALSE(AskToReconnect(3, "нет ответа от 127.0.0.1"));
  ASSERT_EQ(dialogs.Shown().size(), 3u);
  EXPECT_EQ(dialogs.Shown()[0].Text,
            "Нет соединения с сервером!\rПожалуйста, проверьте сетевое соединение (связь с "
            "интернетом)\r и затем нажмите ОК.");
  EXPECT_EQ(dialogs.Shown()[0].Buttons, (std::vector<std::string>{"OK"}));
  const std::string stillLost =
      "А связи так и нет... Попробуйте ещё раз проверить работу интернета.\rПопытаться снова "
      "подсоединиться к серверу?\rнет ответа от 127.0.0.1";
  for (std::size_t i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dialogs.Shown()[i].Text, stillLost);
    EXPECT_EQ(dialogs.Shown()[i].Buttons, (std::vector<std::string>{"OK", "Отмена"}));
  }
  SetDialogs(nullptr);
}
