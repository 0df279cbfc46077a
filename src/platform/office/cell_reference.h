// Cell addresses of a worksheet as a spreadsheet program writes them: "B5", "$B$5", ranges
// "A4:C4", rows and columns counted from 1 (column A is 1).
#pragma once

#include <optional>
#include <string>
#include <string_view>

constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;  // XFD

// A rectangle of cells, first and last inclusive.
struct TCellRange {
  int FirstRow = 0, FirstColumn = 0, LastRow = 0, LastColumn = 0;
  bool Contains(int row, int column) const {
    return row >= FirstRow && row <= LastRow && column >= FirstColumn && column <= LastColumn;
  }
  bool operator==(const TCellRange&) const = default;
};

// "A" for 1, "Z" for 26, "AA" for 27; empty outside 1..kMaxSheetColumns.
std::string ColumnLetters(int column);
// "B5" for (5, 2).
std::string CellName(int row, int column);
// "A4:C4", or "B5" for a one-cell range.
std::string RangeName(const TCellRange& range);
// "B5" or "$B$5" (dollars ignored) -> row and column; nothing when it is not a cell address.
std::optional<std::pair<int, int>> ParseCellName(std::string_view name);
// "A4:C4" or "B5"; nothing when malformed.
std::optional<TCellRange> ParseRangeName(std::string_view name);
