// The one error type of the data-access layer. It carries the driver's diagnostic records
// (SQLSTATE, native code, message converted to UTF-8) or, for faults found by the layer itself
// (an unknown parameter or field, a value that does not convert), one record with a Russian
// message and an empty SQLSTATE.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

struct TDbErrorRecord {
  std::string SqlState;  // five characters from the driver, empty for the layer's own errors
  int NativeError = 0;   // the server's error number (1062 duplicate key, 2006 gone away...)
  std::string Message;
};

class DbError : public std::runtime_error {
 public:
  // what() is the records' messages joined by "\r" (the program's line break in messages).
  explicit DbError(std::vector<TDbErrorRecord> records);
  explicit DbError(const std::string& message);

  const std::vector<TDbErrorRecord>& Records() const { return records_; }
  // SQLSTATE of the first record, empty when there is none.
  std::string SqlState() const;
  // What a server's procedure refused with (SQLSTATE 45000, a message meant for the user), without
  // the driver's bracketed prefixes; empty for any other error.
  std::string Refusal() const;

 private:
  std::vector<TDbErrorRecord> records_;
};
