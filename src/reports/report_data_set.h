// The data sets a report reads: records walked forward from the current one, fields read by
// name, and opened again from the first record (a table with a condition reads them all).
// TQueryDataSet serves a database query; TMemoryDataSet rows held in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/query.h"
#include "reports/report_value.h"

// A record's fields by name, in the order of the data set.
using TReportRecord = std::vector<std::pair<std::string, TReportValue>>;

class TReportDataSet {
 public:
  virtual ~TReportDataSet() = default;
  // True past the last record, and for a closed or empty set.
  virtual bool Eof() const = 0;
  virtual void Next() = 0;
  // The field's value in the current record; nothing when the set has no such field (or is
  // closed). Names compare without regard to case.
  virtual std::optional<TReportValue> FieldValue(std::string_view name) const = 0;
  // Every field of the current record (empty for a closed set), kept after the set moves on.
  virtual TReportRecord Record() const = 0;
  virtual void Open() = 0;  // the first record current; throws what the source throws (DbError)
  virtual void Close() = 0;
};

// A query of the caller (kept by the caller): integers and decimals as numbers, dates as dates,
// text and BLOBs as text, NULL as Null.
class TQueryDataSet : public TReportDataSet {
 public:
  explicit TQueryDataSet(Query& query) : query_(&query) {}
  bool Eof() const override { return query_->Eof(); }
  void Next() override { query_->Next(); }
  std::optional<TReportValue> FieldValue(std::string_view name) const override;
  TReportRecord Record() const override;
  void Open() override { query_->Open(); }
  void Close() override { query_->Close(); }

 private:
  Query* query_;
};

// Rows in memory under named fields; Open shows every row again from the first.
class TMemoryDataSet : public TReportDataSet {
 public:
  TMemoryDataSet(std::vector<std::string> fields, std::vector<std::vector<TReportValue>> rows);
  bool Eof() const override { return !open_ || current_ >= rows_.size(); }
  void Next() override;
  std::optional<TReportValue> FieldValue(std::string_view name) const override;
  TReportRecord Record() const override;
  void Open() override;
  void Close() override { open_ = false; }
  bool Active() const { return open_; }
  int TimesOpened() const { return timesOpened_; }  // by Open, after the constructor's

 private:
  std::vector<std::string> fields_;
  std::vector<std::vector<TReportValue>> rows_;
  std::size_t current_ = 0;
  bool open_ = true;
  int timesOpened_ = 0;
};
