/*
 * Holds a worksheet in memory and applies every cell, row and column edit to it. Rows are kept in
 * a vector sorted by row number, each with its cells sorted by column; merges are kept sorted by
 * last row, and column spans by their first column. The binary searches and the append-at-end fast
 * paths all depend on these orders. Every writer goes through Stored or StoredRow and ends with
 * Changed, which marks both the sheet and the workbook. Row and column operations first move this
 * sheet's own grid in ApplyToGrid, then hand the change to the workbook, whose formulas follow it
 * lazily.
 */
#include "platform/office/worksheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/office/office_error.h"
#include "platform/office/workbook_impl.h"
#include "platform/text/encoding.h"

namespace {

// Days between the two date systems a workbook may use (1904 counts from 1904-01-01).
constexpr double k1904Offset = 1462;

// Every writer calls this before it creates storage, so no stored row or cell ever lies outside
// the sheet's bounds, and a bad coordinate leaves nothing behind.
void CheckCell(int row, int column) {
  if (row < 1 || row > kMaxSheetRows || column < 1 || column > kMaxSheetColumns)
    throw OfficeError(TOfficeFault::NoSuchItem, "",
                      "Ячейки (" + std::to_string(row) + ", " + std::to_string(column) + ") нет на листе");
}

// A linear search, as row and column attribute lists hold only a few entries; the pointer stays
// valid only until the list changes.
const std::string* FindAttribute(const std::vector<std::pair<std::string, std::string>>& attributes,
                                 std::string_view name) {
  for (const auto& [key, value] : attributes)
    if (key == name) return &value;
  return nullptr;
}

// Replaces the first entry of that name in place, keeping the order of the element's attributes;
// otherwise it appends one.
void SetAttribute(std::vector<std::pair<std::string, std::string>>& attributes, std::string_view name,
                  std::string value) {
  for (auto& [key, old] : attributes)
    if (key == name) {
      old = std::move(value);
      return;
    }
  attributes.emplace_back(std::string(name), std::move(value));
}

void RemoveAttribute(std::vector<std::pair<std::string, std::string>>& attributes, std::string_view name) {
  std::erase_if(attributes, [&](const auto& a) { return a.first == name; });
}

// The first merge whose last row is past `row`, and the first whose last row is `row` or more.
std::vector<TCellRange>::iterator MergesAfter(std::vector<TCellRange>& merges, int row) {
  // Example: for last rows 2, 5, 5, 9 and row 5, MergesAfter points at 9 and MergesFrom at the
  // first 5. Both need merges sorted by LastRow.
  return std::upper_bound(merges.begin(), merges.end(), row, [](int n, const TCellRange& m) { return n < m.LastRow; });
}
std::vector<TCellRange>::iterator MergesFrom(std::vector<TCellRange>& merges, int row) {
  return std::lower_bound(merges.begin(), merges.end(), row, [](const TCellRange& m, int n) { return m.LastRow < n; });
}

// to_chars without a format gives the shortest text that reads back as the same double, for
// example 42 as "42" and 2.5 as "2.5"; such text fits well within 32 characters.
std::string NumberText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

TWorksheet::TWorksheet(TWorkbookImpl* book, std::string name, std::string part)
    : book_(book), name_(std::move(name)), part_(std::move(part)), xml_(std::make_unique<TSheetXml>()) {}

TWorksheet::~TWorksheet() = default;

std::string TWorksheet::Name() const { return name_; }

// Needs rows_ sorted by Row with no number repeated; every insertion below keeps that.
std::vector<TWorksheet::TStoredRow>::iterator TWorksheet::RowFrom(int row) {
  return std::lower_bound(rows_.begin(), rows_.end(), row, [](const TStoredRow& r, int n) { return r.Row < n; });
}

TWorksheet::TStoredRow* TWorksheet::FindRow(int row) {
  const auto it = RowFrom(row);
  return it != rows_.end() && it->Row == row ? &*it : nullptr;
}

// The non-const FindRow only searches and changes nothing, so both overloads share one search.
const TWorksheet::TStoredRow* TWorksheet::FindRow(int row) const { return const_cast<TWorksheet*>(this)->FindRow(row); }

TWorksheet::TStoredRow& TWorksheet::StoredRow(int row) {
  // Rows are mostly added below the others: that place is tried first.
  if (rows_.empty() || rows_.back().Row < row) return rows_.emplace_back(TStoredRow{row, {}, {}});
  const auto it = RowFrom(row);
  if (it != rows_.end() && it->Row == row) return *it;
  // Inserting keeps the rows in order, but it moves the rows below it, so references to other
  // stored rows taken earlier no longer hold.
  return *rows_.insert(it, TStoredRow{row, {}, {}});
}

namespace {

// Serves both const and non-const cell vectors; needs cells sorted by Column.
template <class TCells>
auto CellFrom(TCells& cells, int column) {
  return std::lower_bound(cells.begin(), cells.end(), column,
                          [](const auto& cell, int n) { return cell.Column < n; });
}

}  // namespace

const TWorksheet::TStoredCell* TWorksheet::Find(int row, int column) const {
  const TStoredRow* r = FindRow(row);
  if (!r) return nullptr;
  const auto c = CellFrom(r->Cells, column);
  return c != r->Cells.end() && c->Column == column ? &*c : nullptr;
}

// Uses the same order of tries as StoredRow: the end, then a binary search, then an insert. The
// returned reference lasts only until the next cell is added to or removed from this row.
TWorksheet::TStoredCell& TWorksheet::Stored(int row, int column) {
  CheckCell(row, column);
  std::vector<TStoredCell>& cells = StoredRow(row).Cells;
  if (cells.empty() || cells.back().Column < column) {
    cells.emplace_back().Column = column;
    return cells.back();
  }
  const auto c = CellFrom(cells, column);
  if (c != cells.end() && c->Column == column) return *c;
  TStoredCell cell;
  cell.Column = column;
  return *cells.insert(c, std::move(cell));
}

// The sheet's flag marks its part to be rewritten on saving; the workbook's flag makes Save write
// at all.
void TWorksheet::Changed() {
  modified_ = true;
  book_->modified = true;
}

TCellValue TWorksheet::Cell(int row, int column) const {
  TCellValue value;
  const TStoredCell* cell = Find(row, column);
  if (!cell) return value;
  value.Kind = cell->Kind;
  value.Number = cell->Number;
  value.Boolean = cell->Kind == TCellKind::Boolean && cell->Number != 0;
  if (cell->Kind == TCellKind::Text || cell->Kind == TCellKind::Error) value.Text = cell->Text;
  // The formula text may lag behind logged row and column changes, so it is brought up to date
  // before it is read, even through a const sheet.
  book_->FollowChanges(*this, *cell);
  if (cell->Formula) value.Formula = cell->Formula->Text;
  value.Style = cell->Style;
  value.IsDate = cell->Kind == TCellKind::Number && book_->styles.IsDate(cell->Style);
  // A 1904 workbook stores dates counted from 1904-01-01; adding 1462 gives the TDateTime count,
  // so a stored 0 reads as 1462.
  if (value.IsDate && book_->date1904) value.Number += k1904Offset;
  return value;
}

std::string TWorksheet::CellText(int row, int column) const {
  // What Cell() gives, without its formula: a report reads every row's control text this way.
  const TStoredCell* cell = Find(row, column);
  if (!cell) return {};
  switch (cell->Kind) {
    case TCellKind::Number:
      // Applies the same 1904 shift as Cell(), so both give the same number for a date. It never
      // calls FollowChanges because it reads no formula; for a formula cell it gives the stored
      // result.
      return NumberText(book_->date1904 && book_->styles.IsDate(cell->Style) ? cell->Number + k1904Offset
                                                                             : cell->Number);
    case TCellKind::Boolean: return cell->Number != 0 ? "TRUE" : "FALSE";
    case TCellKind::Text:
    case TCellKind::Error: return cell->Text;
    case TCellKind::Empty: break;
  }
  return {};
}

// The whole cell is replaced, but its Column and Style are kept, so every setter keeps the format.
// The new value's Formula, SharedIndex and Inline come from the caller (default for plain values),
// which drops any old formula and shared-string link.
void TWorksheet::SetValue(int row, int column, TStoredCell value) {
  TStoredCell& cell = Stored(row, column);
  value.Column = cell.Column;
  value.Style = cell.Style;
  cell = std::move(value);
  Changed();
}

void TWorksheet::SetNumber(int row, int column, double value) {
  TStoredCell cell;
  // NaN or an infinity cannot be written as a number, so it becomes the error "#NUM!"; for
  // example, 1.0/0.0 gives Kind Error with Number 0.
  cell.Kind = std::isfinite(value) ? TCellKind::Number : TCellKind::Error;
  cell.Number = std::isfinite(value) ? value : 0;
  if (!std::isfinite(value)) cell.Text = "#NUM!";
  SetValue(row, column, std::move(cell));
}

void TWorksheet::SetText(int row, int column, std::string_view text) {
  TStoredCell cell;
  cell.Kind = TCellKind::Text;
  cell.Text = text;
  SetValue(row, column, std::move(cell));
}

void TWorksheet::SetBoolean(int row, int column, bool value) {
  TStoredCell cell;
  cell.Kind = TCellKind::Boolean;
  cell.Number = value ? 1 : 0;
  SetValue(row, column, std::move(cell));
}

void TWorksheet::SetDate(int row, int column, TDateTime value) {
  // The inverse of the shift in Cell(): in a 1904 workbook a TDateTime of 1462 is stored as 0.
  SetNumber(row, column, book_->date1904 ? value - k1904Offset : value);
  // SetValue kept the old style, so the cell is looked up again to give it a date format.
  TStoredCell& cell = Stored(row, column);
  cell.Style = book_->styles.DateFormatLike(cell.Style);
}

void TWorksheet::SetFormula(int row, int column, std::string_view formula) {
  // Only one leading '=' goes. An empty formula, or "=" alone, leaves a cell with no formula and
  // no value, as ClearCell does.
  if (formula.starts_with('=')) formula.remove_prefix(1);
  TStoredCell cell;
  cell.Formula.Set(std::string(formula));
  // The text was written against the current grid, so it must not replay the changes logged before
  // it.
  if (cell.Formula) book_->StartFollowing(*cell.Formula);
  SetValue(row, column, std::move(cell));
}

void TWorksheet::ClearCell(int row, int column) { SetValue(row, column, TStoredCell()); }

void TWorksheet::SetStyle(int row, int column, int style) {
  // A negative index is stored as 0.
  Stored(row, column).Style = std::max(0, style);
  Changed();
}

double TWorksheet::RowHeight(int row) const {
  const TStoredRow* r = FindRow(row);
  if (!r) return 0;
  const std::string* height = FindAttribute(r->Attributes, "ht");
  // atof gives 0 for unparsable text, the same as for an absent height.
  return height ? std::atof(height->c_str()) : 0;
}

void TWorksheet::SetRowHeight(int row, double points) {
  // Only the row number is checked here; column 1 is always within the sheet.
  CheckCell(row, 1);
  auto& attributes = StoredRow(row).Attributes;
  if (points > 0) {
    SetAttribute(attributes, "ht", NumberText(points));
    SetAttribute(attributes, "customHeight", "1");
  } else {
    // A height of zero or less goes back to the default, but the row stays stored.
    RemoveAttribute(attributes, "ht");
    RemoveAttribute(attributes, "customHeight");
  }
  Changed();
}

double TWorksheet::ColumnWidth(int column) const {
  // Gives the width of the first span that holds the column.
  for (const TColumnSpan& span : columns_)
    if (column >= span.Min && column <= span.Max) {
      const std::string* width = FindAttribute(span.Attributes, "width");
      return width ? std::atof(width->c_str()) : 0;
    }
  return 0;
}

void TWorksheet::SetColumnWidth(int column, double width) {
  CheckCell(1, column);
  // Split the span that holds the column, so that only this column changes.
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    TColumnSpan span = columns_[i];
    if (column < span.Min || column > span.Max) continue;
    columns_.erase(columns_.begin() + std::ptrdiff_t(i));
    std::vector<TColumnSpan> parts;
    if (span.Min < column) parts.push_back({span.Min, column - 1, span.Attributes});
    parts.push_back({column, column, span.Attributes});
    if (column < span.Max) parts.push_back({column + 1, span.Max, span.Attributes});
    columns_.insert(columns_.begin() + std::ptrdiff_t(i), parts.begin(), parts.end());
    break;
  }
  auto it = std::find_if(columns_.begin(), columns_.end(), [&](const TColumnSpan& s) { return s.Min == column; });
  // The column lies in no span, so a new one goes in before the first span that starts past it,
  // keeping spans ordered by Min.
  if (it == columns_.end()) {
    it = std::find_if(columns_.begin(), columns_.end(), [&](const TColumnSpan& s) { return s.Min > column; });
    it = columns_.insert(it, TColumnSpan{column, column, {}});
  }
  SetAttribute(it->Attributes, "width", NumberText(width));
  SetAttribute(it->Attributes, "customWidth", "1");
  Changed();
}

