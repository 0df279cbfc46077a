// Reads a test's stored attempts (stored_attempts.h) from the database: the test and its
// discipline, the keys, the started attempts, their sets and their answers, one statement each
// whatever the number of attempts; and one attempt whole, for its sheet. Read only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "testing/stored_attempts.h"
#include "testing/test_data.h"

class Connection;

// Nothing when the test has no row. Throws DbError.
std::optional<TTestAttempts> ReadTestAttempts(Connection& connection, int testId);

// One attempt as the student saw it, for the attempt sheet.
struct TAttemptPaper {
  std::string Student;     // "Фамилия Имя Отчество", the login when there is no name
  std::string TestName, Discipline;
  std::string Started;     // the start's time as "ДД.ММ.ГГГГ ЧЧ:ММ:СС"
  TLoadedTest Test;        // the attempt's set in the order shown, with answers and pictures
  std::vector<int> AnswerIds;  // the answers stored for the attempt
};

// Nothing when the account never started that attempt of the test (no log row with that try)
// or the test has no row. Throws DbError.
std::optional<TAttemptPaper> ReadAttemptPaper(Connection& connection, int accountId, int testId, int tryNum);
