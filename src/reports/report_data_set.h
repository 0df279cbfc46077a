// The data sets a report reads: records walked forward from the current one, fields read by
// name, and for a table with a condition, the SQL text changed and the set re-opened.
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
  virtual std::string SQL() const = 0;
  virtual void SetSQL(std::string_view sql) = 0;  // closes the set
  virtual void Open() = 0;                        // throws what the source throws (DbError)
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
  std::string SQL() const override { return query_->SQL(); }
  void SetSQL(std::string_view sql) override { query_->SetSQL(sql); }
  void Open() override { query_->Open(); }
  void Close() override { query_->Close(); }

 private:
  Query* query_;
};

// Rows in memory under named fields. It has no server to run SQL on: Open shows every row
// again, and the SQL texts it was opened with are kept in OpenedWith, so that a caller can see
// what a condition made of them.
class TMemoryDataSet : public TReportDataSet {
 public:
  TMemoryDataSet(std::vector<std::string> fields, std::vector<std::vector<TReportValue>> rows,
                 std::string sql = {});
  bool Eof() const override { return !open_ || current_ >= rows_.size(); }
  void Next() override;
  std::optional<TReportValue> FieldValue(std::string_view name) const override;
  TReportRecord Record() const override;
  std::string SQL() const override { return sql_; }
  void SetSQL(std::string_view sql) override;
  void Open() override;
  void Close() override { open_ = false; }
  bool Active() const { return open_; }

  std::vector<std::string> OpenedWith;

 private:
  std::vector<std::string> fields_;
  std::vector<std::vector<TReportValue>> rows_;
  std::string sql_;
  std::size_t current_ = 0;
  bool open_ = true;
};
