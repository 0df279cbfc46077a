/*
 * Thin calls into TTestsStore; FetchTestQuestions ignores FetchTest's result flag and returns
 * whatever questions the fetch put into a fresh TLoadedTest.
 */
#include "testing/test_data.h"

#include <utility>

bool FetchTest(Connection& connection, int testId, int tryNum, int accountId, TLoadedTest& test) {
  return TTestsStore(connection).FetchTest(testId, tryNum, accountId, test);
}

std::vector<TLoadedQuestion> FetchTestQuestions(Connection& connection, int testId, int tryNum,
                                                int accountId) {
  TLoadedTest test;
  FetchTest(connection, testId, tryNum, accountId, test);
  return std::move(test.Questions);
}
