// The regrade of a test after a key fix: every stored attempt scored with the keys before and
// after the fix, and what that means for each student's mark in the test's discipline. Pure:
// regrade_store.h reads the rows and writes the plan.
//
// A student's old (new) computed mark for a discipline is the best mark of the student's
// attempts under the keys before (after) the fix. A mark on record that equals the old
// computed mark was written by the test: it becomes the new mark when that is 3 or more, and
// is emptied (NULL, as staff empty a mark) below 3. A student with no mark on record, or with
// an emptied one while the old computed mark failed, gets a passing new mark. Any other mark
// on record (it differs from the old computed one, or staff emptied a passing one) was set by
// hand and stays as it is. With no fix, old and new agree and nothing changes: a second run
// after an applied one finds nothing to do.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/stored_attempts.h"

struct TRegradeAttempt {
  int AccountId = 0;
  int TryNum = 0;
  int OldScore = 0, NewScore = 0;
  int OldMark = 2, NewMark = 2;
};

enum class TMarkAction { None, Change, Empty, Insert, KeptByHand };

struct TRegradeMark {
  int AccountId = 0;
  int DisciplineToId = 0;
  std::optional<int> OnRecord;  // the mark stored now; none: no row or an emptied one
  bool HasRow = false;
  int OldComputed = 2, NewComputed = 2;
  TMarkAction Action = TMarkAction::None;
  std::optional<int> After;  // the mark stored after the regrade
};

struct TMarkRow {
  int AccountId = 0;
  int DisciplineToId = 0;
  std::optional<int> Mark;  // NULL: emptied by staff
};

struct TRegradePlan {
  std::vector<TRegradeAttempt> Attempts;  // by account, then try
  std::vector<TRegradeMark> Marks;        // by account, then discipline
  bool Writes() const;                    // whether applying it changes any mark
};

// `newKeys` is rows.Answers with the fix applied; `disciplineOfTestTo` maps the test's
// attachments (test_to ids) to their disciplines-in-session; attempts without a stored answer
// have no discipline and only appear in the list.
TRegradePlan PlanRegrade(const TTestAttempts& rows, const std::vector<TKeyAnswer>& newKeys,
                         const std::map<int, int>& disciplineOfTestTo, const std::vector<TMarkRow>& marks);

// The plan as lines for a person: one per attempt whose score or mark changes, one per
// mark the regrade writes or leaves because staff set it by hand ("изменена вручную"), then
// the counts. `names` gives the students' names by account.
std::vector<std::string> RegradeLines(const TRegradePlan& plan, const std::map<int, std::string>& names);
