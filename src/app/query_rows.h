// TQueryRows: a database query as the row source of a record list or a combo box (the widgets
// know rows, not the data layer). It owns its query or reads one that the caller keeps, and
// passes the query's open and close on to the widget.
#pragma once

#include <memory>

#include "platform/db/query.h"
#include "rgn/widgets/record_list.h"
#include "rgn/widgets/row_source.h"

class TQueryRows : public TRgnRowSource {
 public:
  explicit TQueryRows(Connection& connection);  // its own query on the connection
  explicit TQueryRows(Query& query);            // the caller's query, kept by the caller
  ~TQueryRows() override;

  Query& Sql() { return *query_; }

  bool Active() const override { return query_->Active(); }
  void Open() override { query_->Open(); }  // throws DbError
  int RecordCount() const override { return query_->RecordCount(); }
  int RecNo() const override { return query_->RecNo(); }
  void SetRecNo(int recNo) override { query_->SetRecNo(recNo); }
  int FieldCount() const override { return query_->FieldCount(); }
  std::string FieldName(int field) const override;
  int FieldIndex(const std::string& name) const override;
  bool IsBlob(int field) const override;
  std::string Text(int field) const override;
  std::int64_t Integer(int field) const override;
  void Reopen() override;  // throws DbError

 private:
  void Listen();
  std::unique_ptr<Query> own_;
  Query* query_;
};

// Gives `list` a query of its own on `connection` and returns that query, to set its SQL and open.
Query& AttachOwnQuery(TRgnDBRecordList& list, Connection& connection);
