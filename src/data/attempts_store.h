// Attempts at a test: the start (the attempt's number, the draw of the question sets, the log
// row that counts it), what the end of an attempt stores (the marked answers; its mark goes
// through TMarksStore::SetMark), the attempt's deadline by the server's clock, whether an
// attempt began and whether its answers are stored.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Connection;

// An attempt's deadline and the server's time now, both unix seconds of the server's clock.
struct TServerDeadline {
  long long Deadline = 0;
  long long Now = 0;
  long long SecondsLeft() const { return Deadline > Now ? Deadline - Now : 0; }
};

// An attempt as the database knows it, for an attempt continued after the program stopped: the
// test and the discipline of the test_to row, the deadline from the attempt's log row and the
// test's time, and whether its answers were stored already.
struct TLoggedAttempt {
  int TestId = 0;
  int DisToId = 0;
  TServerDeadline Deadline;
  bool Stored = false;
};

// What the draw of a student's question sets for a test starts from, read in one statement: the
// slots the student has stored for the test already, Q and T of the test, and its questions'
// ids by group.
struct TDrawSource {
  long long StoredSlots = 0;
  int Questions = 0;                    // Q: questions per set (tests.qcount)
  int Sets = 0;                         // T: sets, one per allowed attempt (tests.try_count)
  std::vector<std::vector<int>> Pools;  // question ids: groups by ascending gr_num, ids ascending
};

// One drawn slot: a question of the set of attempt TryNum.
struct TDrawnSlot {
  int QuestionId = 0;
  int TryNum = 0;
};

enum class TDrawOutcome {
  Drawn,         // the slots were stored now (none when the draw gave none)
  AlreadyDrawn,  // the student had sets for the test: nothing was written
  Refused,       // the draw gave nothing to store: nothing was written
};

// An attempt the server started for the session's student (attempt_begin).
struct TBegunAttempt {
  int TryNum = 0;
  int TestId = 0;
  int DisToId = 0;
  int Questions = 0;  // per set
  int Minutes = 0;
};

// How the server ended an attempt: its score and mark, and whether the mark was written (a
// discipline that has a mark keeps it).
struct TServerResult {
  int Score = 0;
  int Mark = 0;
  bool MarkWritten = false;
};

// A started attempt the server has not finished, for going on with it from any desk.
struct TRunningAttempt {
  int TestToId = 0;
  int TryNum = 0;
  TServerDeadline Deadline;
};

// What the server made of a result file's answers (TAttemptsStore::ImportFile).
struct TFileResult {
  enum TOutcome { Scored, NotStarted, AlreadyStored } Outcome = Scored;
  int Score = 0, Mark = 0;
  bool MarkWritten = false;
  std::optional<int> KeptMark;  // the discipline's mark that stays
  int FromFile = 0;             // the file's answers the desk never sent
  std::string LastHeard;        // when the server last heard from the attempt's desk; empty: never
};

class TAttemptsStore {
 public:
  explicit TAttemptsStore(Connection& connection) : db_(connection) {}

  // --- The session's student's own attempt, run by the server --------------------------------
  // Each acts on the account of the connection's session; the server refuses anything else
  // with a message for the student (DbError).
  // The number of the attempt the student would start now at the test of plan row `testToId`.
  int NextTry(int testToId) const;
  // Claims the attempt `expectedTry` (refused when another desk took it, the discipline has a
  // mark, or no attempt is left), draws the student's sets on the first start and logs it.
  TBegunAttempt Begin(int testToId, int expectedTry) const;
  // Starts the attempt's time now, once; the deadline that follows.
  TServerDeadline StartAttemptClock(int testToId, int tryNum) const;
  // The attempt as the server knows it; nullopt when the student has no such started attempt.
  std::optional<TLoggedAttempt> AttemptState(int testToId, int tryNum) const;
  // A tick (checked) or untick of one answer, dated by the server's clock; saving the same
  // state again is harmless. Refused after the deadline and its grace, and once finished.
  void SaveTick(int testToId, int tryNum, int answerId, bool checked) const;
  // The answers the server holds as ticked.
  std::vector<int> Ticks(int testToId, int tryNum) const;
  // Ends and scores the attempt from the answers the server holds; again: the same result.
  TServerResult Finish(int testToId, int tryNum) const;
  // The student's started attempts that are not finished, newest first.
  std::vector<TRunningAttempt> RunningAttempts() const;

