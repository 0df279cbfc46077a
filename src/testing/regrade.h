// The regrade of a test after keys were corrected in the database: every stored attempt scored
// with today's keys and with the keys the students were scored with, and what that means for
// each student's mark in the test's discipline. The database keeps today's keys only, so the
// answers whose key was corrected are named: before the correction each had the opposite key
// (a key is right or wrong). Named none, the attempts were scored with today's keys.
//
// A student's old (new) computed mark for a discipline is the best mark of the student's
// attempts under the old (today's) keys. A mark on record that equals the new computed mark
// stays. One that equals the old computed mark was written by the test: it becomes the new
// mark when that is 3 or more, and is emptied (NULL, as staff empty a mark) below 3. A student
// with no mark row gets a passing new mark; so does one whose mark was emptied while the old
// computed mark failed (the test fills an emptied mark too). Any other mark on record (it
// differs from both, or staff emptied a passing one) was set by hand and stays as it is. A
// second run, with or without the same answers named, finds nothing to write.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/stored_attempts.h"

class Connection;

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
  // Whether the regrade writes this mark.
  bool Writes() const {
    return Action == TMarkAction::Change || Action == TMarkAction::Empty || Action == TMarkAction::Insert;
  }
};

struct TRegradePlan {
  std::vector<TKeyAnswer> Fixed;          // the answers named as corrected, with today's keys
  std::vector<TRegradeAttempt> Attempts;  // by account, then try
  std::vector<TRegradeMark> Marks;        // by account, then discipline
  bool Writes() const;                    // whether applying it changes any mark
};

// What the regrade reads: the attempts, the test's attachments (test_to id -> discipline_to
// id), the marks rows of its students in those disciplines and their names by account.
struct TRegradeInput {
  TTestAttempts Rows;
  std::map<int, int> DisciplineOfTestTo;
  std::vector<TMarkRow> Marks;
  std::map<int, std::string> Names;
};

// Nothing when the test has no row. Throws DbError.
std::optional<TRegradeInput> ReadRegradeInput(Connection& connection, int testId);

// Answer codes as a person types them, separated by blanks or commas; nothing for a token
// that is not a positive whole number. An empty text names none.
std::optional<std::vector<int>> ParseAnswerIds(const std::string& text);
// The named answers that are no answers of the test.
std::vector<int> ForeignAnswers(const TTestAttempts& rows, const std::vector<int>& answerIds);

// `fixedAnswers`: the answers of rows.Answers (today's keys) whose key was corrected since the
// attempts. Attempts without a stored answer have no discipline and only appear in the list.
TRegradePlan PlanRegrade(const TTestAttempts& rows, const std::vector<int>& fixedAnswers,
                         const std::map<int, int>& disciplineOfTestTo, const std::vector<TMarkRow>& marks);

// Every mark the plan changes, empties or inserts, in one transaction (TMarksStore::SetMarks):
// changes and empties as staff write a mark, where the pair still holds the mark the plan saw;
// inserts as the end of a test does, where the pair still has none. Throws DbError with
// nothing written, also when a mark was set meanwhile.
void ApplyRegrade(Connection& connection, const TRegradePlan& plan);

// The plan as lines for a person: one per attempt whose score or mark changes, one per
// mark the regrade writes or leaves because staff set it by hand ("изменена вручную"), then
// the counts. `names` gives the students' names by account.
std::vector<std::string> RegradeLines(const TRegradePlan& plan, const std::map<int, std::string>& names);
