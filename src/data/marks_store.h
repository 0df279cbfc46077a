// Marks: the plan's disciplines of a student with the student's marks (the staff's marks list
// and the cabinet's past, current and debt lists, all one join), writing a mark and clearing a
// student's testing of a discipline for a retake.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "data/rows.h"

// How a mark is written. Staff set or empty the mark of a pair whatever it held; a finished
// attempt (or an imported result) only fills a pair that has no mark, or whose mark staff
// emptied: a pair that already has a mark refuses it (DbError, the key on the pair).
enum class TMarkWrite { Replace, FillEmpty };

// One mark to write: no value empties it (Replace only).
struct TMarkSetting {
  int AccountId = 0;
  int DisciplineToId = 0;
  std::optional<int> Mark;
  TMarkWrite How = TMarkWrite::Replace;
  // Replace only: the mark the pair must still hold, when the write was decided on it; a pair
  // that holds another one (staff changed it meanwhile) refuses the write.
  std::optional<int> Expected;
};

class TMarksStore {
 public:
  explicit TMarksStore(Connection& connection) : db_(connection) {}

  // The lists below are for one student: ForStudent sets them to an account before they open.
  // Their rows come by session, then discipline name and plan row (a plan row with several
  // tests by test), the same on every load.
  static void ForStudent(Query& query, int accountId);
  // Every discipline up to the student's current session (staff): id (the plan row), session,
  // dname, mname, project, id_test, attempts (the highest attempt number of the test, NULL
  // before the first), mark and mark_text (the mark as shown).
  std::unique_ptr<TQueryRows> StaffMarkRows() const;
  // The cabinet: disciplines of past sessions with mark_text as mark; of the current session;
  // of past sessions without a mark (debts). For a student's session only: the server lists the
  // session's own account whatever ForStudent set.
  std::unique_ptr<TQueryRows> PastDisciplineRows() const;
  std::unique_ptr<TQueryRows> CurrentDisciplineRows() const;
  std::unique_ptr<TQueryRows> DebtRows() const;

  // The mark of `accountId` for the plan row `disciplineToId`; no value empties it (Replace only).
  // Replace is for the administrator, the methodologist and the director; FillEmpty for them
  // and for a student's session, which fills the session's own account's mark.
  void SetMark(int accountId, int disciplineToId, std::optional<int> mark, TMarkWrite how) const;
  // Several marks, each as SetMark writes it, in one transaction: all of them or none (a
  // refused one, or one whose pair no longer holds its Expected mark, throws DbError; the
  // latter's message holds kMarkChangedMeanwhile).
  static constexpr const char* kMarkChangedMeanwhile = ": её изменили, пересчитайте заново";
  void SetMarks(const std::vector<TMarkSetting>& marks) const;
  // What a retake must not meet, in one transaction: the drawn question sets of the test, the
  // attempt numbers of its log rows and stored answers (0, so the next attempt is number 1 and
  // finds no answers of a cleared one) and the mark.
  void ClearTesting(int accountId, int testId, int disciplineToId) const;

 private:
  Connection& db_;
};
