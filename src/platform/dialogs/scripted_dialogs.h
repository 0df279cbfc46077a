// Dialogs answered from a script, for tests. The script is a text file (UTF-8), one answer per
// line, taken in order by the dialogs as they come:
//   a button's result number ("1", "2", "6", "7") or its caption ("OK", "Отмена") for a message,
//   a path for a file dialog, "cancel" for a cancelled file dialog; for a dialog that takes
//   several files, their paths on one line separated by "|".
// A line "wait N" holds the next dialog open N seconds (a person reading it) before it takes
// its answer. Blank lines and lines starting with '#' are skipped. When the script runs out, a message gets
// its first button and a file dialog is cancelled. Every dialog shown is appended to the record
// file named by VESK_DIALOG_RECORD (when set) as one line "kind|caption|text|buttons" in UTF-8,
// line breaks of the text written as "\r"; a save dialog's text is the name it proposes.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"

class TScriptedDialogs : public TDialogs {
 public:
  // From a list of answers; `recordFile` may be empty.
  explicit TScriptedDialogs(std::vector<std::string> answers, std::string recordFile = {});
  // From a script file; a missing file gives no answers.
  static std::unique_ptr<TScriptedDialogs> FromFile(const std::string& scriptFile,
                                                    const std::string& recordFile);

  TModalResult Message(TDialogKind kind, const std::string& caption, const std::string& text,
              const TDialogButtons& buttons) override;
  std::optional<std::string> OpenFile(const std::string& title, const std::string& filter) override;
  std::optional<std::string> SaveFile(const std::string& title, const std::string& filter,
                                      const std::string& defaultName) override;
  std::vector<std::string> OpenFiles(const std::string& title, const std::string& filter) override;

  // Every dialog shown so far, in order.
  const std::vector<TShownDialog>& Shown() const { return shown_; }

 private:
  void Record(TShownDialog dialog);
  // Sleeps the "wait N" lines at the head of the script away.
  void Wait();
  // `proposed`: the name a save dialog offers, recorded as the dialog's text.
  std::optional<std::string> FileAnswer(const char* kind, const std::string& title, const std::string& proposed = {});

  std::deque<std::string> Answers;
  std::string RecordFile;
  std::vector<TShownDialog> shown_;
};
