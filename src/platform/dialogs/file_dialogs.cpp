/*
 * Shows a file open or save dialog by running zenity as a child process and turns its exit code
 * and standard output into a TFileDialogResult. ZenityArguments converts the screens' filter
 * string into zenity options. RunFileDialog checks PATH for an executable zenity, spawns it with
 * stdout sent into a pipe, reads until end of file, waits for the child, then splits the output
 * into paths. After the PATH check, two scoped objects hand the keyboard back and drop the input
 * gathered meanwhile on every return.
 */
#include "platform/dialogs/file_dialogs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/host/sdl_focus.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"

// Passed to posix_spawnp so the child gets the program's own environment.
extern char** environ;

namespace {

constexpr const char* kNoZenity =
    "Диалог выбора файла недоступен: не установлена программа zenity.\r"
    "Установите пакет zenity и повторите действие.";
constexpr const char* kZenityFailed = "Не удалось показать диалог выбора файла (zenity).";
// A 512 KiB cap on collected output; output that reaches it is never taken as a choice.
constexpr std::size_t kMaxOutput = 1 << 19;

bool InPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  // The loop runs while begin <= size, so an empty last entry (PATH ending in ':') is tried too.
  // An empty entry yields the bare program name, checked relative to the current directory; for
  // example, "/usr/bin:" tries "/usr/bin/zenity" and then "zenity".
  for (std::size_t begin = 0; begin <= dirs.size();) {
    std::size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(begin, end - begin)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    begin = end + 1;
  }
  return false;
}

}  // namespace

std::vector<std::string> ZenityArguments(bool save, const std::string& title,
                                         const std::string& filter, const std::string& defaultName,
                                         bool multiple) {
  std::vector<std::string> args{"zenity", "--file-selection", "--title=" + title};
  if (multiple && !save) {
    // A line feed between the paths: zenity's own "|" may stand in a file name, a line feed
    // hardly ever does.
    args.push_back("--multiple");
    args.push_back("--separator=\n");
  }
  if (save) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
    if (!defaultName.empty()) args.push_back("--filename=" + defaultName);
  }
  // Pairs of description and patterns; zenity separates patterns with blanks.
  const std::size_t fields = filter.empty() ? 0 : FieldCount(filter, "|");
  // Fields are taken in pairs from 1 on, and an odd last field is ignored. For example,
  // "Text|*.txt;*.log|All|*.*" gives "--file-filter=Text | *.txt *.log" and "--file-filter=All |
  // *.*".
  for (std::size_t i = 1; i + 1 <= fields; i += 2) {
    const std::string description = GetField(filter, "|", i);
    std::string patterns = GetField(filter, "|", i + 1);
    for (char& c : patterns)
      if (c == ';') c = ' ';
    // A pair with empty patterns adds no filter.
    if (patterns.empty()) continue;
    args.push_back("--file-filter=" + description + " | " + patterns);
  }
  return args;
}

TFileDialogResult RunFileDialog(bool save, const std::string& title, const std::string& filter,
                                const std::string& defaultName, bool multiple) {
  TFileDialogResult result;
  if (!InPath("zenity")) {
    result.Status = TFileDialogResult::Unavailable;
    result.Message = kNoZenity;
    return result;
  }
  // The program's window takes the keyboard back when the dialog is gone, and what reached it
  // meanwhile is dropped.
  const TKeyboardReturn keyboardReturn;
  struct TDiscardOnReturn {
    ~TDiscardOnReturn() { DiscardInputWhileAway(); }
  } const discardOnReturn;
  const std::vector<std::string> args = ZenityArguments(save, title, filter, defaultName, multiple);
  std::vector<char*> argv;
  // posix_spawnp takes char* pointers; the strings in args outlive the spawn.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    result.Status = TFileDialogResult::Unavailable;
    result.Message = kZenityFailed;
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, stdout becomes the pipe's write end and both original ends are closed, so
  // zenity's stdout is the only writer.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "zenity", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its write end, or read would never see end of file after zenity exits.
  close(pipeFds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    // read returns 0 at end of file; EINTR retries, and any other error stops the reading.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      // Paths are short; anything beyond a few hundred kilobytes is not a list of paths.
      if (output.size() < kMaxOutput) output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(pipeFds[0]);
  int status = 0;
  // A failed spawn, a failed wait or an exit by signal all count as Unavailable.
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    result.Status = TFileDialogResult::Unavailable;
    result.Message = kZenityFailed;
    return result;
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  const int code = WEXITSTATUS(status);
  // A choice needs exit 0 and non-empty output below the cap; exit 0 with empty or capped output
  // falls through to Cancelled.
  if (code == 0 && !output.empty() && output.size() < kMaxOutput) {
    result.Status = TFileDialogResult::Chosen;
    if (multiple && !save) {
      for (std::size_t begin = 0; begin < output.size();) {
        std::size_t end = output.find('\n', begin);
        if (end == std::string::npos) end = output.size();
        std::string path = output.substr(begin, end - begin);
        // Also accepts lines separated by CRLF.
        if (!path.empty() && path.back() == '\r') path.pop_back();
        if (!path.empty()) result.Paths.push_back(std::move(path));
        begin = end + 1;
      }
    } else {
      // Save and single-open dialogs keep the whole trimmed output as one path.
      result.Paths.push_back(output);
    }
    // Paths has at least one entry, because trimming leaves the output ending in a character that
    // is neither a line feed nor a carriage return, so its last line is never empty.
    result.Path = result.Paths.front();
  } else if (code == 0 || code == 1) {
    result.Status = TFileDialogResult::Cancelled;  // 1: the user pressed Cancel or closed it
  } else {
    // Any other exit code is a zenity failure.
    result.Status = TFileDialogResult::Unavailable;
    result.Message = kZenityFailed;
  }
  return result;
}
