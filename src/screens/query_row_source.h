// TQueryRowSource: a store's rows (TQueryRows) as the row source of a record list or a combo
// box. The stores know nothing of the lists; this adapter passes the rows through unchanged.
#pragma once

#include <memory>

#include "data/query_rows.h"
#include "rgn/widgets/record_list.h"
#include "rgn/widgets/row_source.h"

class TQueryRowSource : public TRgnRowSource {
 public:
  explicit TQueryRowSource(std::unique_ptr<TQueryRows> rows);
  ~TQueryRowSource() override;

  TQueryRows& Rows() { return *rows_; }
  Query& Sql() { return rows_->Sql(); }

  bool Active() const override { return rows_->Active(); }
  void Open() override { rows_->Open(); }  // throws DbError
  int RecordCount() const override { return rows_->RecordCount(); }
  int RecNo() const override { return rows_->RecNo(); }
  void SetRecNo(int recNo) override { rows_->SetRecNo(recNo); }
  int FieldCount() const override { return rows_->FieldCount(); }
  std::string FieldName(int field) const override { return rows_->FieldName(field); }
  int FieldIndex(const std::string& name) const override { return rows_->FieldIndex(name); }
  bool IsBlob(int field) const override { return rows_->IsBlob(field); }
  std::string Text(int field) const override { return rows_->Text(field); }
  std::int64_t Integer(int field) const override { return rows_->Integer(field); }
  void Reopen() override { rows_->Reopen(); }  // throws DbError

 private:
  std::unique_ptr<TQueryRows> rows_;
};

// Gives `list` a store's rows to show (not opened yet); returns their source.
TQueryRowSource& ShowRows(TRgnDBRecordList& list, std::unique_ptr<TQueryRows> rows);
// Gives `list` a query of its own on `connection` and returns that query, to set its SQL and open.
Query& AttachOwnQuery(TRgnDBRecordList& list, Connection& connection);
