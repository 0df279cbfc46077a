// The database side of the regrade (regrade.h): what it reads besides the attempts (the
// test's attachments to disciplines, the marks of its students there, the students' names)
// and the one transaction that applies a plan.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/regrade.h"

class Connection;

struct TRegradeInput {
  TTestAttempts Rows;
  std::map<int, int> DisciplineOfTestTo;  // test_to id -> discipline_to id
  std::vector<TMarkRow> Marks;            // the marks rows of the test's students in those disciplines
  std::map<int, std::string> Names;       // account -> "Фамилия Имя Отчество" (login when no name)
};

// Nothing when the test has no row. Throws DbError.
std::optional<TRegradeInput> ReadRegradeInput(Connection& connection, int testId);

// A fixed key: the answer's new is_true.
struct TKeyFix {
  int AnswerId = 0;
  bool IsTrue = false;
};

// In one transaction: the key fixes of the test's answers, then every mark the plan changes,
// empties or inserts, each through TMarksStore::SetMark (changes and empties as staff write a
// mark, inserts as the end of a test does). Throws DbError with everything rolled back.
void ApplyRegrade(Connection& connection, int testId, const std::vector<TKeyFix>& fixes, const TRegradePlan& plan);
