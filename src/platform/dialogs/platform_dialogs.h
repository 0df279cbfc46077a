// The dialogs of the running program: messages in the program's own message box, file
// open/save through zenity. A GUI program installs them at start-up:
//   SetDialogs(std::make_unique<TPlatformDialogs>());
// (a script chosen by VESK_DIALOG_SCRIPT still answers instead, see dialogs.h).
#pragma once

#include <functional>

#include "platform/dialogs/dialogs.h"

class TPlatformDialogs : public TDialogs {
 public:
  // Runs before each dialog takes over the event loop: the program shows its screen as it
  // stands, so what a handler changed before asking is on the screen behind the dialog.
  std::function<void()> BeforeModal;

  // Error, Warning and Question show their icons; Information (the simple message box) none.
  // An empty caption shows the program's name.
  TModalResult Message(TDialogKind kind, const std::string& caption, const std::string& text,
              const TDialogButtons& buttons) override;
  // When zenity cannot run, its reason is shown in an error message and nothing is chosen.
  std::optional<std::string> OpenFile(const std::string& title, const std::string& filter) override;
  std::optional<std::string> SaveFile(const std::string& title, const std::string& filter,
                                      const std::string& defaultName) override;
  std::vector<std::string> OpenFiles(const std::string& title, const std::string& filter) override;
};

// The message-box icon of a dialog kind.
int MessageIconOf(TDialogKind kind);
