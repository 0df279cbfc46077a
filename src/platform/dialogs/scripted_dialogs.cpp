/*
 * Answers dialogs from a queue of script lines instead of showing anything. Each dialog first
 * records itself, appending to the optional record file and to the in-memory Shown list. Wait then
 * sleeps off any leading "wait N" lines, and only after that is the next answer taken from the
 * front of the queue. Messages match the answer against button captions case-insensitively or
 * against result numbers; file dialogs take the line as a path, with "cancel" meaning none.
 */
#include "platform/dialogs/scripted_dialogs.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <thread>

#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"

TScriptedDialogs::TScriptedDialogs(std::vector<std::string> answers, std::string recordFile)
    : Answers(answers.begin(), answers.end()), RecordFile(std::move(recordFile)) {}

std::unique_ptr<TScriptedDialogs> TScriptedDialogs::FromFile(const std::string& scriptFile,
                                                             const std::string& recordFile) {
  std::vector<std::string> answers;
  std::ifstream file(scriptFile, std::ios::binary);
  std::string line;
  // A trailing CR is dropped so scripts with CRLF line endings still match; a file that cannot be
  // opened makes getline fail at once, giving an empty answer list.
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    answers.push_back(line);
  }
  return std::make_unique<TScriptedDialogs>(std::move(answers), recordFile);
}

void TScriptedDialogs::Record(TShownDialog dialog) {
  if (!RecordFile.empty()) {
    std::string buttons;
    for (const auto& caption : dialog.Buttons) buttons += (buttons.empty() ? "" : ",") + caption;
    std::string text = dialog.Text;
    // Each CR is written as backslash-r and each LF as backslash-n, so one dialog stays on one
    // record line; the search resumes at the replaced position, whose two new characters hold no
    // line break.
    for (std::size_t at = 0; (at = text.find_first_of("\r\n", at)) != std::string::npos;)
      text.replace(at, 1, text[at] == '\r' ? "\\r" : "\\n");
    // The temporary stream is opened, written and closed for each dialog, so every line recorded
    // so far is already in the file.
    std::ofstream(RecordFile, std::ios::app | std::ios::binary)
        << dialog.Kind << '|' << dialog.Caption << '|' << text << '|'
        << buttons << '\n';
  }
  shown_.push_back(std::move(dialog));
}

void TScriptedDialogs::Wait() {
  constexpr std::string_view kWait = "wait ";
  while (!Answers.empty() && Answers.front().starts_with(kWait)) {
    const std::string seconds = Answers.front().substr(kWait.size());
    Answers.pop_front();
    // strtod reads a leading number, so "wait 1.5" sleeps one and a half seconds and a value that
    // is not a number sleeps 0.
    std::this_thread::sleep_for(std::chrono::duration<double>(std::strtod(seconds.c_str(), nullptr)));
  }
}

TModalResult TScriptedDialogs::Message(TDialogKind, const std::string& caption, const std::string& text,
                              const TDialogButtons& buttons) {
  TShownDialog shown{"message", caption, text, {}};
  for (const auto& button : buttons) shown.Buttons.push_back(button.Caption);
  Record(std::move(shown));
  Wait();
  // A message without buttons takes no answer from the queue, though the wait lines before it have
  // already been slept.
  if (buttons.empty()) return mrNone;
  if (Answers.empty()) return buttons.front().Result;
  const std::string answer = Answers.front();
  Answers.pop_front();
  // An answer that matches no button is still consumed and gives mrNone, e.g. "3" for an OK/Cancel
  // set.
  for (const auto& button : buttons)
    if (SameText(button.Caption, answer) || std::to_string(int(button.Result)) == answer)
      return button.Result;
  return mrNone;
}

std::optional<std::string> TScriptedDialogs::FileAnswer(const char* kind, const std::string& title,
                                                        const std::string& proposed) {
  Record({kind, title, proposed, {}});
  Wait();
  if (Answers.empty()) return std::nullopt;
  const std::string answer = Answers.front();
  Answers.pop_front();
  if (SameText(answer, "cancel")) return std::nullopt;
  return answer;
}

std::optional<std::string> TScriptedDialogs::OpenFile(const std::string& title, const std::string&) {
  return FileAnswer("open", title);
}

std::optional<std::string> TScriptedDialogs::SaveFile(const std::string& title, const std::string&,
                                                      const std::string& defaultName) {
  return FileAnswer("save", title, defaultName);
}

std::vector<std::string> TScriptedDialogs::OpenFiles(const std::string& title, const std::string&) {
  const std::optional<std::string> answer = FileAnswer("open", title);
  std::vector<std::string> paths;
  if (!answer) return paths;
  // Splits on '|' and skips empty pieces, so "a||b|" gives a and b; the <= bound lets the last
  // piece be taken, after which begin passes the size and the loop ends.
  for (std::size_t begin = 0; begin <= answer->size();) {
    std::size_t end = answer->find('|', begin);
    if (end == std::string::npos) end = answer->size();
    if (end > begin) paths.push_back(answer->substr(begin, end - begin));
    begin = end + 1;
  }
  return paths;
}
