// Writing an imported test into the database: a new test (its tests row, then every question
// with its pictures and answers) or more questions for an existing test. The whole test goes
// in one transaction, so students never meet a test with part of its questions.
#pragma once

#include <stdexcept>
#include <string>

#include "testing/word_test_reader.h"

class Connection;

// The test was not saved; what() is the whole Russian message: what could not be
// written, then the server's text. Nothing of the test is in the database.
class TTestSaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `test` in one transaction on `connection`. testId 0: a new tests row (name, note,
// questions per set, time, disciplineId) and its questions; otherwise only the questions, added
// to test testId, whose row is left as it is. Returns the test's id. Pictures are stored as
// 24-bit BMP files. Throws TTestSaveError, the transaction then rolled back.
int WriteImportedTest(Connection& connection, const TImportedTest& test, int disciplineId, int testId);