void TWorksheet::MergeCells(const TCellRange& range) {
  CheckCell(range.FirstRow, range.FirstColumn);
  CheckCell(range.LastRow, range.LastColumn);
  // Drops every merge that overlaps the new range in both rows and columns.
  std::erase_if(merges_, [&](const TCellRange& m) {
    return m.FirstRow <= range.LastRow && range.FirstRow <= m.LastRow && m.FirstColumn <= range.LastColumn &&
           range.FirstColumn <= m.LastColumn;
  });
  // Goes after the merges with the same or a lower last row, keeping the order stable.
  merges_.insert(MergesAfter(merges_, range.LastRow), range);
  Changed();
}

TCellRange TWorksheet::UsedRange() const {
  TCellRange used;
  for (const TStoredRow& data : rows_) {
    // A row stored only for its attributes, such as a height, does not count.
    if (data.Cells.empty()) continue;
    if (used.FirstRow == 0) used.FirstRow = data.Row;
    used.LastRow = data.Row;
    // As cells are sorted, each row's first and last cells give its column extent. Example: rows 3
    // {B..D} and 7 {A..C} give rows 3..7 and columns 1..4.
    const int first = data.Cells.front().Column, last = data.Cells.back().Column;
    used.FirstColumn = used.FirstColumn == 0 ? first : std::min(used.FirstColumn, first);
    used.LastColumn = std::max(used.LastColumn, last);
  }
  return used;
}

