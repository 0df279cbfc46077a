/*
 * Reads, writes and finds attempt journals: a header line naming the attempt, then one line per
 * answer change. ParseAttemptJournal picks a version from a table by the header's first word, then
 * reads change lines until the first line that is torn or does not parse. Create builds the whole
 * file under a ".new" name, syncs it, renames it into place and syncs the folder; only then does
 * it switch the descriptor to append mode for Append. Append writes one line and waits for
 * fdatasync. A TAttemptJournal owns its descriptor alone and hands it over on a move.
 */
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

constexpr std::string_view kMagic = "vesk-attempt 2";
constexpr std::string_view kMagicV1 = "vesk-attempt 1";  // read, never written
// ReadAttemptJournal reads at most this many bytes of a file.
constexpr std::size_t kMaxJournal = 16 * 1024 * 1024;  // far above any real attempt

// Reads errno, so it must be called straight after the call that failed.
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

// This is the range of a non-negative int, so the int casts in the parser keep the value.
bool FitsInt(long long v) { return v >= 0 && v <= 0x7FFFFFFF; }

// write may take only part of the bytes, so the rest is sent again; a signal interruption (EINTR)
// is retried, and any other failure throws.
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

// For example, (57, true, 900) gives "57 1 900\n", the three-field line the parser expects.
std::string ChangeLine(int answerId, bool checked, long long time) {
  return std::to_string(answerId) + (checked ? " 1 " : " 0 ") + std::to_string(time) + "\n";
}

// The folder's fsync makes a rename in it durable; if the folder cannot be opened this is skipped
// silently.
void SyncFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

// With deadline 1000 and now 990, a change dated 1001 is dropped, one dated 1000 is kept, and an
// undated one is kept and dated 990; with now = 1000 the undated one is dropped.
std::vector<TAnswerChange> TAttemptRecord::CountedChanges(long long deadline, long long now) const {
  std::vector<TAnswerChange> counted;
  for (const TAnswerChange& change : Changes) {
    if (change.Time ? *change.Time > deadline : now >= deadline) continue;
    counted.push_back(change);
    if (!change.Time) counted.back().Time = now;
  }
  return counted;
}

// Later entries overwrite earlier ones in the map, so the last change of an id wins; no changes
// give an empty map.
std::map<int, bool> FinalStates(const std::vector<TAnswerChange>& changes) {
  std::map<int, bool> states;
  for (const TAnswerChange& change : changes) states[change.AnswerId] = change.Checked;
  return states;
}

