/*
 * Builds one attempt's paper in steps: its heading, then the test as fetched for that try, the
 * stored answer ids and the texts changed since.
 */
#include "testing/attempt_paper.h"

std::optional<TAttemptPaper> ReadAttemptPaper(Connection& connection, int accountId, int testId, int tryNum) {
  const TStoredAttemptsStore store(connection);
  std::optional<TAttemptHeading> heading = store.AttemptHeading(accountId, testId, tryNum);
  if (!heading) return std::nullopt;
  TAttemptPaper paper;
  paper.Heading = std::move(*heading);
  // A test that cannot be fetched also gives nothing, even after the heading was found.
  if (!FetchTest(connection, testId, tryNum, accountId, paper.Test)) return std::nullopt;
  paper.AnswerIds = store.AttemptAnswers(accountId, testId, tryNum);
  paper.Changed = TTestsStore(connection).TextsChangedSince(accountId, testId, tryNum);
  return paper;
}