// --- rows and columns ---------------------------------------------------------------------

void TWorksheet::ApplyToGrid(const TGridChange& change) {
  const bool rows = change.Kind == TGridChange::InsertRows || change.Kind == TGridChange::DeleteRows;
  const bool insert = change.Kind == TGridChange::InsertRows || change.Kind == TGridChange::InsertColumns;
  // The last row or column the change covers; for At 5 and Count 3 it is 7.
  const int end = change.At + change.Count - 1;
  if (rows) {
    // Only the rows from the change on move; their order stays.
    const auto from = RowFrom(change.At);
    if (insert) {
      for (auto it = from; it != rows_.end(); ++it) it->Row += change.Count;
      // Rows pushed off the sheet go.
      rows_.erase(RowFrom(kMaxSheetRows + 1), rows_.end());
    } else {
      // Deleting rows 5..7 drops them, and then row 9 becomes 6.
      const auto kept = rows_.erase(from, RowFrom(end + 1));
      for (auto it = kept; it != rows_.end(); ++it) it->Row -= change.Count;
    }
  } else {
    for (TStoredRow& data : rows_) {
      // Columns keep their order when they move; a deleted column, or one pushed off the sheet, goes.
      std::erase_if(data.Cells, [&](TStoredCell& cell) {
        if (cell.Column < change.At) return false;
        if (insert) {
          cell.Column += change.Count;
          return cell.Column > kMaxSheetColumns;
        }
        if (cell.Column <= end) return true;
        cell.Column -= change.Count;
        return false;
      });
    }
    // Column spans shrink or move like ranges; a span deleted whole goes.
    std::vector<TColumnSpan> spans;
    for (TColumnSpan& span : columns_) {
      // A span is treated as a one-row range so that ShiftRange moves it by the same rules as any
      // range. It returns false when the span was deleted whole.
      TCellRange range{1, span.Min, 1, span.Max};
      if (!ShiftRange(range, change)) continue;
      span.Min = range.FirstColumn;
      // An insert may push Max past the last column; the span is cut there.
      span.Max = std::min(range.LastColumn, kMaxSheetColumns);
      spans.push_back(std::move(span));
    }
    columns_ = std::move(spans);
  }
  // Merges above changed rows stay as they are; the others move, and go when deleted whole or
  // left a single cell. Moving rows keeps the merges in the order of their last rows.
  const auto firstMoved = rows ? MergesFrom(merges_, change.At) : merges_.begin();
  merges_.erase(std::remove_if(firstMoved, merges_.end(),
                               [&](TCellRange& range) {
                                 // After a row change, the merges before firstMoved end above the
                                 // change and are never passed to ShiftRange.
                                 return !ShiftRange(range, change) ||
                                        (range.FirstRow == range.LastRow && range.FirstColumn == range.LastColumn);
                               }),
                merges_.end());
  // Ranges kept only in the sheet's XML move here too, so every range follows the same change.
  TSheetXml::ShiftRanges(*this, change);
}

