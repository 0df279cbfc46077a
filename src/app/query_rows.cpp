/*
 * Adapts a database Query to the widgets' row-source interface. Every row-source call is forwarded
 * to the query, which is either owned through own_ or borrowed from the caller. The query's open
 * and close events are relayed to the widget through OnOpened and OnClosed.
 */
#include "app/query_rows.h"

TQueryRows::TQueryRows(Connection& connection)
    : own_(std::make_unique<Query>(connection)), query_(own_.get()) {
  Listen();
}

TQueryRows::TQueryRows(Query& query) : query_(&query) { Listen(); }

TQueryRows::~TQueryRows() {
  // The hooks' lambdas hold this, so they are cleared here; a caller-kept query that outlives this
  // object then calls nothing destroyed.
  query_->OnAfterOpen = nullptr;
  query_->OnAfterClose = nullptr;
}

void TQueryRows::Listen() {
  query_->OnAfterOpen = [this](Query&) {
    if (OnOpened) OnOpened();
  };
  query_->OnAfterClose = [this](Query&) {
    if (OnClosed) OnClosed();
  };
}

std::string TQueryRows::FieldName(int field) const { return query_->Fields(field).FieldName(); }

int TQueryRows::FieldIndex(const std::string& name) const {
  const auto field = query_->FindField(name);
  // FieldNo counts from 1, so the first field gives 0; an unknown name gives -1.
  return field ? field->FieldNo() - 1 : -1;
}

bool TQueryRows::IsBlob(int field) const { return query_->Column(field).Type == TDataType::Blob; }

std::string TQueryRows::Text(int field) const { return query_->Fields(field).AsString(); }

std::int64_t TQueryRows::Integer(int field) const { return query_->Fields(field).AsInteger(); }

void TQueryRows::Reopen() {
  query_->Close();
  query_->Open();
}

Query& AttachOwnQuery(TRgnDBRecordList& list, Connection& connection) {
  auto rows = std::make_unique<TQueryRows>(connection);
  // The reference is taken before rows moves into the list; the query then lives as long as the
  // list keeps rows.
  Query& query = rows->Sql();
  list.TakeDataSet(std::move(rows));
  return query;
}
