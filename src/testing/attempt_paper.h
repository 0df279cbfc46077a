// One attempt as the student saw it, read back for its sheet: the heading, the attempt's set in
// the order shown with answers and pictures, and the answers stored for it.
#pragma once

#include <optional>
#include <vector>

#include "data/stored_attempts_store.h"
#include "data/tests_store.h"
#include "testing/test_data.h"

class Connection;

struct TAttemptPaper {
  TAttemptHeading Heading;
  TLoadedTest Test;            // the attempt's set in the order shown, with answers and pictures
  std::vector<int> AnswerIds;  // the answers stored for the attempt
  TChangedTexts Changed;       // texts corrected after the attempt started
};

// Nothing when the account never started that attempt of the test (no log row with that try)
// or the test has no row. Throws DbError.
std::optional<TAttemptPaper> ReadAttemptPaper(Connection& connection, int accountId, int testId, int tryNum);
