// TQueryRows: the rows a store hands out for a list, a database query not opened yet. It owns
// its query or reads one that the caller keeps, and tells whoever shows its rows when the query
// opened or closed. It knows nothing of the window: the screens wrap it for their lists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/db/query.h"

class TQueryRows {
 public:
  explicit TQueryRows(Connection& connection);  // its own query on the connection
  explicit TQueryRows(Query& query);            // the caller's query, kept by the caller
  ~TQueryRows();
  TQueryRows(const TQueryRows&) = delete;
  TQueryRows& operator=(const TQueryRows&) = delete;

  Query& Sql() { return *query_; }

  bool Active() const { return query_->Active(); }
  void Open() { query_->Open(); }  // throws DbError
  int RecordCount() const { return query_->RecordCount(); }
  int RecNo() const { return query_->RecNo(); }
  void SetRecNo(int recNo) { query_->SetRecNo(recNo); }
  int FieldCount() const { return query_->FieldCount(); }
  std::string FieldName(int field) const;
  // Index of the field named `name` (letter case ignored), or -1.
  int FieldIndex(const std::string& name) const;
  bool IsBlob(int field) const;
  // The current record's value as text (NULL: empty) or as an integer (NULL: 0).
  std::string Text(int field) const;
  std::int64_t Integer(int field) const;
  void Reopen();  // closes and opens the query again; throws DbError

  // Fired after the query opened or closed.
  std::function<void()> OnOpened, OnClosed;

 private:
  void Listen();
  std::unique_ptr<Query> own_;
  Query* query_;
};
