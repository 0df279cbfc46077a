/*
 * Runs the soffice program as a child process to convert a document into another format, and reads
 * files into memory. TTempFolder makes a private folder under TMPDIR (or /tmp) and removes it with
 * all its contents when destroyed. OfficeConverterFound checks PATH for an executable soffice
 * before a conversion is tried. ConvertWithOffice starts soffice headless with its output and user
 * profile in the given folder, waits for it up to a deadline, and returns the path of the file it
 * produced. Every failure throws OfficeError.
 */
#include "platform/office/office_convert.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/office/office_error.h"
#include "platform/text/encoding.h"

extern char** environ;

namespace fs = std::filesystem;

TTempFolder::TTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vesk-office-XXXXXX";
  // mkdtemp replaces the X's in the buffer itself, so path_ is taken from pattern afterwards.
  if (!mkdtemp(pattern.data()))
    ThrowOpenError(TOfficeFault::FileUnreadable, "не удалось создать временную папку");
  path_ = pattern;
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(path_, ignored);
}

bool OfficeConverterFound() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    // Empty PATH entries are skipped.
    if (!folder.empty() && access((folder + "/soffice").c_str(), X_OK) == 0) return true;
    rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  }
  return false;
}

std::string ReadWholeFile(const std::string& utf8Path) {
  std::ifstream in(utf8Path, std::ios::binary);
  if (!in) ThrowOpenError(TOfficeFault::FileUnreadable, "файл не читается: " + utf8Path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ConvertWithOffice(const std::string& sourcePath, const std::string& format, const std::string& outDir,
                              const std::string& errorPrefix, int timeoutSeconds) {
  // Declared to return std::string only so that `return fail(...)` compiles; it always throws.
  auto fail = [&](const std::string& reason) -> std::string {
    throw OfficeError(TOfficeFault::ConversionFailed, errorPrefix, reason);
  };
  // The profile lives in outDir, so calls with different output folders do not share one.
  const fs::path profile = fs::path(outDir) / ".profile";
  const std::vector<std::string> args = {"soffice",
                                         "-env:UserInstallation=file://" + profile.string(),
                                         "--headless",
                                         "--norestore",
                                         "--convert-to",
                                         format,
                                         "--outdir",
                                         outDir,
                                         sourcePath};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard input, output and error all go to /dev/null.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that a conversion that hangs is ended with every helper it started.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's pid its group id, which kill(-pid) relies on below.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "soffice", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return fail("LibreOffice (soffice) не запускается");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    // With WNOHANG, waitpid returns 0 while the child still runs; the loop polls every 20 ms.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return fail("LibreOffice (soffice) завершился со сбоем");
    if (std::chrono::steady_clock::now() > deadline) {
      // The negative pid signals the whole group; the blocking waitpid then reaps the child.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return fail("LibreOffice не преобразовал файл за " + std::to_string(timeoutSeconds) + " с");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // "pdf:writer_pdf_Export" gives "pdf", so source "report.odt" must produce "report.pdf".
  const std::string extension = format.substr(0, format.find(':'));
  const fs::path produced = fs::path(outDir) / (fs::path(sourcePath).stem().string() + "." + extension);
  std::error_code error;
  // A missing or empty output counts as failure even when soffice exited with status 0.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(produced, error) ||
      fs::file_size(produced, error) == 0)
    return fail("LibreOffice не смог преобразовать документ: он повреждён или защищён паролем");
  return produced.string();
}
