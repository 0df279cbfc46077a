/*
 * Finds where reports go, names their files and starts the desktop opener. DocumentsFolder asks
 * xdg-user-dir and falls back to HOME or /tmp. NewReportFile builds the name with ReportFileName
 * and claims the first free numbered variant by creating it exclusively. XdgOpen spawns xdg-open
 * and waits briefly; openers still running afterwards go into a process-wide list and are reaped
 * on later calls.
 */
#include "reports/report_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/office/office_error.h"
#include "platform/text/date_time.h"
#include "platform/text/encoding.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME gives /tmp.
  return home && *home ? home : "/tmp";
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Openers that were still running when XdgOpen returned; reaped on later calls.
std::vector<pid_t>& PendingOpeners() {
  static std::vector<pid_t> pending;
  return pending;
}

}  // namespace

std::string ProgramFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? "." : exe.parent_path().string();
}

std::string DocumentsFolder() {
  std::string folder;
  if (FILE* pipe = popen("xdg-user-dir DOCUMENTS 2>/dev/null", "r")) {
    char chunk[4096];
    while (std::size_t n = fread(chunk, 1, sizeof chunk, pipe)) folder.append(chunk, n);
    // A failing exit status discards whatever was read.
    if (pclose(pipe) != 0) folder.clear();
  }
  while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r')) folder.pop_back();
  std::error_code error;
  // Only an absolute path is taken; anything else, an empty answer included, means the home
  // folder.
  if (folder.empty() || folder.front() != '/') return HomeFolder();
  if (!fs::is_directory(folder, error) && !fs::create_directories(folder, error)) return HomeFolder();
  return folder;
}

std::string ReportFileName(const std::string& title, double date) {
  std::string name = title;
  for (char& c : name)
    if (c == '/' || (static_cast<unsigned char>(c) < 0x20)) c = '_';
  // The leading "_" keeps a name from being empty or starting with a dot: ".x" becomes "_.x".
  if (name.empty() || name.front() == '.') name.insert(0, "_");
  const TStamp day = DecodeStamp(date);
  // Day 5 of month 3 gives "05.03." followed by the full year.
  return name + " " + TwoDigits(day.Day) + "." + TwoDigits(day.Month) + "." + std::to_string(day.Year);
}

std::string NewReportFile(const std::string& folder, const std::string& title, const std::string& extension,
                          double date) {
  const std::string name = ReportFileName(title, date);
  for (int copy = 1; copy < 10000; ++copy) {
    const std::string path =
        folder + "/" + name + (copy == 1 ? "" : " (" + std::to_string(copy) + ")") + extension;
    // O_EXCL makes the call fail with EEXIST when the name is taken, so the test and the claim are
    // one step.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Any other error, such as a missing folder or no permission, ends the search at once;
    // otherwise the search gives up after copy 9999.
    if (errno != EEXIST) break;
  }
  ThrowSaveError("не удалось создать файл отчета в папке " + folder);
}

bool XdgOpen(const std::string& utf8Path) {
  auto& pending = PendingOpeners();
  // Reaps earlier openers without blocking; waitpid returns the pid once the opener is done or -1
  // on error, and either result drops the entry.
  std::erase_if(pending, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
  pid_t pid = 0;
  std::string program = "xdg-open", path = utf8Path;
  char* argv[] = {program.data(), path.data(), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // xdg-open either hands the file over and ends, or runs the application itself and stays.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // Within five seconds, polled every 50 ms, a finished opener counts as success only with exit
    // status 0.
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // An opener still running after five seconds is taken as having accepted the file and is kept
  // for reaping later.
  pending.push_back(pid);
  return true;
}
