/*
 * Implements the name lookup shared by all row sources and an in-memory source whose records are
 * vectors of texts under a header of field names. Open and Close switch the active flag, put the
 * cursor on the first record and fire the matching event. While closed, RecordCount reports 0, so
 * RecNo is 0, Text is empty and Integer is 0. The cursor current_ is the 0-based index behind the
 * 1-based RecNo.
 */
#include "rgn/widgets/row_source.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text/case_mapping.h"
#include "rgn/core/event.h"

int TRgnRowSource::FieldByName(const std::string& name) const {
  const int field = FieldIndex(name);
  if (field < 0) throw std::runtime_error("Поле \"" + name + "\" не найдено");
  return field;
}

TRgnMemoryRows::TRgnMemoryRows(std::vector<std::string> fieldNames) : fieldNames_(std::move(fieldNames)) {}

void TRgnMemoryRows::Open() {
  active_ = true;
  current_ = 0;
  Fire(OnOpened);
}

void TRgnMemoryRows::Close() {
  active_ = false;
  current_ = 0;
  Fire(OnClosed);
}

void TRgnMemoryRows::SetRecNo(int recNo) {
  // An empty or closed set ignores the call; otherwise, with 5 records, 0 becomes record 1 and 9
  // becomes record 5.
  if (RecordCount() > 0) current_ = std::clamp(recNo, 1, RecordCount()) - 1;
}

std::string TRgnMemoryRows::FieldName(int field) const {
  return field >= 0 && field < FieldCount() ? fieldNames_[std::size_t(field)] : std::string();
}

int TRgnMemoryRows::FieldIndex(const std::string& name) const {
  // Both sides are upper-cased, so duplicate names differing only in case resolve to the first
  // one.
  const std::string wanted = UpperCase(name);
  for (int i = 0; i < FieldCount(); ++i)
    if (UpperCase(fieldNames_[std::size_t(i)]) == wanted) return i;
  return -1;
}

std::string TRgnMemoryRows::Text(int field) const {
  if (RecordCount() == 0 || field < 0) return {};
  const auto& record = records_[std::size_t(current_)];
  return std::size_t(field) < record.size() ? record[std::size_t(field)] : std::string();
}

std::int64_t TRgnMemoryRows::Integer(int field) const {
  try {
    // Empty, non-numeric or out-of-range text makes stoll throw, which yields 0; "12abc" yields
    // 12.
    return std::stoll(Text(field));
  } catch (const std::exception&) {
    return 0;
  }
}

void TRgnMemoryRows::Reopen() {
  Close();
  Open();
}
