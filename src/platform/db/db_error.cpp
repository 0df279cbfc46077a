/*
 * Builds DbError from the driver's records or from one message of the layer, with what() joining
 * the messages. It also pulls out the text a procedure refused with by stripping bracketed
 * prefixes.
 */
#include "platform/db/db_error.h"

namespace {

std::string JoinMessages(const std::vector<TDbErrorRecord>& records) {
  std::string text;
  for (const auto& record : records) {
    // '\r' goes only between messages, so a single record gives its message unchanged.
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

std::string DbError::Refusal() const {
  // Only SQLSTATE 45000 counts; with no records SqlState is empty, so the refusal is too.
  if (SqlState() != "45000") return {};
  std::string text = records_.front().Message;
  // "[ma-3.1.20][10.11.6-MariaDB]Сеанс ..." -> "Сеанс ..."
  while (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    // An unclosed '[' stops the stripping and leaves the rest as it is.
    if (close == std::string::npos) break;
    text.erase(0, close + 1);
  }
  return text;
}
