// One worksheet of a workbook: typed cell values, formulas, cell formats, merged cells, row
// heights, column widths, and the row and column operations of a spreadsheet program.
//
// Rows and columns are counted from 1, as a spreadsheet program counts them (column A is 1).
// Texts are UTF-8, as in the file.
// Operations on rows and columns move what a spreadsheet program moves with them: cells and
// their formats, merged cells, row heights (column widths), the ranges of conditional formats,
// validations and links, and every formula of the workbook that refers to the moved cells (see
// formula_refs.h for the rules). Whatever changes, the formulas' stored results are dropped and
// the workbook asks the spreadsheet program to recalculate on opening.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/office/cell_reference.h"
#include "platform/office/formula_refs.h"
#include "platform/text/date_time.h"

enum class TCellKind { Empty, Number, Text, Boolean, Error };

struct TCellValue {
  TCellKind Kind = TCellKind::Empty;  // of the value, or of a formula's stored result
  double Number = 0;                  // Number (a date: days since 1899-12-30, as TDateTime)
  bool Boolean = false;
  std::string Text;     // Text, or an error such as "#DIV/0!"
  std::string Formula;  // without '='; empty when the cell holds no formula
  int Style = 0;        // index of the cell's format in the workbook
  bool IsDate = false;  // Number shown as a date or time by its format
};

struct TWorkbookImpl;
struct TSheetXml;

class TWorksheet {
 public:
  ~TWorksheet();

  std::string Name() const;

  TCellValue Cell(int row, int column) const;
  // The value as text, as reading a cell's value as a string gives it: the text, a number in
  // its shortest form ("42", "2.5"), "TRUE"/"FALSE", the error; empty for an empty cell.
  std::string CellText(int row, int column) const;

  // Setting a value replaces the cell's value and formula and keeps its format.
  void SetNumber(int row, int column, double value);
  void SetText(int row, int column, std::string_view text);
  void SetBoolean(int row, int column, bool value);
  // A date: the number of the TDateTime; the cell keeps its format when it shows dates,
  // otherwise it gets a copy of that format with the short date format.
  void SetDate(int row, int column, TDateTime value);
  // A formula, with or without the leading '='.
  void SetFormula(int row, int column, std::string_view formula);
  void ClearCell(int row, int column);  // value and formula gone, format kept
  void SetStyle(int row, int column, int style);

  double RowHeight(int row) const;  // points; 0 when the row has the default height
  void SetRowHeight(int row, double points);
  double ColumnWidth(int column) const;  // characters; 0 when the column has the default width
  void SetColumnWidth(int column, double width);

  // In the order of their last rows.
  const std::vector<TCellRange>& MergedCells() const { return merges_; }
  void MergeCells(const TCellRange& range);
  // The rectangle from the first to the last row and column that hold a cell (a value, a
  // formula or a format); all zero when the sheet is empty.
  TCellRange UsedRange() const;

  // `count` empty rows before row `at`; the rows from `at` on move down.
  void InsertRows(int at, int count);
  // Rows at .. at + count - 1 go; the rows below move up.
  void DeleteRows(int at, int count);
  // Rows from .. from + count - 1 copied over rows to .. to + count - 1, as a copy and paste of
  // whole rows does: values, formats, heights and merged cells inside the block; relative
  // references of the copied formulas move by to - from.
  void CopyRows(int from, int count, int to);
  // Columns at .. at + count - 1 go; the columns to the right move left.
  void DeleteColumns(int at, int count);

 private:
  friend class Workbook;
  friend struct TWorkbookImpl;
  friend struct TSheetXml;

  // A cell's formula, kept apart from the cell: most cells have none. Row and column changes
  // reach formulas lazily (see TWorkbookImpl::FollowChanges), through a const cell too: read a
  // formula through Cell(), which brings it up to date.
  struct TStoredFormula {
    std::string Text;             // UTF-8, without '='; never empty
    std::string ArrayRef;         // range of an array formula, empty for a plain one
    std::size_t ChangesSeen = 0;  // entries of the workbook's change log applied to Text
    int RowBound = -1;            // no reference of Text reaches past this row; -1 unknown
  };
  // Owns a formula and copies it with its cell; null for none.
  class TFormulaPtr {
   public:
    TFormulaPtr() = default;
    TFormulaPtr(const TFormulaPtr& other)
        : formula_(other.formula_ ? std::make_unique<TStoredFormula>(*other.formula_) : nullptr) {}
    TFormulaPtr(TFormulaPtr&&) noexcept = default;
    TFormulaPtr& operator=(const TFormulaPtr& other) { return *this = TFormulaPtr(other); }
    TFormulaPtr& operator=(TFormulaPtr&&) noexcept = default;
    explicit operator bool() const { return formula_ != nullptr; }
    TStoredFormula* operator->() const { return formula_.get(); }
    TStoredFormula& operator*() const { return *formula_; }
    // A formula of this text, none for an empty one.
    void Set(std::string text) {
      if (text.empty()) {
        formula_.reset();
        return;
      }
      formula_ = std::make_unique<TStoredFormula>();
      formula_->Text = std::move(text);
    }

   private:
    std::unique_ptr<TStoredFormula> formula_;
  };
  struct TStoredCell {
    int Column = 0;
    TCellKind Kind = TCellKind::Empty;
    bool Inline = false;       // written as an inline string, as it was read
    int Style = 0;
    int SharedIndex = -1;      // where the text was in the shared strings, while unchanged
    double Number = 0;         // Number, or Boolean as 0/1
    std::string Text;          // UTF-8 text or error
    TFormulaPtr Formula;
  };
  // A row and its cells, in the order of their columns. The rows of a sheet are a vector in the
  // order of their numbers: a report inserts and copies rows thousands of times, nearly always
  // near the end of what is filled, and a vector moves only the few rows below.
  struct TStoredRow {
    int Row = 0;
    std::vector<TStoredCell> Cells;
    std::vector<std::pair<std::string, std::string>> Attributes;  // of the row element, without r and spans
  };
  struct TColumnSpan {
    int Min = 0, Max = 0;
    std::vector<std::pair<std::string, std::string>> Attributes;  // without min and max
  };

  TWorksheet(TWorkbookImpl* book, std::string name, std::string part);
  TStoredCell& Stored(int row, int column);  // created when absent
  const TStoredCell* Find(int row, int column) const;
  TStoredRow* FindRow(int row);
  const TStoredRow* FindRow(int row) const;
  TStoredRow& StoredRow(int row);  // created when absent
  // The first stored row whose number is `row` or more.
  std::vector<TStoredRow>::iterator RowFrom(int row);
  void Changed();
  void SetValue(int row, int column, TStoredCell value);
  // Moves this sheet's own cells, heights, merges and ranges; formulas are the workbook's job.
  void ApplyToGrid(const TGridChange& change);

  TWorkbookImpl* book_;
  std::string name_;  // UTF-8
  std::string part_;  // its package part
  std::unique_ptr<TSheetXml> xml_;
  std::vector<TStoredRow> rows_;
  // In the order of their last rows (stable), so that a row change passes over the merges above it.
  std::vector<TCellRange> merges_;
  std::vector<TColumnSpan> columns_;
  bool modified_ = false;
};
