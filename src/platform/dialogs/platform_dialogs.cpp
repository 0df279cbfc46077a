/*
 * Routes the program's dialog requests to the real message box and to the zenity-backed file
 * dialogs, calling the optional BeforeModal hook first each time. File results pass through
 * FileChoice, which returns a chosen path, shows an OK-only error box with the reason when the
 * file dialog could not run, and returns nothing on cancel. Dialog kinds map to message-box icons,
 * with Information and any unlisted kind getting none.
 */
#include "platform/dialogs/platform_dialogs.h"

#include "platform/dialogs/file_dialogs.h"
#include "platform/dialogs/message_box.h"

namespace {

// Unavailable and Cancelled both return nullopt, so callers cannot tell them apart by the return
// value; only Unavailable shows the error box first.
std::optional<std::string> FileChoice(const TFileDialogResult& result) {
  switch (result.Status) {
    case TFileDialogResult::Chosen:
      return result.Path;
    case TFileDialogResult::Unavailable:
      ShowMessageBox(miError, "Ошибка", result.Message, OkButtons());
      return std::nullopt;
    case TFileDialogResult::Cancelled:
    default:
      return std::nullopt;
  }
}

}  // namespace

int MessageIconOf(TDialogKind kind) {
  switch (kind) {
    case TDialogKind::Error: return miError;
    case TDialogKind::Warning: return miWarning;
    case TDialogKind::Question: return miQuestion;
    case TDialogKind::Information:
    default: return miNone;
  }
}

// A message without a caption of its own is titled with the program's name, as its window is.
TModalResult TPlatformDialogs::Message(TDialogKind kind, const std::string& caption, const std::string& text,
                              const TDialogButtons& buttons) {
  if (BeforeModal) BeforeModal();
  return ShowMessageBox(MessageIconOf(kind), caption.empty() ? kProgramTitle : caption, text, buttons);
}

std::optional<std::string> TPlatformDialogs::OpenFile(const std::string& title,
                                                      const std::string& filter) {
  if (BeforeModal) BeforeModal();
  return FileChoice(RunFileDialog(false, title, filter, {}));
}

std::optional<std::string> TPlatformDialogs::SaveFile(const std::string& title,
                                                      const std::string& filter,
                                                      const std::string& defaultName) {
  if (BeforeModal) BeforeModal();
  return FileChoice(RunFileDialog(true, title, filter, defaultName));
}

std::vector<std::string> TPlatformDialogs::OpenFiles(const std::string& title,
                                                     const std::string& filter) {
  if (BeforeModal) BeforeModal();
  TFileDialogResult result = RunFileDialog(false, title, filter, {}, true);
  // FileChoice is used here only to sort out the status and show the error box, and its path is
  // discarded; the chosen files are in Paths, moved out of the local result.
  if (!FileChoice(result)) return {};
  return std::move(result.Paths);
}
