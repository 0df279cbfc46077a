// The program's modal dialogs behind one interface: message dialogs with a button set, and file
// open/save dialogs. The real implementation draws its own dialog window (or runs zenity for
// files); the scripted one, chosen by the environment variable VESK_DIALOG_SCRIPT, answers from
// a file and records what was shown, so tests can drive and check every dialog.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs/modal_result.h"


// The program's name, the title of its window and of a message that has no caption of its own.
inline constexpr const char* kProgramTitle = "ВЕСК РАВН";

// Icons of the message dialogs.
enum class TDialogKind { Error, Warning, Question, Information };

struct TDialogButton {
  std::string Caption;
  TModalResult Result = mrNone;
};
using TDialogButtons = std::vector<TDialogButton>;

// The usual button sets with Russian captions.
const TDialogButtons& OkButtons();
const TDialogButtons& OkCancelButtons();
const TDialogButtons& YesNoButtons();
const TDialogButtons& YesNoCancelButtons();

// One dialog as it was shown, for the record the scripted dialogs keep.
struct TShownDialog {
  std::string Kind;  // "message", "open" or "save"
  std::string Caption;
  std::string Text;
  std::vector<std::string> Buttons;
};

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // Shows a modal message and returns the result of the button pressed; mrNone when the
  // dialog was closed without a button or could not be shown. "\r" breaks lines.
  virtual TModalResult Message(TDialogKind kind, const std::string& caption, const std::string& text,
                      const TDialogButtons& buttons) = 0;
  // A file to open or save as (UTF-8 path), or nullopt when cancelled. `filter` is a list of
  // "Description|*.ext;*.ext2" entries separated by "|", as the screens write them.
  virtual std::optional<std::string> OpenFile(const std::string& title, const std::string& filter) = 0;
  virtual std::optional<std::string> SaveFile(const std::string& title, const std::string& filter,
                                              const std::string& defaultName) = 0;
  // One or more files to open in one choice (UTF-8 paths), empty when cancelled. By default the
  // one-file dialog, for implementations that offer no multiple selection.
  virtual std::vector<std::string> OpenFiles(const std::string& title, const std::string& filter);
};

// The program's dialogs: the scripted ones when VESK_DIALOG_SCRIPT names a file, otherwise the
// implementation installed by the GUI (SetDialogs); before one is installed, messages go to
// stderr and are answered with the first button.
TDialogs& Dialogs();
void SetDialogs(std::unique_ptr<TDialogs> dialogs);

// The program's simple message box: the text and an OK button.
void ShowMessage(const std::string& text);
