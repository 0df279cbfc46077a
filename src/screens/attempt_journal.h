// The journal of a running test attempt: a small file per attempt that holds its keys and every
// change of an answer, each change on disk (fdatasync) before it shows on screen, so that a
// crash, a kill or a power cut loses no answer and the attempt can be continued or finished.
//
// The file is text, one record a line ended by '\n':
//   vesk-attempt 1 <account> <test_to> <discipline_to> <test> <attempt> <deadline>
//   <answer id> <0|1>
//   ...
// The deadline is in seconds of the server's clock (unix time). A line without its '\n', or one
// that does not read as a record, ends the journal: a write cut by a power loss leaves at most
// the last record torn, and everything before it counts.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TAttemptKeys {
  int AccountId = 0;
  int TestToId = 0;   // test_to.id
  int DisToId = 0;    // test_to.id_discipline_to
  int TestId = 0;     // tests.id
  int TryNum = 0;
  long long Deadline = 0;  // unix seconds on the server's clock
  bool operator==(const TAttemptKeys&) const = default;
};

struct TAnswerChange {
  int AnswerId = 0;
  bool Checked = false;
  bool operator==(const TAnswerChange&) const = default;
};

struct TAttemptRecord {
  TAttemptKeys Keys;
  std::vector<TAnswerChange> Changes;
  // The state of every answer the changes touched: the last change of each wins.
  std::map<int, bool> FinalStates() const;
};

// Reads a journal's bytes; nullopt when its header is missing, torn or not a journal's.
std::optional<TAttemptRecord> ParseAttemptJournal(std::string_view text);
// Reads a journal file (UTF-8 path); nullopt when it cannot be read or has no valid header.
std::optional<TAttemptRecord> ReadAttemptJournal(const std::string& path);

// $XDG_STATE_HOME/vesk/attempts, or ~/.local/state/vesk/attempts when XDG_STATE_HOME is unset
// or not absolute. `stateHome` and `home` are those variables' values (may be empty).
std::string AttemptJournalFolder(const std::string& stateHome, const std::string& home);
std::string AttemptJournalFolder();  // with the variables of the environment
// The file of an attempt in `folder`: <account>_<test_to>_<attempt>.journal.
std::string AttemptJournalPath(const std::string& folder, const TAttemptKeys& keys);
// Every journal file in `folder` (sorted); none when the folder does not exist.
std::vector<std::string> ListAttemptJournals(const std::string& folder);

// An open journal. Create writes the header into a new file (mode 0600, the folder made 0700
// when missing) atomically: the file appears whole under its name or not at all.
class TAttemptJournal {
 public:
  // Throws std::system_error when the folder or the file cannot be made. An earlier journal of
  // the same attempt is replaced.
  static TAttemptJournal Create(const std::string& folder, const TAttemptKeys& keys);
  // Opens an existing journal to go on appending (an attempt continued after a restart). A torn
  // last record is cut off first, so the next record starts on a line of its own.
  static TAttemptJournal Reopen(const std::string& path);

  TAttemptJournal(TAttemptJournal&& other) noexcept;
  TAttemptJournal& operator=(TAttemptJournal&& other) noexcept;
  TAttemptJournal(const TAttemptJournal&) = delete;
  TAttemptJournal& operator=(const TAttemptJournal&) = delete;
  ~TAttemptJournal();

  // Appends one change and waits until it is on disk. Throws std::system_error.
  void Append(int answerId, bool checked);
  // Closes and deletes the file (the attempt's result is stored).
  void Remove();
  const std::string& Path() const { return path_; }

 private:
  TAttemptJournal(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};
