// vesk: the desktop client. Creates the borderless main window (at most 1024 x 720 logical
// units at the program's scale, centred on the desktop), the form with its screen and login window, and runs the event loop until the
// form is closed.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "app/main_form.h"
#include "app/scale.h"
#include "rgn/core/window.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/platform_dialogs.h"
#include "platform/host/desktop.h"
#include "platform/host/sdl_host.h"
#include "platform/image/device_scale.h"
#include "platform/text/ini_file.h"
#include "session/config_files.h"
#include "platform/text/debug_log.h"
#include "reports/access_slip.h"
#include "reports/report_kinds.h"
#include "screens/import_dialogs.h"
#include "screens/main_screen.h"
#include "screens/staff_common.h"
#include "screens/student_cabinet.h"

namespace {

std::string ProgramDir() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  path[n] = '\0';
  return std::filesystem::path(path).parent_path().string() + "/";
}

// Where the staff pages' import and report buttons meet the importers and the report engine;
// an entry left empty tells the user that the function is not available in this build.
// A report of the window program tells its messages in dialogs.
TReportDelivery ShownDelivery() {
  TReportDelivery delivery;
  delivery.Message = [](TReportNote note, const std::string& caption, const std::string& text) {
    Dialogs().Message(note == TReportNote::Error ? TDialogKind::Error : TDialogKind::Information, caption,
                      text, OkButtons());
  };

  return delivery;
}

// The same, asking where the workbook goes: the documents folder and the report's name come first.
TReportDelivery ChosenDelivery() {
  TReportDelivery delivery = ShownDelivery();
  delivery.ChooseFile = [](const std::string& proposed) {
    return Dialogs().SaveFile("Сохранить отчёт", "Книга Excel|*.xlsx", proposed);
  };
  return delivery;
}

TStaffHooks StaffHooks() {
  TStaffHooks hooks;
  hooks.ImportStudents = [](Connection& db) { ImportStudents(db); };
  hooks.ImportPlan = [](Connection& db, bool checkMode) { ImportDisciplinePlan(db, checkMode); };
  // A report's fault (the server, the template, the file) is one user operation failing: its
  // text is shown and the page stays as it was.
  const auto report = [](const char* name, Connection& db, const TReportIds& ids, const TReportDelivery& delivery) {
    RunUserOperation([&] { FindReportKind(name)->Run(db, ids, delivery, {}); }, TFailureNotice::Text);
  };
  hooks.StudentCard = [report](Connection& db, int accountId) {
    report("student-card", db, {.Account = accountId}, ChosenDelivery());
  };
  hooks.GroupSheet = [report](Connection& db, int groupId) {
    report("group-sheet", db, {.Group = groupId}, ChosenDelivery());
  };
  hooks.AttemptSheet = [report](Connection& db, int accountId, int testId, int tryNum) {
    report("attempt", db, {.Account = accountId, .Test = testId, .Try = tryNum}, ShownDelivery());
  };
  hooks.ItemAnalysis = [report](Connection& db, int testId) { report("item-analysis", db, {.Test = testId}, ShownDelivery()); };
  hooks.AccessSlip = [](const std::string& student, const std::string& group, const std::string& login,
                        const std::string& password) {
    RunUserOperation([&] { ReportAccessSlip({student, group, login, password}, ShownDelivery()); },
                     TFailureNotice::Text);
  };
  return hooks;
}

}  // namespace

