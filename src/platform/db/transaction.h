// A transaction as a scope: begun on construction, rolled back on destruction unless Commit
// ran. The destructor never throws, also when the rollback fails because the connection is gone.
#pragma once

#include <chrono>
#include <functional>

#include "platform/db/connection.h"

class Transaction {
 public:
  explicit Transaction(Connection& connection);  // throws DbError
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();  // throws DbError; the destructor then still rolls back
  bool Committed() const { return committed_; }

 private:
  Connection& connection_;
  bool committed_ = false;
};

// True when the server refused the transaction because of other transactions and running it
// again from the start may succeed: a deadlock (1213, also how a cluster reports a conflict
// between nodes) or a lock wait time-out (1205) in any of the error's records.
bool IsRetryableTransactionError(const DbError& error);

// Runs `body` inside a transaction and commits when it returns. When the server refuses it
// with a deadlock or a lock wait time-out, the transaction is rolled back and the whole body
// runs again after a short random pause, up to `attempts` runs in all; the last refusal and
// every other error are thrown (DbError or whatever the body threw) after the rollback.
// The body must therefore be safe to run again: everything it does goes through the
// transaction, or is reset at its start.
void RunTransaction(Connection& connection, const std::function<void()>& body, int attempts = 3);

// For a body of one statement, which the server runs as a transaction of its own (autocommit):
// runs it, and again after a short random pause when the server refuses it with a deadlock or
// a lock wait time-out (a refused statement leaves nothing behind), up to `attempts` runs in
// all; the last refusal and every other error are thrown. Three round trips fewer than
// RunTransaction (no switching of autocommit, no separate commit), for the same result.
// Inside a transaction that the caller opened, the body runs once: a refusal there has
// rolled back the caller's whole transaction, which only the caller can run again.
void RunStatement(Connection& connection, const std::function<void()>& body, int attempts = 3);

// The pause before run `attempt` + 1: random, and longer after each refusal, so that the
// transactions that collided do not collide again in step.
std::chrono::milliseconds TransactionRetryPause(int attempt);
