// The tests: the list of every test with the number of questions it holds, and deleting one
// (its questions, answers and pictures go with it by the schema's cascades).
#pragma once

#include <memory>

#include "data/rows.h"

class TTestsStore {
 public:
  explicit TTestsStore(Connection& connection) : Db_(connection) {}

  // Every test by name: its row and question_count.
  std::unique_ptr<TQueryRows> TestRows() const;
  bool TestExists(int testId) const;
  // Every test for a listing, by name: id, name, discipline (name), discipline_id, questions.
  TTextTable TestTable() const;
  void DeleteTest(int testId) const;

 private:
  Connection& Db_;
};
