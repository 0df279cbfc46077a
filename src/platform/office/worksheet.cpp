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

void CheckCell(int row, int column) {
  if (row < 1 || row > kMaxSheetRows || column < 1 || column > kMaxSheetColumns)
    throw OfficeError(TOfficeFault::NoSuchItem, "",
                      "Ячейки (" + std::to_string(row) + ", " + std::to_string(column) + ") нет на листе");
}

const std::string* FindAttribute(const std::vector<std::pair<std::string, std::string>>& attributes,
                                 std::string_view name) {
  for (const auto& [key, value] : attributes)
    if (key == name) return &value;
  return nullptr;
}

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

std::string NumberText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

TWorksheet::TWorksheet(TWorkbookImpl* book, std::string name, std::string part)
    : book_(book), name_(std::move(name)), part_(std::move(part)), xml_(std::make_unique<TSheetXml>()) {}

TWorksheet::~TWorksheet() = default;

std::string TWorksheet::Name() const { return Utf8ToCp1251(name_); }

const TWorksheet::TStoredCell* TWorksheet::Find(int row, int column) const {
  const auto r = rows_.find(row);
  if (r == rows_.end()) return nullptr;
  const auto c = r->second.Cells.find(column);
  return c == r->second.Cells.end() ? nullptr : &c->second;
}

TWorksheet::TStoredCell& TWorksheet::Stored(int row, int column) {
  CheckCell(row, column);
  return rows_[row].Cells[column];
}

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
  if (cell->Kind == TCellKind::Text || cell->Kind == TCellKind::Error) value.Text = Utf8ToCp1251(cell->Text);
  book_->FollowChanges(*this, *cell);
  value.Formula = Utf8ToCp1251(cell->Formula);
  value.Style = cell->Style;
  value.IsDate = cell->Kind == TCellKind::Number && book_->styles.IsDate(cell->Style);
  if (value.IsDate && book_->date1904) value.Number += k1904Offset;
  return value;
}

std::string TWorksheet::CellText(int row, int column) const {
  const TCellValue value = Cell(row, column);
  switch (value.Kind) {
    case TCellKind::Number: return NumberText(value.Number);
    case TCellKind::Boolean: return value.Boolean ? "TRUE" : "FALSE";
    case TCellKind::Text:
    case TCellKind::Error: return value.Text;
    case TCellKind::Empty: break;
  }
  return {};
}

void TWorksheet::SetValue(int row, int column, TStoredCell value) {
  TStoredCell& cell = Stored(row, column);
  value.Style = cell.Style;
  cell = std::move(value);
  Changed();
}

void TWorksheet::SetNumber(int row, int column, double value) {
  TStoredCell cell;
  cell.Kind = std::isfinite(value) ? TCellKind::Number : TCellKind::Error;
  cell.Number = std::isfinite(value) ? value : 0;
  if (!std::isfinite(value)) cell.Text = "#NUM!";
  SetValue(row, column, std::move(cell));
}

void TWorksheet::SetText(int row, int column, std::string_view text) {
  TStoredCell cell;
  cell.Kind = TCellKind::Text;
  cell.Text = Cp1251ToUtf8(text);
  SetValue(row, column, std::move(cell));
}

void TWorksheet::SetBoolean(int row, int column, bool value) {
  TStoredCell cell;
  cell.Kind = TCellKind::Boolean;
  cell.Number = value ? 1 : 0;
  SetValue(row, column, std::move(cell));
}

void TWorksheet::SetDate(int row, int column, TDateTime value) {
  SetNumber(row, column, book_->date1904 ? value - k1904Offset : value);
  TStoredCell& cell = Stored(row, column);
  cell.Style = book_->styles.DateFormatLike(cell.Style);
}

void TWorksheet::SetFormula(int row, int column, std::string_view formula) {
  if (formula.starts_with('=')) formula.remove_prefix(1);
  TStoredCell cell;
  cell.Formula = Cp1251ToUtf8(formula);
  book_->StartFollowing(cell);
  SetValue(row, column, std::move(cell));
}

void TWorksheet::ClearCell(int row, int column) { SetValue(row, column, TStoredCell()); }

void TWorksheet::SetStyle(int row, int column, int style) {
  Stored(row, column).Style = std::max(0, style);
  Changed();
}

double TWorksheet::RowHeight(int row) const {
  const auto r = rows_.find(row);
  if (r == rows_.end()) return 0;
  const std::string* height = FindAttribute(r->second.Attributes, "ht");
  return height ? std::atof(height->c_str()) : 0;
}

void TWorksheet::SetRowHeight(int row, double points) {
  CheckCell(row, 1);
  auto& attributes = rows_[row].Attributes;
  if (points > 0) {
    SetAttribute(attributes, "ht", NumberText(points));
    SetAttribute(attributes, "customHeight", "1");
  } else {
    RemoveAttribute(attributes, "ht");
    RemoveAttribute(attributes, "customHeight");
  }
  Changed();
}

double TWorksheet::ColumnWidth(int column) const {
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
  std::erase_if(merges_, [&](const TCellRange& m) {
    return m.FirstRow <= range.LastRow && range.FirstRow <= m.LastRow && m.FirstColumn <= range.LastColumn &&
           range.FirstColumn <= m.LastColumn;
  });
  merges_.push_back(range);
  Changed();
}

