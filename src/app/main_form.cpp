#include "app/main_form.h"

#include <algorithm>
#include <chrono>

#include "app/scale.h"
#include "platform/image/device_scale.h"
#include "session/login.h"
#include "session/config.h"
#include "session/config_files.h"
#include "session/session.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"

namespace {

const char* const kFirstLossText =
    "Нет соединения с сервером!\rПожалуйста, проверьте сетевое соединение (связь с "
    "интернетом)\r и затем нажмите ОК.";
const char* const kStillLostText =
    "А связи так и нет... Попробуйте ещё раз проверить работу интернета.\rПопытаться снова "
    "подсоединиться к серверу?\r";

// The login's outcome in the debug log, as the end-to-end tests read it: the role code, or the
// failure's code name.
std::string LoginLogCode(const TLoginResult& result) {
  switch (result.Failure) {
    case TLoginFailure::None: return result.RoleCode;
    case TLoginFailure::NoUser: return "AUTH_NOUSER";
    case TLoginFailure::WrongPassword: return "AUTH_NOPSW";
    case TLoginFailure::Locked: return "AUTH_LOCK";
    case TLoginFailure::Error: return "AUTH_EXCEPT";
    case TLoginFailure::UnverifiablePassword: return "AUTH_BADHASH";
    case TLoginFailure::Wait: return "wait " + std::to_string(result.WaitSeconds);
  }
  return {};
}

}  // namespace

bool AskToReconnect(int attempt, const std::string& reason) {
  if (attempt == 1) {
    Dialogs().Message(TDialogKind::Error, "Ошибка", kFirstLossText, OkButtons());
    return true;
  }
  return Dialogs().Message(TDialogKind::Error, "Ошибка", kStillLostText + reason,
                           OkCancelButtons()) == mrOk;
}

TFormPlacement PlaceForm(int desktopWidth, int desktopHeight) {
  TFormPlacement placement;
  placement.Width = std::min(desktopWidth, 1024);
  placement.Height = std::min(desktopHeight, 720);
  placement.Left = (desktopWidth - placement.Width) / 2;
  placement.Top = (desktopHeight - placement.Height) / 2;
  return placement;
}

TForm1::TForm1(THost& host, std::string programDir) : Host(host), ProgramDir(std::move(programDir)) {
  Session.AskReconnect = AskToReconnect;
  Timer1.SetInterval(20);
  Timer1.OnTimer = [this] { Timer1Timer(); };
  ReconnectTimer.SetInterval(kReconnectInterval);
  ReconnectTimer.OnTimer = [this] { ReconnectTimerTimer(); };
}

TForm1::~TForm1() {
  Timer1.SetEnabled(false);
  Timer1.OnTimer = nullptr;
  ReconnectTimer.SetEnabled(false);
  ReconnectTimer.OnTimer = nullptr;
}

void TForm1::CentreLoginWindow() {
  if (!LoginWindow) return;
  LoginWindow->SetPos(screen_->Width() / 2 - LoginWindow->Width() / 2,
                     screen_->Height() / 2 - LoginWindow->Height() / 2);
}

void TForm1::CreateLoginWindow() {
  auto login = std::make_unique<TWndLogin>();
  LoginWindow = login.get();
  CentreLoginWindow();
  LoginWindow->BuildChildren();
  LoginWindow->OnLogin = [this] { OnLogin(); };
  LoginWindow->OnLoginCancel = [this] { OnLoginCancel(); };
  LoginWindow->OnClose = [this](TRgnObject*) { OnLoginClosed(); };
  screen_->AddWindow(std::move(login));
}

void TForm1::ShowLoginAgain() {
  if (!screen_ || LoginWindow) return;
  EnteredLogin.clear();
  EnteredPassword.clear();
  CreateLoginWindow();
  CentreLoginWindow();
  // The connection stays open; were it lost, "Вход" checks it first.
  LoginWindow->ShowConnected();
  DebugLog("login: shown again");
}

void TForm1::FormCreate() {
  screen_ = std::make_unique<TRgnScreen>(Host.ClientWidth(), Host.ClientHeight(), &Host);
  screen_->SetBackgroundMode(TBackgroundMode::Stretched);
  screen_->SetBackgroundImage(ImgDir + "bg.jpg");
  WidgetDump = std::make_unique<TWidgetDumpTrigger>(*screen_);
  CreateLoginWindow();
  // Enter and Escape reach the login window before its focused edit or button.
  screen_->OnKeyPress = [this](char& ch) {
    if (LoginWindow && screen_->InputWindow() == LoginWindow) LoginWindow->DialogKey(ch);
  };
  screen_->OnKeyDown = [this](int& key, TShiftState shift) {
    if (ScaleKey(key, shift)) key = 0;
  };
  EnteredLogin.clear();
  EnteredPassword.clear();
  // Timer1 runs only while closed windows wait to be freed: a 20 ms timer that always ran
  // would wake the idle program fifty times a second for nothing.
  screen_->OnIdle = [this] {
    if (!screen_->ClosedWindows().empty()) Timer1.SetEnabled(true);
  };
}

