// TForm1: the program's one form. It owns the region screen over the whole client area with the
// stretched background and the database session; it reads main.ini, opens the session, shows
// the login window and, after a login, hands the screen over to the main screen of the user's
// role. Its 20 ms timer frees the windows closed since the last tick.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "app/login_window.h"
#include "session/session.h"
#include "platform/host/host.h"
#include "platform/host/timer.h"
#include "platform/text/ini_file.h"
#include "rgn/core/screen.h"
#include "rgn/core/widget_dump.h"

// Where the form sits on a desktop: at most 1024 x 720, centred (halves rounded toward zero).
struct TFormPlacement {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
TFormPlacement PlaceForm(int desktopWidth, int desktopHeight);

// The question the program asks while the server stays away (TSession::AskReconnect): the
// first loss is told with OK only and the program tries again; after that the user may give up
// with Cancel. True: try again.
bool AskToReconnect(int attempt, const std::string& reason);

class TForm1 {
 public:
  // `host` shows the form's client area; `programDir` (UTF-8, with a trailing '/') is the
  // program's folder, where main.ini is looked for first (ConfigFilePath).
  TForm1(THost& host, std::string programDir);
  ~TForm1();

  // Screen with its background, the login window centred, the entered texts emptied.
  void FormCreate();
  // Configuration, geometry (the host already has the placement's size), the connection.
  void FormShow();
  void Timer1Timer();
  // While the server could not be reached at start-up: every few seconds, an open of a new
  // connection on a worker thread (which touches nothing else); once one is open, the session
  // takes it over on the GUI thread, the status line turns green and "Вход" appears.
  void ReconnectTimerTimer();
  static constexpr int kReconnectInterval = 3000;  // ms between attempts
  static constexpr int kReconnectConnectTimeout = 5;  // s an attempt may wait for the server

  // The scale the program draws at (app/scale.h). Ctrl+Plus and Ctrl+Minus (on the main keys or
  // the keypad) change it a step and keep the choice in UserScaleFile; Ctrl+0 goes back to
  // DefaultScale and forgets the choice. True when the key was one of them.
  bool ScaleKey(int key, TShiftState shift);
  // Draws everything at `scale` from now on; the window takes its size at it.
  void SetScale(double scale);
  double DefaultScale = 1;    // main.ini's Scale=, else the one that fits the work area
  std::string UserScaleFile;  // empty: a change is not kept

  // "Сменить пользователя": the login window again over the emptied screen, the connection kept.
  // The caller has closed the main screen's windows.
  void ShowLoginAgain();

  // Login flow, bound to the login window.
  void OnLogin();
  void OnLoginCancel();
  void OnLoginClosed();

  // What the rest of the program provides: building the main screen after a login (the
  // session holds the role, the account and the user's line) and ending the program.
  std::function<void(TSession& session)> OnBuildMainScreen;
  std::function<void()> OnCloseForm;

  TRgnScreen& Screen() { return *screen_; }
  // The connection, and after a login the account, role and user's line; lives as long as the form.
  TSession Session;
  TWndLogin* LoginWindow = nullptr;
  TTimer Timer1;
  TTimer ReconnectTimer;
  std::unique_ptr<TIniFile> IniFile;
  // The login edit's text at the last press of "Вход". The password's text is held only while
  // it is checked and wiped right after.
  std::string EnteredLogin, EnteredPassword;

 private:
  void CreateLoginWindow();
  void CentreLoginWindow();
  void ShowConnectionFailure(const std::string& reason);

  THost& Host;
  std::string ProgramDir;
  std::unique_ptr<TRgnScreen> screen_;
  std::unique_ptr<TWidgetDumpTrigger> WidgetDump;  // VESK_DEBUG only: the named widgets on SIGUSR1
  // The attempt in flight, if any; its destructor waits for it (at most the connect time-out).
  std::future<std::unique_ptr<Connection>> Reconnecting;
};
