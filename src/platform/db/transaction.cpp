/*
 * Scoped transactions and two retry loops: Transaction begins in its constructor and rolls back in
 * its destructor unless Commit succeeded, and RunTransaction builds a fresh Transaction for each
 * run, so a refused run is rolled back before the pause. RunStatement retries a lone statement the
 * same way, and both loops share the refusal test and the pause.
 */
#include "platform/db/transaction.h"

#include <random>
#include <thread>

Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.BeginTrans();
}

Transaction::~Transaction() {
  // Nothing is left to roll back when the connection reports no open transaction.
  if (committed_ || !connection_.InTransaction()) return;
  try {
    connection_.RollbackTrans();
  } catch (...) {
    // The connection is gone or broken: the server drops the transaction with it.
  }
}

void Transaction::Commit() {
  connection_.CommitTrans();
  // Set only after CommitTrans returns, so a failing commit still leaves the rollback to the
  // destructor.
  committed_ = true;
}

bool IsRetryableTransactionError(const DbError& error) {
  constexpr int kLockWaitTimeout = 1205;
  constexpr int kDeadlock = 1213;
  for (const auto& record : error.Records())
    if (record.NativeError == kDeadlock || record.NativeError == kLockWaitTimeout) return true;
  return false;
}

std::chrono::milliseconds TransactionRetryPause(int attempt) {
  thread_local std::minstd_rand generator(std::random_device{}());
  // The attempt is clamped to 1..5, so attempt 1 waits 5..25 ms, attempt 3 waits 5..65 ms, and
  // attempt 5 and later wait 5..105 ms.
  const int ceiling = 20 * (attempt < 1 ? 1 : attempt > 5 ? 5 : attempt);  // 20..100 ms
  return std::chrono::milliseconds(
      5 + std::uniform_int_distribution<int>(0, ceiling)(generator));
}

void RunTransaction(Connection& connection, const std::function<void()>& body, int attempts) {
  // With `attempts` of 1 or less, the first failure is rethrown and the body runs once.
  for (int attempt = 1;; ++attempt) {
    try {
      Transaction transaction(connection);
      body();
      transaction.Commit();
      return;
    } catch (const DbError& error) {
      // The transaction is rolled back here, so its locks are gone before the pause.
      if (attempt >= attempts || !IsRetryableTransactionError(error)) throw;
    }
    std::this_thread::sleep_for(TransactionRetryPause(attempt));
  }
}

void RunStatement(Connection& connection, const std::function<void()>& body, int attempts) {
  if (connection.InTransaction()) {
    body();
    return;
  }
  for (int attempt = 1;; ++attempt) {
    try {
      body();
      return;
    } catch (const DbError& error) {
      if (attempt >= attempts || !IsRetryableTransactionError(error)) throw;
    }
    std::this_thread::sleep_for(TransactionRetryPause(attempt));
  }
}
