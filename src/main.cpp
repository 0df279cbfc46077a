// vesk: the desktop client. Creates the borderless main window (at most 1024 x 720, centred on
// the desktop), the form with its screen and login window, and runs the event loop until the
// form is closed.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <unistd.h>

#include "app/main_form.h"

#include "platform/dialogs/platform_dialogs.h"
#include "platform/host/desktop.h"
#include "platform/host/sdl_host.h"
#include "platform/text/debug_log.h"
#include "screens/main_screen.h"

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
TStaffHooks StaffHooks() {
  TStaffHooks hooks;
  return hooks;
}

}  // namespace

int main() {
  try {
    SetImgDirFromExecutable();
    int desktopWidth = 0, desktopHeight = 0;
    if (!DesktopSize(desktopWidth, desktopHeight)) {
      std::fprintf(stderr, "vesk: no display to open the window on\n");
      return 1;
    }
    const TFormPlacement placement = PlaceForm(desktopWidth, desktopHeight);
    TSdlHost host("Form1", placement.Width, placement.Height, true);
    // Messages and file choices through our own dialog window and zenity (unless a test script
    // answers them: VESK_DIALOG_SCRIPT).
    SetDialogs(std::make_unique<TPlatformDialogs>());


    TForm1 form(host, ProgramDir());
    form.OnCloseForm = [&host] { host.Quit(); };
    form.OnBuildMainScreen = [&](TSession& session) {
      BuildMainScreen(form.Screen(), session, [&host] { host.Quit(); }, [&host] { host.Minimize(); },
                      StaffHooks());
    };
    form.FormCreate();
    form.FormShow();
    bool firstFrameShown = false;
    host.OnFramePresented = [&firstFrameShown] {
      if (firstFrameShown) return;
      firstFrameShown = true;
      DebugLog("first frame shown");
    };
    host.Run(form.Screen());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vesk: %s\n", error.what());
    return 1;
  }
}
