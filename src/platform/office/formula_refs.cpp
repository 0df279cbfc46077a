#include "platform/office/formula_refs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <optional>

#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"

namespace {

// One end of a reference; 0 where the reference does not give it (a whole row has no column).
struct TRefEnd {
  int Row = 0, Column = 0;
  bool AbsoluteRow = false, AbsoluteColumn = false;
};

struct TRef {
  TRefEnd First, Last;
  bool IsRange = false;
};

bool IsNameByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '.' || c == '\\' || c == '$' || u >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "$B$5", "B5", "$B", "B", "$5", "5" (parts allowed by `wantRow`/`wantColumn`) at the whole of `s`.
std::optional<TRefEnd> ParseEnd(std::string_view s, bool wantRow, bool wantColumn) {
  TRefEnd end;
  std::size_t i = 0;
  if (wantColumn) {
    if (i < s.size() && s[i] == '$') end.AbsoluteColumn = true, ++i;
    const std::size_t start = i;
    for (; i < s.size() && IsLetter(s[i]); ++i)
      end.Column = end.Column * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
    if (i == start || i - start > 3 || end.Column > kMaxSheetColumns) return std::nullopt;
  }
  if (wantRow) {
    if (i < s.size() && s[i] == '$') end.AbsoluteRow = true, ++i;
    const std::size_t start = i;
    long long row = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) row = std::min<long long>(row * 10 + (s[i] - '0'), kMaxSheetRows + 1LL);
    if (i == start || row < 1 || row > kMaxSheetRows) return std::nullopt;
    end.Row = int(row);
  }
  if (i != s.size()) return std::nullopt;
  return end;
}

void AppendEnd(std::string& out, const TRefEnd& end) {
  if (end.Column) {
    if (end.AbsoluteColumn) out += '$';
    char letters[4];
    int n = 0;
    for (int column = end.Column; column > 0 && n < 4; column = (column - 1) / 26)
      letters[n++] = char('A' + (column - 1) % 26);
    while (n > 0) out += letters[--n];
  }
  if (end.Row) {
    if (end.AbsoluteRow) out += '$';
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, end.Row);
    out.append(digits, result.ptr);
  }
}

// Moves [first, last] on one axis for an insert or delete; false when deleted whole. A single
// coordinate is a range of one.
bool ShiftSpan(int& first, int& last, bool insert, int at, int count) {
  if (insert) {
    if (first >= at) first += count;
    if (last >= at) last += count;
    return true;
  }
  const int end = at + count - 1;  // last deleted
  if (first >= at && last <= end) return false;
  if (first > end) first -= count;
  else if (first >= at) first = at;
  if (last > end) last -= count;
  else if (last >= at) last = at - 1;
  return true;
}

// Applies a grid change to a reference; false when it becomes #REF!.
bool ShiftRef(TRef& ref, const TGridChange& change) {
  const bool rows = change.Kind == TGridChange::InsertRows || change.Kind == TGridChange::DeleteRows;
  const bool insert = change.Kind == TGridChange::InsertRows || change.Kind == TGridChange::InsertColumns;
  int& first = rows ? ref.First.Row : ref.First.Column;
  int& last = rows ? ref.Last.Row : ref.Last.Column;
  if (first == 0) return true;  // a whole column is not moved by rows, nor a whole row by columns
  if (!ShiftSpan(first, last, insert, change.At, change.Count)) return false;
  return last <= (rows ? kMaxSheetRows : kMaxSheetColumns);
}

// 0 stands for "not given", so a part moved off the sheet is caught before it is stored.
bool MoveEnd(TRefEnd& end, int rows, int columns) {
  const long long row = end.Row && !end.AbsoluteRow ? (long long)end.Row + rows : end.Row;
  const long long column = end.Column && !end.AbsoluteColumn ? (long long)end.Column + columns : end.Column;
  if (end.Row && (row < 1 || row > kMaxSheetRows)) return false;
  if (end.Column && (column < 1 || column > kMaxSheetColumns)) return false;
  end.Row = int(row);
  end.Column = int(column);
  return true;
}

// Sheet names compare as a spreadsheet program compares them, ignoring case (Cyrillic too).
bool SameSheet(std::string_view a, std::string_view b) { return SameText(a, b); }

// Walks a formula and hands every reference to `change`, which rewrites it (returns false for
// #REF!); `sheet` is the reference's sheet name (unquoted, UTF-8), empty when it has none.
using TRefChange = std::function<bool(TRef& ref, std::string_view sheet)>;

