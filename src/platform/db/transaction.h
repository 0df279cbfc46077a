// A transaction as a scope: begun on construction, rolled back on destruction unless Commit
// ran. The destructor never throws, also when the rollback fails because the connection is gone.
#pragma once

#include "platform/db/connection.h"

class Transaction {
 public:
  explicit Transaction(Connection& connection);  // throws DbError
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();  // throws DbError; the destructor then still rolls back
  bool Committed() const { return Committed_; }

 private:
  Connection& Connection_;
  bool Committed_ = false;
};