TCellRange TWorksheet::UsedRange() const {
  TCellRange used;
  for (const auto& [row, data] : rows_) {
    if (data.Cells.empty()) continue;
    if (used.FirstRow == 0) used.FirstRow = row;
    used.LastRow = row;
    const int first = data.Cells.begin()->first, last = data.Cells.rbegin()->first;
    used.FirstColumn = used.FirstColumn == 0 ? first : std::min(used.FirstColumn, first);
    used.LastColumn = std::max(used.LastColumn, last);
  }
  return used;
}

// --- rows and columns ---------------------------------------------------------------------

void TWorksheet::ApplyToGrid(const TGridChange& change) {
  const bool rows = change.Kind == TGridChange::InsertRows || change.Kind == TGridChange::DeleteRows;
  const bool insert = change.Kind == TGridChange::InsertRows || change.Kind == TGridChange::InsertColumns;
  const int end = change.At + change.Count - 1;
  // Where a row or column goes; 0 when it is deleted or pushed off the sheet.
  auto moved = [&](int index, int limit) {
    if (index < change.At) return index;
    if (insert) return index + change.Count <= limit ? index + change.Count : 0;
    return index > end ? index - change.Count : 0;
  };
  if (rows) {
    // Only the rows from the change on move; taken out in order, they go back in order after
    // every row that stays, so each goes in at the end.
    std::vector<std::map<int, TStoredRow>::node_type> tail;
    for (auto it = rows_.lower_bound(change.At); it != rows_.end();) tail.push_back(rows_.extract(it++));
    for (auto& node : tail)
      if (const int to = moved(node.key(), kMaxSheetRows)) {
        node.key() = to;
        rows_.insert(rows_.end(), std::move(node));
      }
  } else {
    for (auto& [row, data] : rows_) {
      std::map<int, TStoredCell> result;
      for (auto& [column, cell] : data.Cells)
        if (const int to = moved(column, kMaxSheetColumns)) result[to] = std::move(cell);
      data.Cells = std::move(result);
    }
    // Column spans shrink or move like ranges; a span deleted whole goes.
    std::vector<TColumnSpan> spans;
    for (TColumnSpan& span : columns_) {
      TCellRange range{1, span.Min, 1, span.Max};
      if (!ShiftRange(range, change)) continue;
      span.Min = range.FirstColumn;
      span.Max = std::min(range.LastColumn, kMaxSheetColumns);
      spans.push_back(std::move(span));
    }
    columns_ = std::move(spans);
  }
  // Merges above changed rows stay as they are; the others move, and go when deleted whole or
  // left a single cell.
  std::erase_if(merges_, [&](TCellRange& range) {
    if (rows && range.LastRow < change.At) return false;
    return !ShiftRange(range, change) || (range.FirstRow == range.LastRow && range.FirstColumn == range.LastColumn);
  });
  TSheetXml::ShiftRanges(*this, change);
}

void TWorksheet::InsertRows(int at, int count) {
  CheckCell(at, 1);
  if (count <= 0) return;
  const TGridChange change{TGridChange::InsertRows, at, count};
  ApplyToGrid(change);
  book_->GridChanged(*this, change);
  Changed();
}

void TWorksheet::DeleteRows(int at, int count) {
  CheckCell(at, 1);
  if (count <= 0) return;
  const TGridChange change{TGridChange::DeleteRows, at, std::min(count, kMaxSheetRows - at + 1)};
  ApplyToGrid(change);
  book_->GridChanged(*this, change);
  Changed();
}

void TWorksheet::DeleteColumns(int at, int count) {
  CheckCell(1, at);
  if (count <= 0) return;
  const TGridChange change{TGridChange::DeleteColumns, at, std::min(count, kMaxSheetColumns - at + 1)};
  ApplyToGrid(change);
  book_->GridChanged(*this, change);
  Changed();
}

void TWorksheet::CopyRows(int from, int count, int to) {
  CheckCell(from, 1);
  CheckCell(to, 1);
  count = std::min({count, kMaxSheetRows - from + 1, kMaxSheetRows - to + 1});
  if (count <= 0 || from == to) return;
  const int offset = to - from;
  // Take the block first: it may overlap its destination.
  std::map<int, TStoredRow> block;
  for (int row = from; row < from + count; ++row)
    if (auto found = rows_.find(row); found != rows_.end()) block[row] = found->second;
  std::vector<TCellRange> blockMerges;
  for (const TCellRange& m : merges_)
    if (m.FirstRow >= from && m.LastRow < from + count)
      blockMerges.push_back({m.FirstRow + offset, m.FirstColumn, m.LastRow + offset, m.LastColumn});
  for (int row = to; row < to + count; ++row) rows_.erase(row);
  for (auto& [row, data] : block) {
    for (auto& [column, cell] : data.Cells) {
      book_->FollowChanges(*this, cell);
      if (cell.Formula.empty()) continue;
      cell.Formula = MoveFormula(cell.Formula, offset, 0);
      cell.RowBound = -1;
      // An array formula's range moves with it.
      if (auto range = ParseRangeName(cell.ArrayRef)) {
        range->FirstRow += offset;
        range->LastRow += offset;
        cell.ArrayRef = RangeName(*range);
      }
    }
    rows_[row + offset] = std::move(data);
  }
  // Merges that overlapped the destination rows are replaced by those of the block.
  std::erase_if(merges_, [&](const TCellRange& m) { return m.FirstRow < to + count && m.LastRow >= to; });
  merges_.insert(merges_.end(), blockMerges.begin(), blockMerges.end());
  Changed();
}