std::string RewriteFormula(std::string_view f, const TRefChange& change) {
  std::string out;
  out.reserve(f.size() + 8);
  std::size_t i = 0;
  std::string sheet;       // the sheet name just read ("Лист2" of "Лист2!B7")
  bool sheetRead = false;  // a sheet name stands right before the current position
  auto emitRef = [&](TRef ref, std::size_t) {
    if (!change(ref, sheetRead ? std::string_view(sheet) : std::string_view())) {
      out += "#REF!";
    } else {
      AppendEnd(out, ref.First);
      if (ref.IsRange) {
        out += ':';
        AppendEnd(out, ref.Last);
      }
    }
  };
  while (i < f.size()) {
    const char c = f[i];
    if (c == '"') {  // string literal, "" inside
      std::size_t j = i + 1;
      while (j < f.size() && !(f[j] == '"' && (j + 1 >= f.size() || f[j + 1] != '"'))) j += f[j] == '"' ? 2 : 1;
      out.append(f.substr(i, j + 1 - i));
      i = j + 1;
      sheetRead = false;
      continue;
    }
    if (c == '[') {  // external book or structured reference: left as it is
      const std::size_t j = f.find(']', i);
      const std::size_t end = j == std::string_view::npos ? f.size() : j + 1;
      out.append(f.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '\'') {  // quoted sheet name, '' inside
      std::size_t j = i + 1;
      std::string name;
      while (j < f.size()) {
        if (f[j] == '\'') {
          if (j + 1 < f.size() && f[j + 1] == '\'') {
            name += '\'';
            j += 2;
            continue;
          }
          break;
        }
        name += f[j++];
      }
      out.append(f.substr(i, std::min(j + 1, f.size()) - i));
      i = j + 1;
      if (i < f.size() && f[i] == '!') {
        out += '!';
        ++i;
        sheet = name;
        sheetRead = true;
      }
      continue;
    }
    if (IsNameByte(c)) {
      std::size_t j = i;
      while (j < f.size() && IsNameByte(f[j])) ++j;
      const std::string_view token = f.substr(i, j - i);
      if (j < f.size() && f[j] == '!') {  // unquoted sheet name
        out.append(token);
        out += '!';
        sheet = std::string(token);
        sheetRead = true;
        i = j + 1;
        continue;
      }
      if (j < f.size() && f[j] == '(') {  // a function
        out.append(token);
        i = j;
        sheetRead = false;
        continue;
      }
      // A cell, or the first end of a range of cells, rows or columns.
      TRef ref;
      std::size_t end = j;
      bool found = false;
      if (auto cell = ParseEnd(token, true, true)) {
        ref.First = ref.Last = *cell;
        found = true;
        if (end < f.size() && f[end] == ':') {
          std::size_t k = end + 1;
          while (k < f.size() && IsNameByte(f[k])) ++k;
          if (auto last = ParseEnd(f.substr(end + 1, k - end - 1), true, true)) {
            ref.Last = *last;
            ref.IsRange = true;
            end = k;
          }
        }
      } else if (end < f.size() && f[end] == ':') {
        std::size_t k = end + 1;
        while (k < f.size() && IsNameByte(f[k])) ++k;
        const std::string_view second = f.substr(end + 1, k - end - 1);
        for (const auto& [wantRow, wantColumn] : {std::pair{true, false}, std::pair{false, true}}) {
          auto a = ParseEnd(token, wantRow, wantColumn);
          auto b = ParseEnd(second, wantRow, wantColumn);
          if (a && b) {
            ref.First = *a;
            ref.Last = *b;
            ref.IsRange = true;
            found = true;
            end = k;
            break;
          }
        }
      }
      if (found) {
        if (ref.IsRange) {
          if (ref.First.Row > ref.Last.Row) std::swap(ref.First.Row, ref.Last.Row);
          if (ref.First.Column > ref.Last.Column) std::swap(ref.First.Column, ref.Last.Column);
        }
        emitRef(ref, i);
        i = end;
      } else {
        out.append(token);
        i = j;
      }
      sheetRead = false;
      continue;
    }
    out += c;
    ++i;
    sheetRead = false;
  }
  return out;
}

}  // namespace

std::string ShiftFormula(std::string_view formula, const TGridChange& change, bool onChangedSheet,
                         std::string_view changedSheet) {
  const TSheetChange one{change, onChangedSheet, changedSheet};
  return ShiftFormula(formula, std::span(&one, 1));
}

std::string ShiftFormula(std::string_view formula, std::span<const TSheetChange> changes) {
  return RewriteFormula(formula, [&](TRef& ref, std::string_view sheet) {
    // Changes come mostly from one sheet: its name is compared once per reference.
    std::string_view compared;
    bool same = false;
    for (const TSheetChange& c : changes) {
      bool affected = c.OnChangedSheet;
      if (!sheet.empty()) {
        if (c.ChangedSheet.data() != compared.data() || c.ChangedSheet.size() != compared.size()) {
          compared = c.ChangedSheet;
          same = SameSheet(sheet, compared);
        }
        affected = same;
      }
      // A reference made #REF! stays so.
      if (affected && !ShiftRef(ref, c.Change)) return false;
    }
    return true;
  });
}

std::string MoveFormula(std::string_view formula, int rows, int columns) {
  return RewriteFormula(formula, [&](TRef& ref, std::string_view) {
    const bool first = MoveEnd(ref.First, rows, columns);
    const bool last = MoveEnd(ref.Last, rows, columns);
    return first && last;
  });
}

bool ShiftRange(TCellRange& range, const TGridChange& change) {
  TRef ref;
  ref.First = {range.FirstRow, range.FirstColumn, false, false};
  ref.Last = {range.LastRow, range.LastColumn, false, false};
  if (!ShiftRef(ref, change)) return false;
  range = {ref.First.Row, ref.First.Column, ref.Last.Row, ref.Last.Column};
  return true;
}

std::string ShiftRangeList(std::string_view ranges, const TGridChange& change) {
  std::string out;
  while (!ranges.empty()) {
    const std::size_t space = ranges.find(' ');
    const std::string_view item = ranges.substr(0, space);
    ranges = space == std::string_view::npos ? "" : ranges.substr(space + 1);
    if (auto range = ParseRangeName(item)) {
      if (!ShiftRange(*range, change)) continue;
      if (!out.empty()) out += ' ';
      out += RangeName(*range);
    } else if (!item.empty()) {
      if (!out.empty()) out += ' ';
      out.append(item);
    }
  }
  return out;
}
