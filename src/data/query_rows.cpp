/*
 * Wraps a Query, either its own or one the caller keeps, and forwards the query's after-open and
 * after-close events to OnOpened and OnClosed. The other methods read the current record of that
 * query.
 */
#include "data/query_rows.h"

TQueryRows::TQueryRows(Connection& connection)
    : own_(std::make_unique<Query>(connection)), query_(own_.get()) {
  Listen();
}

TQueryRows::TQueryRows(Query& query) : query_(&query) { Listen(); }

void TQueryRows::Listen() {
  query_->OnAfterOpen = [this](Query&) {
    if (OnOpened) OnOpened();
  };
  query_->OnAfterClose = [this](Query&) {
    if (OnClosed) OnClosed();
  };
}

// The handlers capture this, and a caller's query outlives this object, so the destructor clears
// them before the object goes away.
TQueryRows::~TQueryRows() {
  query_->OnAfterOpen = nullptr;
  query_->OnAfterClose = nullptr;
}

std::string TQueryRows::FieldName(int field) const { return query_->Fields(field).FieldName(); }

int TQueryRows::FieldIndex(const std::string& name) const {
  const auto field = query_->FindField(name);
  // FieldNo counts from 1, so the first field maps to index 0.
  return field ? field->FieldNo() - 1 : -1;
}

bool TQueryRows::IsBlob(int field) const { return query_->Column(field).Type == TDataType::Blob; }

std::string TQueryRows::Text(int field) const { return query_->Fields(field).AsString(); }

std::int64_t TQueryRows::Integer(int field) const { return query_->Fields(field).AsInteger(); }

void TQueryRows::Reopen() {
  query_->Close();
  query_->Open();
}
