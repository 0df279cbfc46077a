// Rewriting the cell references of formulas (and of ranges such as merged cells) the way a
// spreadsheet program does when rows or columns are inserted or deleted, or a formula is copied.
//
// Formulas are the text stored in the file: UTF-8, without the leading '='. References are
// found outside string literals: cells (B5, $B$5), ranges (B5:B9), whole rows (5:9) and
// columns (B:D), each optionally after a sheet name (Лист2!B7, 'Отчёт за год'!A1).
//  - Insert: every row (column) at or after the insertion point moves by the count, so a range
//    that spans the point grows (SUM(B5:B9) with 2 rows inserted at 7 becomes SUM(B5:B11)).
//  - Delete: references after the deleted rows move back; a cell in them, or a range wholly in
//    them, becomes #REF!; a range partly in them shrinks.
//  - Copy: relative parts move with the formula, absolute ($) parts stay; a reference moved off
//    the sheet becomes #REF!.
// Structural changes move absolute and relative references alike.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/office/cell_reference.h"

struct TGridChange {
  enum TKind { InsertRows, DeleteRows, InsertColumns, DeleteColumns };
  TKind Kind = InsertRows;
  int At = 1;     // first row or column inserted or deleted
  int Count = 1;  // how many
};

// References into the changed sheet are rewritten: those with its name (`changedSheet`, UTF-8,
// compared ignoring ASCII case), and those without a sheet name when the formula itself is on
// that sheet (`onChangedSheet`).
std::string ShiftFormula(std::string_view formula, const TGridChange& change, bool onChangedSheet,
                         std::string_view changedSheet);

// One grid change as a formula sees it: whether the formula is on the changed sheet, and that
// sheet's name.
struct TSheetChange {
  TGridChange Change;
  bool OnChangedSheet = false;
  std::string_view ChangedSheet;
};

// ShiftFormula of each change in turn, in one pass over the formula: a formula that missed many
// changes (a total below a table that grew row by row) is read and written once.
std::string ShiftFormula(std::string_view formula, std::span<const TSheetChange> changes);

// The formula as copying it `rows` down and `columns` right makes it.
std::string MoveFormula(std::string_view formula, int rows, int columns);

// The range after the change; false when it was deleted whole.
bool ShiftRange(TCellRange& range, const TGridChange& change);

// A space-separated list of ranges (conditional formats, validations) after the change; the
// ranges deleted whole are left out (empty when none is left).
std::string ShiftRangeList(std::string_view ranges, const TGridChange& change);
