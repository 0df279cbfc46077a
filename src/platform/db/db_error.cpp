#include "platform/db/db_error.h"

namespace {

std::string JoinMessages(const std::vector<TDbErrorRecord>& records) {
  std::string text;
  for (const auto& record : records) {
    if (!text.empty()) text += '\r';
    text += record.Message;
  }
  return text;
}

}  // namespace

DbError::DbError(std::vector<TDbErrorRecord> records)
    : std::runtime_error(JoinMessages(records)), records_(std::move(records)) {}

DbError::DbError(const std::string& message)
    : std::runtime_error(message), records_{TDbErrorRecord{{}, 0, message}} {}

std::string DbError::SqlState() const {
  return records_.empty() ? std::string() : records_.front().SqlState;
}
