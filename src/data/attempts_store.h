// Attempts at a test, run by the server: a student's start (the server claims the attempt, draws
// the question sets and logs the start), the clock, each tick saved as it is made, the window's
// look every few seconds (the time staff added, a takeover by another desk), the finish scored by
// the server, a running attempt found again from any desk; and staff's import of a result file,
// scored the same way.
#pragma once

#include <optional>
#include <string>
#include <vector>

class Connection;
class DbError;
struct TLoadedQuestion;

// The server's error numbers of the attempt's procedures that the program tells apart: the
// student has no such started attempt; another desk took the running attempt over.
constexpr int kAttemptNotFound = 45102;
constexpr int kAttemptTakenOver = 45101;
bool IsAttemptError(const DbError& error, int number);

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

// How the server ended an attempt: its score and mark, and whether the mark was written (a
// discipline that has a mark keeps it).
struct TServerResult {
  int Score = 0;
  int Mark = 0;
  bool MarkWritten = false;
};

// The window's look at its running attempt (TAttemptsStore::Check): the deadline, which staff
// may have moved, and whether the attempt was ended elsewhere (by staff or by the server).
struct TAttemptCheck {
  TServerDeadline Deadline;
  bool Finished = false;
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
  // Once at login: the server reads the procedures of a start and a finish on this connection
  // now, so that on exam day it does not do it for every student at the start's instant.
  void Prepare() const;
  // The number of the attempt the student would start now at the test of plan row `testToId`.
  // Asked before the student is asked to start: the server draws the student's sets then and
  // rehearses the start, so that the start itself is short when a whole group starts at once.
  int NextTry(int testToId) const;
  // The start itself is TTestsStore::BeginAttempt: it gives the attempt's questions in the same call.
  // Starts the attempt's time now, once; the deadline that follows.
  TServerDeadline StartAttemptClock(int testToId, int tryNum) const;
  // The attempt as the server knows it; nullopt when the student has no such started attempt.
  std::optional<TLoggedAttempt> AttemptState(int testToId, int tryNum) const;
  // A tick (checked) or untick of one answer, dated by the server's clock; saving the same
  // state again is harmless. Refused after the deadline and its grace, and once finished.
  void SaveTick(int testToId, int tryNum, int answerId, bool checked) const;
  // The desk is heard from: the deadline now and whether the attempt ended elsewhere. Refused
  // (DbError) when another desk took the attempt over.
  TAttemptCheck Check(int testToId, int tryNum) const;
  // The test window lost (`lost`) or got back the keyboard; the server keeps the count and time.
  void ReportFocus(int testToId, int tryNum, bool lost) const;
  // The answers the server holds as ticked.
  std::vector<int> Ticks(int testToId, int tryNum) const;
  // Ends and scores the attempt from the answers the server holds; again: the same result. With
  // `keyed`, the key the review needs comes in the same call: every question of the set (a
  // question drawn twice once) with its answers' ids and is_true, without texts or pictures.
  TServerResult Finish(int testToId, int tryNum, std::vector<TLoadedQuestion>* keyed = nullptr) const;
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

 private:
  Connection& db_;
};