bool TForm1::ScaleKey(int key, TShiftState shift) {
  if ((shift & (ssCtrl | ssAlt)) != ssCtrl) return false;
  std::optional<double> chosen;
  if (key == vk::OemPlus || key == vk::Add) chosen = StepScale(DrawScale(), 1);
  else if (key == vk::OemMinus || key == vk::Subtract) chosen = StepScale(DrawScale(), -1);
  else if (key != '0' && key != vk::Numpad0) return false;
  if (!UserScaleFile.empty() && !WriteUserScale(UserScaleFile, chosen))
    DebugLog("scale: the choice could not be kept in " + UserScaleFile);
  SetScale(chosen.value_or(DefaultScale));
  return true;
}

void TForm1::SetScale(double scale) {
  if (scale == DrawScale()) return;
  SetDrawScale(scale);
  DebugLog("scale: " + std::to_string(scale));
  if (screen_) screen_->ScaleChanged();
  else Host.SetScale(scale);
}

void TForm1::FormShow() {
  IniFile = std::make_unique<TIniFile>(ConfigFilePath(ProgramDir));
  const TConfig config = ReadConfig(*IniFile);

  if (screen_->Width() != Host.ClientWidth() || screen_->Height() != Host.ClientHeight())
    screen_->HostResize(Host.ClientWidth(), Host.ClientHeight());
  CentreLoginWindow();
  const std::string problem = ConfigProblem(*IniFile, config);
  if (ConfigForbidsConnecting(config)) {
    // A port out of range would be wrapped round by the driver to some other port.
    screen_->Compose(true);
    ShowConnectionFailure(problem);
    return;
  }
  // The window is seen while the connection opens (RefreshObject shows it at once).
  LoginWindow->ShowConnecting();
  screen_->Compose(true);
  screen_->RefreshObject(LoginWindow);
  // No message box: the login window says it, and only "Отмена" is left until the server
  // answers one of the attempts made in the background.
  const auto failed = [&](const std::string& reason) {
    ShowConnectionFailure(problem.empty() ? reason + "\rНастройки: " + IniFile->FileName() : problem);
    ReconnectTimer.SetEnabled(true);
  };
  try {
    Session.Open(ConnectionStringFor(config));
    LoginWindow->ShowConnected();
    screen_->RefreshObject(LoginWindow);
  } catch (const DbError& error) {
    failed(ConnectionFailureText(error));
  } catch (const std::exception& error) {
    failed(error.what());
  }
}

void TForm1::ShowConnectionFailure(const std::string& reason) {
  DebugLog("login: нет соединения с сервером");
  if (!LoginWindow) return;
  LoginWindow->ShowConnectionFailure(reason);
  screen_->RefreshObject(LoginWindow);
}

void TForm1::ReconnectTimerTimer() {
  if (!Reconnecting.valid()) {
    // The worker gets its own copy of everything it needs and shares nothing with the window.
    Reconnecting = std::async(std::launch::async, [text = Session.SavedConnectionString] {
      auto connection = std::make_unique<Connection>();
      connection->ConnectionString = text;
      connection->ConnectionTimeout = kReconnectConnectTimeout;
      OpenWithStoredCredentials(*connection);
      return connection;
    });
    return;
  }
  if (Reconnecting.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  std::unique_ptr<Connection> opened;
  try {
    opened = Reconnecting.get();
  } catch (const std::exception&) {
    return;  // still no server; the next tick tries again
  }
  ReconnectTimer.SetEnabled(false);
  Session.MainConnection.TakeOver(*opened);
  DebugLog("login: соединение с БД установлено");
  if (!LoginWindow) return;
  LoginWindow->ShowConnected();
  screen_->RefreshObject(LoginWindow);
}

void TForm1::Timer1Timer() {
  if (screen_) screen_->FlushClosed();
  if (!screen_ || screen_->ClosedWindows().empty()) Timer1.SetEnabled(false);
}

void TForm1::OnLogin() {
  TWndLogin* window = LoginWindow;
  if (!window) return;
  window->LoginAttempted = true;
  EnteredLogin = window->LoginEdit->Text();
  // A connection that went idle while the window waited (server restarted, network dropped) is
  // checked and reconnected first; otherwise every later attempt would fail the same way.
  if (!Session.CheckConnection()) return;
  if (LoginWindow != window) return;  // closed while the connection dialogs were up
  // The password field is emptied and focused after a failure, ready for the next try.
  const auto retypePassword = [this, window] {
    // The window may have gone while the message was up (a dialog runs its own loop).
    if (LoginWindow != window) return;
    window->PasswordEdit->SetText("");
    window->PasswordEdit->SetFocus();
    screen_->RefreshObject(window);
  };
  EnteredPassword = window->PasswordEdit->Text();
  const TLoginResult result = LogIn(Session, EnteredLogin, EnteredPassword);  // wipes the password
  DebugLog("login: " + LoginLogCode(result));
  if (!result.LoggedIn()) {
    ShowMessage(LoginFailureMessage(result, Session.LockCause));
    retypePassword();
    return;
  }
  window->Close();
  LoginWindow = nullptr;
  if (OnBuildMainScreen) OnBuildMainScreen(Session);
}

void TForm1::OnLoginCancel() {
  if (!LoginWindow) return;
  LoginWindow->LoginAttempted = false;
  LoginWindow->Close();
}

void TForm1::OnLoginClosed() {
  const bool attempted = LoginWindow ? LoginWindow->LoginAttempted : true;
  LoginWindow = nullptr;
  if (!attempted && OnCloseForm) OnCloseForm();
}
