/*
 * Holds the standard button sets, a console fallback and the process-wide dialogs slot. Dialogs()
 * fills the slot lazily on first use: with the scripted implementation when VESK_DIALOG_SCRIPT is
 * set and non-empty, otherwise with the console one. SetDialogs replaces the slot's contents
 * unless such a script is set, so once a script is in charge it keeps the slot for the whole run.
 */
#include "platform/dialogs/dialogs.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dialogs/scripted_dialogs.h"
#include "platform/text/encoding.h"

const TDialogButtons& OkButtons() {
  // A function-local static, built on the first call and shared afterwards, so callers may keep
  // the returned reference.
  static const TDialogButtons buttons{{"OK", mrOk}};
  return buttons;
}
const TDialogButtons& OkCancelButtons() {
  static const TDialogButtons buttons{{"OK", mrOk}, {"Отмена", mrCancel}};
  return buttons;
}
const TDialogButtons& YesNoButtons() {
  static const TDialogButtons buttons{{"Да", mrYes}, {"Нет", mrNo}};
  return buttons;
}
const TDialogButtons& YesNoCancelButtons() {
  static const TDialogButtons buttons{{"Да", mrYes}, {"Нет", mrNo}, {"Отмена", mrCancel}};
  return buttons;
}

std::vector<std::string> TDialogs::OpenFiles(const std::string& title, const std::string& filter) {
  // The default multiple choice: the single-file dialog's one path, or an empty list when it was
  // cancelled.
  std::optional<std::string> file = OpenFile(title, filter);
  if (!file) return {};
  return {std::move(*file)};
}

namespace {

// Until the GUI installs its dialogs (and in programs without a GUI): print and take the
// first button, so nothing blocks.
class TConsoleDialogs : public TDialogs {
 public:
  TModalResult Message(TDialogKind, const std::string& caption, const std::string& text,
              const TDialogButtons& buttons) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    // An empty button set yields mrNone, the same as a dialog closed without a button.
    return buttons.empty() ? mrNone : buttons.front().Result;
  }
  std::optional<std::string> OpenFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFile(const std::string&, const std::string&,
                                      const std::string&) override {
    return std::nullopt;
  }
};

std::unique_ptr<TDialogs>& Installed() {
  // Empty until Dialogs() or SetDialogs fills it; the object then lives until the program exits.
  static std::unique_ptr<TDialogs> dialogs;
  return dialogs;
}

}  // namespace

TDialogs& Dialogs() {
  auto& dialogs = Installed();
  if (!dialogs) {
    const char* script = std::getenv("VESK_DIALOG_SCRIPT");
    // When the record variable is unset, an empty string is passed to FromFile.
    const char* record = std::getenv("VESK_DIALOG_RECORD");
    if (script && *script)
      dialogs = TScriptedDialogs::FromFile(script, record ? record : "");
    else
      dialogs = std::make_unique<TConsoleDialogs>();
  }
  return *dialogs;
}

void SetDialogs(std::unique_ptr<TDialogs> dialogs) {
  // A script chosen by the environment stays in charge: tests drive the real program with it.
  const char* script = std::getenv("VESK_DIALOG_SCRIPT");
  // The dialogs passed in are then destroyed along with the parameter.
  if (script && *script) return;
  Installed() = std::move(dialogs);
}

void ShowMessage(const std::string& text) {
  // An empty caption, since a simple message has no caption of its own.
  Dialogs().Message(TDialogKind::Information, "", text, OkButtons());
}