void TWorksheet::InsertRows(int at, int count) {
  CheckCell(at, 1);
  // The position is checked even when nothing is inserted. The count is not limited, since rows
  // pushed off the sheet are dropped in ApplyToGrid.
  if (count <= 0) return;
  const TGridChange change{TGridChange::InsertRows, at, count};
  ApplyToGrid(change);
  // The grid moves first, then the change is logged for every formula of the workbook.
  book_->GridChanged(*this, change);
  Changed();
}

void TWorksheet::DeleteRows(int at, int count) {
  CheckCell(at, 1);
  if (count <= 0) return;
  // The count is cut to the rows that exist: at kMaxSheetRows - 1, a count of 10 becomes 2.
  const TGridChange change{TGridChange::DeleteRows, at, std::min(count, kMaxSheetRows - at + 1)};
  ApplyToGrid(change);
  book_->GridChanged(*this, change);
  Changed();
}

void TWorksheet::DeleteColumns(int at, int count) {
  CheckCell(1, at);
  if (count <= 0) return;
  // The count is cut the same way for columns.
  const TGridChange change{TGridChange::DeleteColumns, at, std::min(count, kMaxSheetColumns - at + 1)};
  ApplyToGrid(change);
  book_->GridChanged(*this, change);
  Changed();
}