std::optional<TAttemptRecord> ParseAttemptJournal(std::string_view text) {
  std::size_t eol = text.find('\n');
  // A file with no '\n' has no complete header and is rejected.
  if (eol == std::string_view::npos) return std::nullopt;
  std::string_view header = text.substr(0, eol);
  // The version decides the header's keys and whether a change carries its time.
  struct TVersion {
    std::string_view Magic;
    std::size_t Fields;
    int Account, TestTo, TryNum;  // places of the keys among the fields
    std::size_t ChangeFields;
  };
  // Version 2 has three header numbers (account, test_to, try) and three-field changes; version 1
  // has six numbers with the try at place 4, and two-field changes.
  static constexpr TVersion kVersions[] = {{kMagic, 3, 0, 1, 2, 3}, {kMagicV1, 6, 0, 1, 4, 2}};
  const TVersion* version = nullptr;
  // The magic must be followed by a space, so a longer first word that begins with the same bytes
  // does not match.
  for (const TVersion& v : kVersions)
    if (header.substr(0, v.Magic.size()) == v.Magic && header.size() > v.Magic.size() &&
        header[v.Magic.size()] == ' ')
      version = &v;
  if (!version) return std::nullopt;
  std::vector<long long> n;
  // The number of header fields must match the version exactly, and n is checked at all three key
  // places before the cast.
  if (!ReadNumbers(header.substr(version->Magic.size() + 1), n) || n.size() != version->Fields) return std::nullopt;
  for (const int i : {version->Account, version->TestTo, version->TryNum})
    if (!FitsInt(n[i])) return std::nullopt;
  TAttemptRecord record;
  record.Keys = {int(n[version->Account]), int(n[version->TestTo]), int(n[version->TryNum])};
  std::size_t pos = eol + 1;
  // Only lines ended by '\n' are read, so a tail without one is ignored; the first bad line also
  // drops every line after it.
  while ((eol = text.find('\n', pos)) != std::string_view::npos) {
    if (!ReadNumbers(text.substr(pos, eol - pos), n) || n.size() != version->ChangeFields || !FitsInt(n[0]) ||
        (n[1] != 0 && n[1] != 1))
      break;
    TAnswerChange change{int(n[0]), n[1] == 1, std::nullopt};
    // Only three-field (version 2) lines carry a time; version 1 changes keep Time empty.
    if (n.size() == 3) change.Time = n[2];
    record.Changes.push_back(change);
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
  // The string is cut to the bytes actually read, in case the file shrank after its size was
  // taken.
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
  // An unset variable becomes an empty string, so with neither variable set the base is
  // "/.local/state".
  return AttemptJournalFolder(state ? state : "", home ? home : "");
}

std::string AttemptJournalPath(const std::string& folder, const TAttemptKeys& keys) {
  // For example, keys {5, 7, 2} give "<folder>/5_7_2.journal", the name Create renames its temp
  // file to.
  return folder + "/" + std::to_string(keys.AccountId) + "_" + std::to_string(keys.TestToId) + "_" +
         std::to_string(keys.TryNum) + ".journal";
}

std::vector<std::string> ListAttemptJournals(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code ec;
  // With the error_code overload, a missing or unreadable folder gives an empty range instead of
  // throwing, and folders named *.journal are skipped.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".journal" && entry.is_regular_file(ec))
      paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string JournalFailureReason(const std::system_error& error, const std::string& folder) {
  // The condition is the errno value whichever category the library reported it in.
  const std::error_condition condition = error.code().default_error_condition();
  // A code outside the generic category becomes 0, which matches no row and falls through to the
  // message with what().
  const int code = condition.category() == std::generic_category() ? condition.value() : 0;
  static const struct {
    int Code;
    const char* Text;
    bool NamesFolder;
  } kReasons[] = {
      {ENOSPC, "нет места на диске", false},
      {EDQUOT, "исчерпана дисковая квота", false},
      {EROFS, "диск доступен только для чтения", false},
      {EACCES, "нет прав на запись в папку ", true},
      {EPERM, "нет прав на запись в папку ", true},
      {ENOTDIR, "не удаётся создать папку ", true},
      {EEXIST, "не удаётся создать папку ", true},
  };
  for (const auto& reason : kReasons)
    if (reason.Code == code) return reason.Text + (reason.NamesFolder ? folder : std::string());
  return "ошибка записи в папку " + folder + " (" + error.what() + ")";
}

TAttemptJournal TAttemptJournal::Create(const std::string& folder, const TAttemptKeys& keys,
                                        const std::vector<TAnswerChange>& changes) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::system_error(ec, "create " + folder);
  ::chmod(folder.c_str(), 0700);
  const std::string path = AttemptJournalPath(folder, keys);
  const std::string temp = path + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) ThrowErrno("open " + temp);
  // The journal starts with the temp path; it is switched to the final path only after the rename
  // succeeds.
  TAttemptJournal journal(fd, temp);  // closes the file if anything below throws
  try {
    ::fchmod(fd, 0600);  // an older file of that name may have had other bits
    std::ostringstream header;
    header << kMagic << ' ' << keys.AccountId << ' ' << keys.TestToId << ' ' << keys.TryNum << '\n';
    for (const TAnswerChange& change : changes)
      header << ChangeLine(change.AnswerId, change.Checked, change.Time.value_or(0));
    WriteAll(fd, header.str(), temp);
    if (::fsync(fd) != 0) ThrowErrno("fsync " + temp);
    // The rename comes after the fsync, so the final name only ever refers to a complete, synced
    // file.
    if (::rename(temp.c_str(), path.c_str()) != 0) ThrowErrno("rename " + temp);
  } catch (...) {
    // A full or failing disk: the half-made file goes, so nothing is left behind.
    ::unlink(temp.c_str());
    throw;
  }
  SyncFolder(folder);
  // Remove and Path now name the renamed file, not the temp one.
  journal.path_ = path;
  // Appends go to the end whatever the offset; O_APPEND is set now that the header is written.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND);
  return journal;
}

TAttemptJournal::TAttemptJournal(TAttemptJournal&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

TAttemptJournal& TAttemptJournal::operator=(TAttemptJournal&& other) noexcept {
  if (this != &other) {
    // The descriptor this object held is closed before it takes the other's.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

TAttemptJournal::~TAttemptJournal() {
  if (fd_ >= 0) ::close(fd_);
}

void TAttemptJournal::Append(int answerId, bool checked, long long time) {
  // A moved-from or removed journal has fd -1 and reports EBADF instead of writing.
  if (fd_ < 0) throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor), path_);
  // One write of the whole line: a cut can only leave a prefix of it, which the reader drops.
  WriteAll(fd_, ChangeLine(answerId, checked, time), path_);
  if (::fdatasync(fd_) != 0) ThrowErrno("fdatasync " + path_);
}

void TAttemptJournal::Remove() {
  if (fd_ >= 0) ::close(fd_);
  // The descriptor is set to -1 so that the destructor and Append do not use the closed
  // descriptor.
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
}
