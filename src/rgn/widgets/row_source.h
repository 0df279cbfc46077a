// TRgnRowSource: what the record list and the combo box read rows through. A source holds a set
// of records with named fields and a current record (1-based RecNo, 0 when empty or closed); the
// program's database queries are one kind of source (src/screens/query_row_source.h), an in-memory table
// (TRgnMemoryRows) another, for tests and for lists that do not come from the server.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TRgnRowSource {
 public:
  virtual ~TRgnRowSource() = default;

  virtual bool Active() const = 0;
  // Opens the set (the first record current). Throws std::exception with the reason.
  virtual void Open() = 0;
  virtual int RecordCount() const = 0;
  virtual int RecNo() const = 0;
  virtual void SetRecNo(int recNo) = 0;  // clamped to 1 .. RecordCount
  virtual int FieldCount() const = 0;
  virtual std::string FieldName(int field) const = 0;
  // Index of the field named `name` (letter case ignored), or -1.
  virtual int FieldIndex(const std::string& name) const = 0;
  // Whether the field holds binary large objects (shown as pictures, not text).
  virtual bool IsBlob(int field) const = 0;
  // The current record's value as text (NULL: empty) or as an integer (NULL, not a number: 0).
  virtual std::string Text(int field) const = 0;
  virtual std::int64_t Integer(int field) const = 0;
  // Closes and opens the set again (a re-query). Throws std::exception with the reason; the
  // source is then closed.
  virtual void Reopen() = 0;

  // The index of field `name`; throws std::runtime_error "Поле "name" не найдено" when missing.
  int FieldByName(const std::string& name) const;

  // Set by the one widget that shows the rows; fired after the set opened or closed.
  std::function<void()> OnOpened, OnClosed;
};

// Rows kept in memory: a header of field names and records of texts. Open and Close fire the
// events as a query's would.
class TRgnMemoryRows : public TRgnRowSource {
 public:
  using TRecords = std::vector<std::vector<std::string>>;
  explicit TRgnMemoryRows(std::vector<std::string> fieldNames = {});

  const std::vector<std::string>& FieldNames() const { return fieldNames_; }
  const TRecords& Records() const { return records_; }
  // The records the set holds from now on; an open set shows them at its next Open or Reopen
  // (a list re-reads them with Reload).
  void SetRecords(TRecords records) { records_ = std::move(records); }

  void Open() override;  // the first record current; OnOpened
  void Close();          // OnClosed

  bool Active() const override { return active_; }
  int RecordCount() const override { return active_ ? int(records_.size()) : 0; }
  int RecNo() const override { return RecordCount() == 0 ? 0 : current_ + 1; }
  void SetRecNo(int recNo) override;
  int FieldCount() const override { return int(fieldNames_.size()); }
  std::string FieldName(int field) const override;
  int FieldIndex(const std::string& name) const override;
  bool IsBlob(int) const override { return false; }
  std::string Text(int field) const override;
  std::int64_t Integer(int field) const override;
  void Reopen() override;

 private:
  std::vector<std::string> fieldNames_;
  TRecords records_;
  bool active_ = false;
  int current_ = 0;
};
