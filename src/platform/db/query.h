// A read: SQL with parameters opened into a client-side record set that holds every row, with
// a current record to move over and fields read by name. Also runs statements without a
// result set (ExecSQL), as some writes of the program do.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/field.h"
#include "platform/db/statement.h"

class Query : public TDbStatement {
 public:
  explicit Query(Connection& connection) : TDbStatement(connection) {}

  void SetSQL(std::string_view sql) override;

  // Runs the SQL and fetches all rows; the first record is current. Throws DbError (also when
  // the statement gives no result set); the query is then closed.
  void Open();
  void Close();
  bool Active() const { return active_; }
  // Runs the SQL without a result set; returns the rows changed. Throws DbError.
  long long ExecSQL();
  long long RowsAffected = 0;

  // Navigation. RecNo is 1-based, 0 when the set is empty or closed. Moving past the last
  // record sets Eof and stays on the last; before the first sets Bof and stays on the first.
  int RecordCount() const { return Rows; }
  int RecNo() const { return Rows == 0 ? 0 : Current + 1; }
  void SetRecNo(int recNo);  // clamped to 1..RecordCount
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);  // returns how far it moved
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }

  int FieldCount() const { return static_cast<int>(Columns.size()); }
  TField Fields(int index) const;                          // 0-based; throws DbError
  TField FieldByName(std::string_view name) const;         // case-insensitive; throws DbError
  std::optional<TField> FindField(std::string_view name) const;

  std::function<void(Query&)> OnAfterOpen;
  std::function<void(Query&)> OnAfterClose;
  std::function<void(Query&)> OnAfterScroll;  // the current record changed

  // Used by TField.
  struct TColumn {
    std::string Name;
    TDataType Type = TDataType::String;
  };
  const TColumn& Column(int index) const { return Columns[index]; }
  const TDbValue& Cell(int index) const;

 private:
  void Scrolled();

  std::vector<TColumn> Columns;
  std::vector<TDbValue> Cells;  // row after row
  int Rows = 0;
  int Current = 0;
  bool active_ = false;
  bool eof_ = true;
  bool bof_ = true;

  friend class TRecordSetLoader;
};
