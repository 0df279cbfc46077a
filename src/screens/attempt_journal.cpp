#include "screens/attempt_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace {

constexpr std::string_view kMagic = "vesk-attempt 1";
constexpr std::size_t kMaxJournal = 16 * 1024 * 1024;  // far above any real attempt

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Splits a line into its space-separated fields and reads each as a decimal integer; false on
// anything else (a torn number, a stray byte, a zero filled tail).
bool ReadNumbers(std::string_view line, std::vector<long long>& numbers) {
  numbers.clear();
  std::size_t pos = 0;
  while (pos <= line.size()) {
    const std::size_t end = std::min(line.find(' ', pos), line.size());
    const std::string_view field = line.substr(pos, end - pos);
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || ec != std::errc() || ptr != field.data() + field.size()) return false;
    numbers.push_back(value);
    pos = end + 1;
  }
  return true;
}

bool FitsInt(long long v) { return v >= 0 && v <= 0x7FFFFFFF; }

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write " + path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void SyncFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

std::map<int, bool> TAttemptRecord::FinalStates() const {
  std::map<int, bool> states;
  for (const TAnswerChange& change : Changes) states[change.AnswerId] = change.Checked;
  return states;
}

std::optional<TAttemptRecord> ParseAttemptJournal(std::string_view text) {
  std::size_t eol = text.find('\n');
  if (eol == std::string_view::npos) return std::nullopt;
  std::string_view header = text.substr(0, eol);
  if (header.substr(0, kMagic.size()) != kMagic || header.size() <= kMagic.size() ||
      header[kMagic.size()] != ' ')
    return std::nullopt;
  std::vector<long long> n;
  if (!ReadNumbers(header.substr(kMagic.size() + 1), n) || n.size() != 6) return std::nullopt;
  for (int i = 0; i < 5; ++i)
    if (!FitsInt(n[i])) return std::nullopt;
  TAttemptRecord record;
  record.Keys = {int(n[0]), int(n[1]), int(n[2]), int(n[3]), int(n[4]), n[5]};
  std::size_t pos = eol + 1;
  while ((eol = text.find('\n', pos)) != std::string_view::npos) {
    if (!ReadNumbers(text.substr(pos, eol - pos), n) || n.size() != 2 || !FitsInt(n[0]) ||
        (n[1] != 0 && n[1] != 1))
      break;
    record.Changes.push_back({int(n[0]), n[1] == 1});
    pos = eol + 1;
  }
  return record;
}

std::optional<TAttemptRecord> ReadAttemptJournal(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // A file grown beyond any attempt is read only as far as the cap: its records are cut there.
  std::string bytes(std::min<std::uintmax_t>(size, kMaxJournal), '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  return ParseAttemptJournal(bytes);
}

std::string AttemptJournalFolder(const std::string& stateHome, const std::string& home) {
  // A relative XDG value is invalid and is ignored.
  const std::string base = !stateHome.empty() && stateHome[0] == '/' ? stateHome : home + "/.local/state";
  return base + "/vesk/attempts";
}

std::string AttemptJournalFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  return AttemptJournalFolder(state ? state : "", home ? home : "");
}

std::string AttemptJournalPath(const std::string& folder, const TAttemptKeys& keys) {
  return folder + "/" + std::to_string(keys.AccountId) + "_" + std::to_string(keys.TestToId) + "_" +
         std::to_string(keys.TryNum) + ".journal";
}

std::vector<std::string> ListAttemptJournals(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".journal" && entry.is_regular_file(ec))
      paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

TAttemptJournal TAttemptJournal::Create(const std::string& folder, const TAttemptKeys& keys) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::system_error(ec, "create " + folder);
  ::chmod(folder.c_str(), 0700);
  const std::string path = AttemptJournalPath(folder, keys);
  const std::string temp = path + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) ThrowErrno("open " + temp);
  TAttemptJournal journal(fd, temp);  // closes the file if anything below throws
  ::fchmod(fd, 0600);                 // an older file of that name may have had other bits
  std::ostringstream header;
  header << kMagic << ' ' << keys.AccountId << ' ' << keys.TestToId << ' ' << keys.DisToId << ' '
         << keys.TestId << ' ' << keys.TryNum << ' ' << keys.Deadline << '\n';
  WriteAll(fd, header.str(), temp);
  if (::fsync(fd) != 0) ThrowErrno("fsync " + temp);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    ThrowErrno("rename " + temp);
  }
  SyncFolder(folder);
  journal.path_ = path;
  // Appends go to the end whatever the offset; O_APPEND is set now that the header is written.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND);
  return journal;
}

TAttemptJournal TAttemptJournal::Reopen(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) ThrowErrno("open " + path);
  TAttemptJournal journal(fd, path);
  // Cut what follows the last whole record, so that the next one is read back.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto record = ParseAttemptJournal(bytes);
  if (!record) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "journal " + path);
  std::size_t keep = bytes.find('\n') + 1;
  for (std::size_t i = 0; i < record->Changes.size(); ++i) keep = bytes.find('\n', keep) + 1;
  if (keep < bytes.size()) {
    if (::ftruncate(fd, off_t(keep)) != 0) ThrowErrno("truncate " + path);
    if (::fdatasync(fd) != 0) ThrowErrno("fdatasync " + path);
  }
  return journal;
}

TAttemptJournal::TAttemptJournal(TAttemptJournal&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

TAttemptJournal& TAttemptJournal::operator=(TAttemptJournal&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

TAttemptJournal::~TAttemptJournal() {
  if (fd_ >= 0) ::close(fd_);
}

void TAttemptJournal::Append(int answerId, bool checked) {
  if (fd_ < 0) throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor), path_);
  // One write of the whole line: a cut can only leave a prefix of it, which the reader drops.
  WriteAll(fd_, std::to_string(answerId) + (checked ? " 1\n" : " 0\n"), path_);
  if (::fdatasync(fd_) != 0) ThrowErrno("fdatasync " + path_);
}

void TAttemptJournal::Remove() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
}
