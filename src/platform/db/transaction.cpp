#include "platform/db/transaction.h"

Transaction::Transaction(Connection& connection) : Connection_(connection) {
  Connection_.BeginTrans();
}

Transaction::~Transaction() {
  if (Committed_ || !Connection_.InTransaction()) return;
  try {
    Connection_.RollbackTrans();
  } catch (...) {
    // The connection is gone or broken: the server drops the transaction with it.
  }
}

void Transaction::Commit() {
  Connection_.CommitTrans();
  Committed_ = true;
}