  // --- A result file, by staff ----------------------------------------------------------------
  // The answers of a result file for the attempt `tryNum` of `accountId` at the test of
  // `testToId`, scored by the server, inside the caller's transaction: with `store` the attempt is
  // ended as a finish ends it (its answers and a mark from 3 up), without it the caller rolls
  // back. Without `answerIds` nothing is written: only the outcome is known. DbError when an
  // answer is not of the attempt's set.
  TFileResult ImportFile(int accountId, int testToId, int tryNum, const std::optional<std::vector<int>>& answerIds,
                         bool store) const;

  // The number of the attempt that would start now: the highest try_num logged for the student
  // and the test, plus 1 (1 for a student who never started it). One select.
  int NextTryNumber(int testId, int accountId) const;
  // Draws and stores the student's question sets for the test. The source is read
  // (TDrawSource); when no slot is stored yet, `draw` makes the slots from it (nullopt refuses)
  // and one block run by the server locks the student's account row, finds again that no slot
  // is stored and inserts the slots, in a transaction open only while the server runs it. The
  // lock makes two clients starting the same test for the same student at once store one set
  // of sets: the later one finds the other's slots (AlreadyDrawn). A deadlock or lock wait
  // time-out runs the block again. Throws DbError with nothing written.
  using TDraw = std::function<std::optional<std::vector<TDrawnSlot>>(TDrawSource&&)>;
  TDrawOutcome DrawQuestionSets(int testId, int accountId, const TDraw& draw) const;
  // The attempt's row in log_test_passing, dated by the server's clock now: it counts the
  // attempt. One statement, run again when the server refuses it under load.
  void LogStart(int testId, int accountId, int tryNum) const;

  // The marked answers of an attempt as one multi-row insert, a statement on its own: all rows
  // or none, run again when the server refuses it under load. Inside a transaction the caller
  // holds it runs once, as part of it. No statement for an empty list.
  void SaveAnswers(const std::vector<int>& answerIds, int tryNum, int accountId, int testToId) const;
  // The start logged in log_test_passing plus the test's `minutes`, with the server's time now,
  // in one statement, so the computer's clock plays no part; an attempt whose start was not
  // logged starts now.
  TServerDeadline Deadline(int testId, int accountId, int tryNum, int minutes) const;
  // Starts the attempt's time now: the log row written when the attempt was loaded (which
  // counts the attempt) takes the server's time of this moment, when the student has seen the
  // message that the test is loaded and pressed OK. Returns the deadline that follows. The start
  // lives in the database, not in the student's journal, so a restart finds it as it was.
  TServerDeadline StartClock(int testId, int accountId, int tryNum, int minutes) const;
  // Whether the attempt began: its log row was written. The question sets alone are drawn for
  // every attempt at the first start and prove nothing.
  bool Started(int testId, int accountId, int tryNum) const;
  // The attempt `tryNum` of the account at the test of `testToId`, when that test is in the plan
  // of the account's group up to its current session and the attempt's start is logged; nullopt
  // otherwise, and for the number 0 of attempts cleared for a retake. Stored counts the answers stored for that attempt of the test under any of its
  // test_to rows, as the attempt counter counts attempts by test.
  std::optional<TLoggedAttempt> LoggedAttempt(int accountId, int testToId, int tryNum) const;
  // Whether the database holds the attempt's answers (its result was stored).
  bool Stored(int accountId, int testToId, int tryNum) const;

 private:
  Connection& db_;
};