int main() {
  try {
    SetImgDirFromExecutable();
    int desktopWidth = 0, desktopHeight = 0;
    if (!DesktopSize(desktopWidth, desktopHeight)) {
      // Without a display the program would run unseen, holding a database connection.
      std::fprintf(stderr, "vesk: no display to open the window on (is DISPLAY set?)\n");
      return 1;
    }
    // The scale: the user's kept choice, main.ini's Scale=, or the one at which the window fits
    // the work area; the window is laid out in logical units and opens at its device size.
    int workWidth = desktopWidth, workHeight = desktopHeight;
    if (!DesktopWorkArea(workWidth, workHeight)) {
      workWidth = desktopWidth;
      workHeight = desktopHeight;
    }
    const TIniFile settings(ConfigFilePath(ProgramDir()));
    const std::string userScaleFile = UserScalePath();
    const double defaultScale = StartScale(std::nullopt, settings.ReadString("Main", "Scale", ""), workWidth, workHeight);
    const double scale = StartScale(ReadUserScale(userScaleFile), settings.ReadString("Main", "Scale", ""), workWidth,
                                    workHeight);
    SetDrawScale(scale);
    const TFormPlacement placement = PlaceForm(int(desktopWidth / scale), int(desktopHeight / scale));
    TSdlHost host(kProgramTitle, placement.Width, placement.Height, true, scale);
    // Messages and file choices through our own dialog window and zenity (unless a test script
    // answers them: VESK_DIALOG_SCRIPT).
    // Before a dialog holds the event loop, the screen as it stands is shown behind it.
    TRgnScreen* screenBehindDialogs = nullptr;
    auto dialogs = std::make_unique<TPlatformDialogs>();
    dialogs->BeforeModal = [&screenBehindDialogs] {
      if (screenBehindDialogs) screenBehindDialogs->ShowNow();
    };
    SetDialogs(std::move(dialogs));


    TForm1 form(host, ProgramDir());
    form.DefaultScale = defaultScale;
    form.UserScaleFile = userScaleFile;
    // Maximised (or resized) by a window manager: the scale follows the window's new size.
    host.OnResized = [&form](int width, int height) { form.SetScale(FittingScale(width, height)); };
    form.OnCloseForm = [&host] { host.Quit(); };
    // The main screen lives until the program ends.
    std::optional<TMainScreen> mainScreen;
    // The quit button and the window manager's close: a running test asks first.
    const auto quit = [&host, &mainScreen] {
      if (mainScreen && mainScreen->Cabinet && !mainScreen->Cabinet->Run().ConfirmLeave()) return;
      host.Quit();
    };
    host.OnCloseQuery = quit;
    form.OnBuildMainScreen = [&](TSession& session) {
      TMainScreenSettings settings;
      settings.ProgramDir = ProgramDir();
      if (form.IniFile) settings.CentrePhone = form.IniFile->ReadString("Main", "CentrePhone", "");
      // Back to the login window with the connection kept; a running test asks first.
      settings.OnSwitchUser = [&form, &mainScreen] {
        if (!mainScreen || (mainScreen->Cabinet && !mainScreen->Cabinet->Run().ConfirmLeave())) return;
        while (!form.Screen().Windows().empty()) {
          TRgnWindow* window = form.Screen().Windows().back()->AsWindow();
          if (!window) break;
          window->Close();  // a modal window takes its shade with it
        }
        mainScreen.reset();
        form.ShowLoginAgain();
      };
      mainScreen.emplace(BuildMainScreen(form.Screen(), session, settings, quit,
                                         [&host] { host.Minimize(); }, StaffHooks()));
      // main.ini's ExamFullScreen=1: while a test runs the window covers the whole screen above
      // other windows, at the scale that fits it (OnResized); then it is as it was, scale too.
      if (mainScreen->Cabinet && form.IniFile && form.IniFile->ReadInteger("Main", "ExamFullScreen", 0) == 1)
        mainScreen->Cabinet->Run().OnExamMode = [&host, &form, before = 0.0](bool running) mutable {
          DebugLog(std::string("exam: full screen ") + (running ? "on" : "off"));
          if (running) before = DrawScale();
          host.SetExamFullScreen(running);
          if (!running && before > 0) form.SetScale(before);
        };
      // An attempt that the last run of the program left unfinished on this computer.
      if (mainScreen->Cabinet) mainScreen->Cabinet->Run().ResumeAttempts();
    };
    // The login window reaches the display before the connection is opened (FormShow).
    bool firstFrameShown = false;
    host.OnFramePresented = [&firstFrameShown] {
      if (firstFrameShown) return;
      firstFrameShown = true;
      DebugLog("first frame shown");
    };
    form.FormCreate();
    screenBehindDialogs = &form.Screen();
    form.FormShow();
    host.Run(form.Screen());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vesk: %s\n", error.what());
    return 1;
  }
}