void TWorksheet::CopyRows(int from, int count, int to) {
  CheckCell(from, 1);
  CheckCell(to, 1);
  // The block must fit both at its source and at its destination: from 10, to kMaxSheetRows - 2, a
  // count of 5 becomes 3.
  count = std::min({count, kMaxSheetRows - from + 1, kMaxSheetRows - to + 1});
  if (count <= 0 || from == to) return;
  const int offset = to - from;
  // Take the block first: it may overlap its destination.
  std::vector<TStoredRow> block(RowFrom(from), RowFrom(from + count));
  std::vector<TCellRange> blockMerges;
  // Takes only the merges lying wholly inside the block; because merges are ordered by last row,
  // the scan stops at the first one ending below it.
  for (auto m = MergesFrom(merges_, from); m != merges_.end() && m->LastRow < from + count; ++m)
    if (m->FirstRow >= from) blockMerges.push_back({m->FirstRow + offset, m->FirstColumn, m->LastRow + offset, m->LastColumn});
  for (TStoredRow& data : block) {
    data.Row += offset;
    for (TStoredCell& cell : data.Cells) {
      // The formula is brought up to date before it moves, so MoveFormula works on text that
      // matches the current grid. Its bound is then unknown until it is next worked out.
      book_->FollowChanges(*this, cell);
      if (!cell.Formula) continue;
      TStoredFormula& formula = *cell.Formula;
      formula.Text = MoveFormula(formula.Text, offset, 0);
      formula.RowBound = -1;
      // An array formula's range moves with it.
      if (auto range = ParseRangeName(formula.ArrayRef)) {
        range->FirstRow += offset;
        range->LastRow += offset;
        formula.ArrayRef = RangeName(*range);
      }
    }
  }
  // The destination rows are replaced by the block's, which go in where they were.
  const auto place = rows_.erase(RowFrom(to), RowFrom(to + count));
  rows_.insert(place, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
  // Merges that overlapped the destination rows are replaced by those of the block.
  merges_.erase(std::remove_if(MergesFrom(merges_, to), merges_.end(),
                               [&](const TCellRange& m) { return m.FirstRow < to + count; }),
                merges_.end());
  for (const TCellRange& m : blockMerges) merges_.insert(MergesAfter(merges_, m.LastRow), m);
  Changed();
}
