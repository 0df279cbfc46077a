// Attempts at a test: what the end of an attempt stores (the marked answers; its mark goes
// through TMarksStore::SetMark), the attempt's deadline by the server's clock, whether an
// attempt began and whether its answers are stored.
#pragma once

#include <optional>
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

class TAttemptsStore {
 public:
  explicit TAttemptsStore(Connection& connection) : Db_(connection) {}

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
  Connection& Db_;
};
