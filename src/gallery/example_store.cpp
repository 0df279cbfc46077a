#include "gallery/example_store.h"

namespace {

// Memory rows that take the store's table afresh whenever they open: the store stays the one
// place that holds the students.
class TStoreRows : public TRgnMemoryRows {
 public:
  explicit TStoreRows(std::shared_ptr<const std::vector<std::vector<std::string>>> table)
      : TRgnMemoryRows({"id", "name"}), table_(std::move(table)) {}

  void Open() override {
    SetRecords(*table_);
    TRgnMemoryRows::Open();
  }

 private:
  std::shared_ptr<const std::vector<std::vector<std::string>>> table_;
};

}  // namespace

TExampleStore::TExampleStore()
    : students_(std::make_shared<TTable>(TTable{{"1", "Ёлкина Анна"}, {"2", "Иванов Алексей"}, {"3", "Козлова Мария"}})) {}

std::unique_ptr<TRgnRowSource> TExampleStore::StudentRows() const { return std::make_unique<TStoreRows>(students_); }

int TExampleStore::AddStudent(const std::string& name) {
  const int id = StudentCount() + 1;
  students_->push_back({std::to_string(id), name});
  return id;
}
