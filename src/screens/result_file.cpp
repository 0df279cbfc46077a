/*
 * Builds the text of an attempt's result file, works out the folders it may go to, and writes it
 * as a new file without overwriting anything. ResultFileText makes the content and
 * ResultFileFolders lists the candidate folders from the program folder and the environment.
 * WriteResultFile tries each folder in turn and, inside one folder, numbered names until one can
 * be created exclusively.
 */
#include "screens/result_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "session/password_hash.h"
#include "platform/text/encoding.h"

namespace {

constexpr const char* kLineEnd = "\r\n";
// Past this many names for one attempt in one folder something is wrong with the folder.
constexpr int kMaxCopies = 1000;

std::string FileName(int accountId, int testToId, int tryNum, int copy) {
  std::string name = std::to_string(accountId) + "_" + std::to_string(testToId) + "_" + std::to_string(tryNum);
  // Copy 1 has no suffix: account 5, test_to 7, attempt 2 gives 5_7_2.veskres, and copy 3 gives
  // 5_7_2_3.veskres.
  if (copy > 1) name += "_" + std::to_string(copy);
  return name + ".veskres";
}

// Writes all of `text` to a file that must not exist yet. Returns 0 or the errno of the failure;
// a file that was created but not completely written is removed.
int WriteNew(const std::string& path, const std::string& text) {
  // O_EXCL makes the open fail with EEXIST when the name is taken, so an existing file is never
  // opened or truncated. That errno is what moves WriteResultFile on to the next copy number.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  std::size_t done = 0;
  int error = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      // A write interrupted by a signal is retried; after a short write the loop continues from
      // where it stopped.
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += std::size_t(n);
  }
  // fsync runs before close, so an error that only shows when the data is flushed still counts as
  // a failure and the file is removed.
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (error) ::unlink(path.c_str());
  return error;
}

std::string Reason(int error) { return std::generic_category().message(error); }

}  // namespace

std::string ResultFileText(int accountId, int testToId, int tryNum, const std::vector<int>& answerIds) {
  std::string text = std::to_string(accountId) + kLineEnd + std::to_string(testToId) + kLineEnd +
                     std::to_string(tryNum) + kLineEnd;
  for (int id : answerIds) text += std::to_string(id) + kLineEnd;
  // The text is hashed before the last line is added, so the check value covers every earlier
  // line, line breaks included.
  return text + PasswordHash(text) + kLineEnd;
}

std::vector<std::string> ResultFileFolders(const std::string& programDir, const std::string& dataHome,
                                           const std::string& home) {
  std::vector<std::string> folders;
  folders.push_back((std::filesystem::path(programDir) / "Res").lexically_normal().string());
  std::filesystem::path data;
  // The XDG rule: a relative value is invalid and is ignored.
  if (!dataHome.empty() && dataHome[0] == '/') data = dataHome;
  else if (!home.empty()) data = std::filesystem::path(home) / ".local" / "share";
  // If neither variable gives an absolute base, only the folder beside the program is tried.
  if (!data.empty()) folders.push_back((data / "vesk" / "Res").lexically_normal().string());
  return folders;
}

std::vector<std::string> ResultFileFolders(const std::string& programDir) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  return ResultFileFolders(programDir, dataHome ? dataHome : "", home ? home : "");
}

std::string WriteResultFile(const std::vector<std::string>& folders, int accountId, int testToId,
                            int tryNum, const std::string& text) {
  std::string failure = "нет папки для файла";
  for (const std::string& folder : folders) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
      failure = folder + ": " + Reason(made.value());
      continue;
    }
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
      const std::string path = (std::filesystem::path(folder) / FileName(accountId, testToId, tryNum, copy)).string();
      const int error = WriteNew(path, text);
      if (error == 0) return path;
      failure = path + ": " + Reason(error);
      // Only a taken name moves on to the next copy number; any other error abandons this folder.
      // After kMaxCopies taken names the loop ends and the next folder is tried as well.
      if (error != EEXIST) break;  // this folder refuses: try the next one
    }
  }
  // Reached only when every folder failed. The text names the last failure, or says there was no
  // folder when the list was empty.
  throw std::runtime_error(failure);
}
