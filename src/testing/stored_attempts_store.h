// Reads a test's stored attempts (stored_attempts.h) from the database: the test and its
// discipline, the keys, the started attempts, their sets and their answers, one statement each
// whatever the number of attempts. Read only.
#pragma once

#include <optional>

#include "testing/stored_attempts.h"

class Connection;

// Nothing when the test has no row. Throws DbError.
std::optional<TTestAttempts> ReadTestAttempts(Connection& connection, int testId);
