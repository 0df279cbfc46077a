// The example page's store, shaped as the program's stores are (src/data): the rows a list shows
// and one named write. The example keeps its students in memory, so that it runs without a
// database; the list re-reads them from the store after a write, as a staff page re-queries its store.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rgn/widgets/row_source.h"

class TExampleStore {
 public:
  TExampleStore();  // three students to begin with

  // The students (fields id, name), read from the store each time the list opens or reloads.
  std::unique_ptr<TRgnRowSource> StudentRows() const;
  // Adds a student named `name`; returns the new student's id (the count, 1-based).
  int AddStudent(const std::string& name);
  int StudentCount() const { return int(students_->size()); }

 private:
  using TTable = std::vector<std::vector<std::string>>;
  std::shared_ptr<TTable> students_;
};
