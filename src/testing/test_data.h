// The rows of one test as the database holds them, for the test view, the attempt sheet and the
// result import: the test with its questions (or the question set of one attempt), each
// question with its pictures and answers (TTestsStore::FetchTest reads them).
#pragma once

#include <vector>

#include "data/tests_store.h"

class Connection;

// The test's row and its questions (viewing) or the attempt's set, as TTestsStore::FetchTest
// gives them. Throws DbError.
bool FetchTest(Connection& connection, int testId, int tryNum, int accountId, TLoadedTest& test);
// The questions alone, as FetchTest gives them.
std::vector<TLoadedQuestion> FetchTestQuestions(Connection& connection, int testId, int tryNum,
                                                int accountId);
