/*
 * Converts between row and column numbers counted from 1 and the letter-and-digit addresses of a
 * worksheet. Column letters are a base-26 count with no zero digit. Parsing reads an optional '$',
 * up to three letters, another optional '$' and the digits, and bounds both parts by the sheet
 * limits. A range is one or two such addresses, and its corners are put in order.
 */
#include "platform/office/cell_reference.h"

#include <algorithm>
#include <cctype>

std::string ColumnLetters(int column) {
  if (column < 1 || column > kMaxSheetColumns) return {};
  std::string letters;
  // Subtracting 1 first makes 26 map to 'Z', not "A@". For 28: (27 % 26) gives 'B' and column
  // becomes 1, then 'A', so the result is "AB".
  for (; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), char('A' + (column - 1) % 26));
  return letters;
}

std::string CellName(int row, int column) { return ColumnLetters(column) + std::to_string(row); }

std::string RangeName(const TCellRange& range) {
  const std::string first = CellName(range.FirstRow, range.FirstColumn);
  if (range.FirstRow == range.LastRow && range.FirstColumn == range.LastColumn) return first;
  return first + ":" + CellName(range.LastRow, range.LastColumn);
}

std::optional<std::pair<int, int>> ParseCellName(std::string_view name) {
  std::size_t i = 0;
  if (i < name.size() && name[i] == '$') ++i;
  int column = 0, letters = 0;
  for (; i < name.size() && std::isalpha(static_cast<unsigned char>(name[i])); ++i, ++letters)
    column = column * 26 + (std::toupper(static_cast<unsigned char>(name[i])) - 'A' + 1);
  if (letters == 0 || letters > 3 || column > kMaxSheetColumns) return std::nullopt;
  if (i < name.size() && name[i] == '$') ++i;
  long long row = 0;
  int digits = 0;
  for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i, ++digits)
    row = std::min<long long>(row * 10 + (name[i] - '0'), kMaxSheetRows + 1LL);
  // Trailing text ("B5x"), a missing row ("B") and row 0 all give nothing.
  if (digits == 0 || i != name.size() || row < 1 || row > kMaxSheetRows) return std::nullopt;
  return std::make_pair(int(row), column);
}

std::optional<TCellRange> ParseRangeName(std::string_view name) {
  const std::size_t colon = name.find(':');
  const auto first = ParseCellName(name.substr(0, colon));
  // Without a colon, substr(0, npos) is the whole name and the range is that one cell.
  const auto last = colon == std::string_view::npos ? first : ParseCellName(name.substr(colon + 1));
  if (!first || !last) return std::nullopt;
  // Ordering the corners makes "C4:A1" the same range as "A1:C4".
  return TCellRange{std::min(first->first, last->first), std::min(first->second, last->second),
                    std::max(first->first, last->first), std::max(first->second, last->second)};
}
