// The journal of a running test attempt: a small file per attempt that holds its keys and every
// change of an answer, each change on disk (fdatasync) before it shows on screen, so that a
// crash, a kill or a power cut loses no answer and the attempt can be continued or finished.
//
// The file is text, one record a line ended by '\n':
//   vesk-attempt 2 <account> <test_to> <attempt>
//   <answer id> <0|1> <time>
//   ...
// It names the attempt and says which answers were checked and when, nothing more: the test,
// the discipline and the deadline come from the database (the attempt's log row), and the file
// is the student's to edit, so a change is believed only when it is dated within the time. The
// time is unix seconds of the server's clock, as the program reckons it from the server's time
// at the start and its own boot clock since. A line without its '\n', or one that does not read
// as a record, ends the journal: a write cut by a power loss leaves at most the last record
// torn, and everything before it counts.
//
// Journals of the first version (header "vesk-attempt 1 <account> <test_to> <discipline_to>
// <test> <attempt> <deadline>", changes "<answer id> <0|1>") are still read: their extra keys
// are ignored and their changes carry no time.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Which attempt a journal is of; everything else about it is the database's to say.
struct TAttemptKeys {
  int AccountId = 0;
  int TestToId = 0;  // test_to.id
  int TryNum = 0;
  bool operator==(const TAttemptKeys&) const = default;
};

struct TAnswerChange {
  int AnswerId = 0;
  bool Checked = false;
  std::optional<long long> Time;  // server unix seconds; none in a first-version journal
  bool operator==(const TAnswerChange&) const = default;
};

struct TAttemptRecord {
  TAttemptKeys Keys;
  std::vector<TAnswerChange> Changes;
  // The changes that count, in order: those dated at or before `deadline`. A change without a
  // date could have been written at any time: it counts only while the time is not over (`now`
  // before `deadline`), and is dated `now`.
  std::vector<TAnswerChange> CountedChanges(long long deadline, long long now) const;
};

// The state of every answer the changes touch: the last change of each wins.
std::map<int, bool> FinalStates(const std::vector<TAnswerChange>& changes);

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
// Why a journal cannot be kept in `folder`, in Russian for the student, from the error that
// Create threw ("нет места на диске", "нет прав на запись в папку ...").
std::string JournalFailureReason(const std::system_error& error, const std::string& folder);

// An open journal. Create writes the header, and the changes an attempt continued after a
// restart brings along, into a new file (mode 0600, the folder made 0700 when missing)
// atomically: the file appears whole under its name or not at all.
class TAttemptJournal {
 public:
  // Throws std::system_error when the folder or the file cannot be made, and then leaves no
  // file behind. An earlier journal of the same attempt is replaced. Every change has its time.
  static TAttemptJournal Create(const std::string& folder, const TAttemptKeys& keys,
                                const std::vector<TAnswerChange>& changes = {});

  TAttemptJournal(TAttemptJournal&& other) noexcept;
  TAttemptJournal& operator=(TAttemptJournal&& other) noexcept;
  TAttemptJournal(const TAttemptJournal&) = delete;
  TAttemptJournal& operator=(const TAttemptJournal&) = delete;
  ~TAttemptJournal();

  // Appends one change dated `time` (server unix seconds) and waits until it is on disk.
  // Throws std::system_error.
  void Append(int answerId, bool checked, long long time);
  // Closes and deletes the file (the attempt's result is stored).
  void Remove();
  const std::string& Path() const { return path_; }

 private:
  TAttemptJournal(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};
