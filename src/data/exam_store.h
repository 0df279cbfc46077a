// The exam as staff watch it: every started attempt with its state as the server sees it now,
// and what staff may do to one (more minutes, finish now, a new try). Each action is checked by
// role and written to the server's log of exam actions; an attempt left past its time is ended
// by the server whenever the rows are read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/attempts_store.h"
#include "data/rows.h"

// Which attempts: of one group and one test (0: any), only those not ended when RunningOnly.
struct TExamFilter {
  int GroupId = 0;
  int TestId = 0;
  bool RunningOnly = true;
};

// One attempt as the exam page shows it.
struct TExamRow {
  int LogId = 0;
  int AccountId = 0;
  std::string Student, Group;
  int TestId = 0;
  std::string TestName;
  int TryNum = 0;
  std::string Started;  // "дд.мм.гггг чч:мм", the server's time
  int SecondsLeft = 0;
  int Answered = 0, SetSize = 0;
  std::string LastSeen;  // "чч:мм:сс", empty when never heard from
  std::string State;     // идёт, нет связи, завершена, время вышло, прервана
  bool Ended = false;
  int Score = 0, Mark = 0;  // when ended
  int FocusLosses = 0, FocusSeconds = 0;
};

// The counts above the page's list.
struct TExamCounts {
  int Running = 0, Finished = 0, Silent = 0;
};
TExamCounts CountStates(const std::vector<TExamRow>& rows);

class TExamStore {
 public:
  explicit TExamStore(Connection& connection) : db_(connection) {}

  // The rows for the page's list: the fields of exam_status (see db/procedures/exam.sql), the
  // filter set as integer parameters group, test and running.
  std::unique_ptr<TQueryRows> StatusRows(const TExamFilter& filter) const;
  static void SetFilter(Query& query, const TExamFilter& filter);
  // The same rows, read whole.
  std::vector<TExamRow> Status(const TExamFilter& filter) const;
  static TExamRow RowOf(const Query& query);

  // The tests attempts were started at, for the page's choice.
  TNamedIds Tests() const;

  // Adds 1..240 minutes to a running attempt; the seconds it has left now.
  int Extend(int logId, int minutes) const;
  // Ends a running attempt now, scored from the answers the server holds.
  TServerResult FinishNow(int logId) const;
  // Clears the attempt's test for the student (as the retake action does) once it has ended.
  void AllowNewTry(int logId) const;

 private:
  Connection& db_;
};
