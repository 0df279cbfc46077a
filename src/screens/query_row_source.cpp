/*
 * Presents a store's TQueryRows as a TRgnRowSource. It owns the rows, forwards each read to them,
 * and relays their open and close events to its own OnOpened and OnClosed.
 */
#include "screens/query_row_source.h"

TQueryRowSource::TQueryRowSource(std::unique_ptr<TQueryRows> rows) : rows_(std::move(rows)) {
  rows_->OnOpened = [this] {
    if (OnOpened) OnOpened();
  };
  rows_->OnClosed = [this] {
    if (OnClosed) OnClosed();
  };
}

TQueryRowSource::~TQueryRowSource() {
  // The rows' handlers capture this, so they are cleared before rows_ goes away and nothing fired
  // afterwards reaches this object.
  rows_->OnOpened = nullptr;
  rows_->OnClosed = nullptr;
}

TQueryRowSource& ShowRows(TRgnDBRecordList& list, std::unique_ptr<TQueryRows> rows) {
  auto source = std::make_unique<TQueryRowSource>(std::move(rows));
  TQueryRowSource& shown = *source;
  list.TakeDataSet(std::move(source));
  return shown;
}

Query& AttachOwnQuery(TRgnDBRecordList& list, Connection& connection) {
  return ShowRows(list, std::make_unique<TQueryRows>(connection)).Sql();
}
