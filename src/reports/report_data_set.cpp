/*
 * Turns database fields and in-memory rows into TReportValue for the report engine, and walks the
 * in-memory rows with a cursor that Open resets. The query data set converts each field by its
 * type. The memory set finds a field by case-insensitive name in its field list and reads it from
 * the current row.
 */
#include "reports/report_data_set.h"

#include <cmath>

#include "reports/report_text.h"

namespace {

TReportValue ValueOf(const TField& field) {
  if (field.IsNull()) return TReportValue::Null();
  switch (field.DataType()) {
    // Integers are carried as double; any type not listed here is read as text.
    case TDataType::Integer: return TReportValue::OfNumber(double(field.AsLargeInt()));
    case TDataType::Float: return TReportValue::OfNumber(field.AsFloat());
    case TDataType::DateTime: return TReportValue::OfDate(field.AsDateTime());
    default: return TReportValue::OfText(field.AsString());
  }
}

}  // namespace

std::optional<TReportValue> TQueryDataSet::FieldValue(std::string_view name) const {
  if (!query_->Active()) return std::nullopt;
  const std::optional<TField> field = query_->FindField(name);
  if (!field) return std::nullopt;
  return ValueOf(*field);
}

TReportRecord TQueryDataSet::Record() const {
  TReportRecord record;
  if (!query_->Active()) return record;
  for (int i = 0; i < query_->FieldCount(); ++i) {
    const TField field = query_->Fields(i);
    record.emplace_back(field.FieldName(), ValueOf(field));
  }
  return record;
}

TMemoryDataSet::TMemoryDataSet(std::vector<std::string> fields, std::vector<std::vector<TReportValue>> rows)
    : fields_(std::move(fields)), rows_(std::move(rows)) {}

void TMemoryDataSet::Next() {
  // Stops at rows_.size(), so further Next calls keep Eof true and current_ does not grow.
  if (current_ < rows_.size()) ++current_;
}

std::optional<TReportValue> TMemoryDataSet::FieldValue(std::string_view name) const {
  if (!open_ || rows_.empty()) return std::nullopt;
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (SameAsciiText(fields_[i], name)) {
      // Past the end the last record stays current, as with a query.
      const auto& row = rows_[std::min(current_, rows_.size() - 1)];
      // A row shorter than the field list gives Null for its missing fields, while an unknown
      // field gives nothing.
      return i < row.size() ? row[i] : TReportValue::Null();
    }
  return std::nullopt;
}

TReportRecord TMemoryDataSet::Record() const {
  TReportRecord record;
  for (const std::string& field : fields_)
    if (auto value = FieldValue(field)) record.emplace_back(field, std::move(*value));
  return record;
}

void TMemoryDataSet::Open() {
  open_ = true;
  current_ = 0;
  // The set starts open, so only explicit Open calls are counted.
  ++timesOpened_;
}
