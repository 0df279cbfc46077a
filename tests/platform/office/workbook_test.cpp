// Workbooks: typed values, and rows and columns inserted, copied and deleted as a spreadsheet
// program does it, checked in the model, by openpyxl and by LibreOffice Calc.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "platform/office/office_error.h"
#include "platform/office/workbook.h"
#include "platform/office/office_test_util.h"
#include "platform/text/date_time.h"
#include "platform/text/encoding.h"

namespace fs = std::filesystem;

namespace {

// Rows and columns count from 1. TCellRange lists first row, first column, last row, last column.
// A cell outside the used range, such as (9, 9), reads as empty text. A row with no height of its
// own reports 0.
TEST(Workbook, ReadsTypedValuesAndLayout) {
  Workbook book(OfficeFixture("values.xlsx"));
  ASSERT_EQ(book.SheetCount(), 2);
  EXPECT_EQ(book.Sheet(2).Name(), "Второй");
  const TWorksheet& sheet = book.Sheet(1);
  EXPECT_EQ(sheet.Name(), "Лист1");
  EXPECT_EQ(sheet.Cell(1, 1).Kind, TCellKind::Text);
  EXPECT_EQ(sheet.Cell(1, 1).Text, "Ведомость");
  EXPECT_EQ(sheet.Cell(1, 2).Kind, TCellKind::Number);
  EXPECT_EQ(sheet.Cell(1, 2).Number, 42);
  EXPECT_EQ(sheet.CellText(1, 3), "2.5");
  EXPECT_EQ(sheet.Cell(1, 4).Kind, TCellKind::Boolean);
  EXPECT_TRUE(sheet.Cell(1, 4).Boolean);
  EXPECT_TRUE(sheet.Cell(2, 1).IsDate);
  // A date cell stores the serial number that EncodeDate gives, and IsDate marks it.
  EXPECT_EQ(sheet.Cell(2, 1).Number, EncodeDate(2024, 3, 15));
  EXPECT_FALSE(sheet.Cell(1, 2).IsDate);
  EXPECT_EQ(sheet.Cell(2, 2).Formula, "B1*2");
  EXPECT_EQ(sheet.Cell(2, 3).Text, "Ёлкина");
  EXPECT_NE(sheet.Cell(2, 3).Style, 0);
  EXPECT_EQ(sheet.Cell(3, 1).Kind, TCellKind::Empty);
  EXPECT_EQ(sheet.CellText(9, 9), "");
  EXPECT_EQ(sheet.MergedCells(), (std::vector<TCellRange>{{4, 1, 4, 3}}));
  EXPECT_EQ(sheet.RowHeight(4), 30);
  EXPECT_EQ(sheet.RowHeight(3), 0);
  EXPECT_EQ(sheet.ColumnWidth(2), 20);
  EXPECT_EQ(sheet.UsedRange(), (TCellRange{1, 1, 4, 4}));
}

// Every test opens report.xlsx afresh and works on its first sheet in memory; nothing is written
// back unless a test calls SaveAs.
class WorkbookRows : public testing::Test {
 protected:
  void SetUp() override { book_ = std::make_unique<Workbook>(OfficeFixture("report.xlsx")); }
  TWorksheet& Sheet() { return book_->Sheet(1); }
  std::unique_ptr<Workbook> book_;
};

TEST_F(WorkbookRows, InsertMovesCellsMergesHeightsAndGrowsTheFooterSum) {
  // The leading "=" is dropped from the stored formula, as the expected value "B10+B11" shows.
  Sheet().SetFormula(1, 5, "=B8+B9");
  // Two rows go in before row 7, so the footer moves from row 10 to 12. Its SUM(B5:B9) grows to
  // B5:B11 because the insert falls inside the range. A reference to another sheet stays as it
  // was.
  Sheet().InsertRows(7, 2);
  TWorksheet& s = Sheet();
  EXPECT_EQ(s.Cell(12, 2).Formula, "SUM(B5:B11)");
  EXPECT_EQ(s.Cell(12, 3).Formula, "$B$5+B11");
  EXPECT_EQ(s.Cell(12, 4).Formula, "Лист2!B7");
  EXPECT_EQ(s.Cell(1, 5).Formula, "B10+B11");
  EXPECT_EQ(s.Cell(9, 2).Number, 70);
  EXPECT_EQ(s.Cell(9, 3).Formula, "B9*2");
  EXPECT_EQ(s.Cell(6, 3).Formula, "B6*2");
  EXPECT_EQ(s.Cell(7, 2).Kind, TCellKind::Empty);
  EXPECT_EQ(s.RowHeight(7), 0);
  // Row 7's height of 22 moves down with its row to 9, and the signature row's height of 40 and
  // its merge move from 12 to 14.
  EXPECT_EQ(s.RowHeight(9), 22);
  EXPECT_EQ(s.RowHeight(14), 40);
  EXPECT_EQ(s.MergedCells(), (std::vector<TCellRange>{{14, 2, 14, 4}}));
  EXPECT_EQ(s.Cell(14, 2).Text, "подпись");
}

TEST_F(WorkbookRows, DeleteMovesUpAndBreaksReferencesIntoDeletedRows) {
  Sheet().SetFormula(1, 5, "B6+1");
  // Deleting rows 6 and 7 turns the reference B6 into #REF!. The footer moves up from 10 to 8, and
  // SUM(B5:B9) shrinks to B5:B7.
  Sheet().DeleteRows(6, 2);
  TWorksheet& s = Sheet();
  EXPECT_EQ(s.Cell(1, 5).Formula, "#REF!+1");
  EXPECT_EQ(s.Cell(8, 2).Formula, "SUM(B5:B7)");
  EXPECT_EQ(s.Cell(6, 2).Number, 80);
  EXPECT_EQ(s.Cell(6, 3).Formula, "B6*2");
  EXPECT_EQ(s.RowHeight(6), 23);
  EXPECT_EQ(s.MergedCells(), (std::vector<TCellRange>{{10, 2, 10, 4}}));
  EXPECT_EQ(s.RowHeight(10), 40);
}

TEST_F(WorkbookRows, CopyKeepsStylesHeightsAndMergesAndMovesRelativeReferences) {
  TWorksheet& s = Sheet();
  s.SetStyle(5, 2, 1);
  // CopyRows(source, count, destination): row 5 goes to row 20 with its value, style and height.
  // B5*2 becomes B20*2 because relative references move by the distance of 15 rows.
  s.CopyRows(5, 1, 20);
  EXPECT_EQ(s.Cell(20, 2).Number, 50);
  EXPECT_EQ(s.Cell(20, 2).Style, 1);
  EXPECT_EQ(s.Cell(20, 3).Formula, "B20*2");
  EXPECT_EQ(s.RowHeight(20), 20);
  s.CopyRows(10, 3, 30);  // the footer, an empty row and the merged signature row
  // Rows 10 to 12 land on 30 to 32. B5:B9 moves by 20 to B25:B29, while $B$5 stays absolute. The
  // source merge is kept and a copy is added at row 32.
  EXPECT_EQ(s.Cell(30, 2).Formula, "SUM(B25:B29)");
  EXPECT_EQ(s.Cell(30, 3).Formula, "$B$5+B29");
  EXPECT_EQ(s.Cell(32, 2).Text, "подпись");
  EXPECT_EQ(s.RowHeight(32), 40);
  EXPECT_EQ(s.MergedCells(), (std::vector<TCellRange>{{12, 2, 12, 4}, {32, 2, 32, 4}}));
  // A block copied onto an overlapping place is taken before it is overwritten.
  s.CopyRows(5, 3, 6);
  // Rows 5 to 7 go onto 6 to 8. Row 8 gets the old row 7's 70, not the 60 that row 7 just
  // received, and row 9 stays 90.
  EXPECT_EQ(s.Cell(6, 2).Number, 50);
  EXPECT_EQ(s.Cell(8, 2).Number, 70);
  EXPECT_EQ(s.Cell(8, 3).Formula, "B8*2");
  EXPECT_EQ(s.Cell(9, 2).Number, 90);
}

TEST_F(WorkbookRows, DeletedColumnMovesCellsMergesWidthsAndFormulasLeft) {
  TWorksheet& s = Sheet();
  // Deleting column A moves every column one to the left. B references become A, but a reference
  // to another sheet keeps its column. The merge B:D on row 12 becomes A:C, and column C's width
  // of 12 ends up on column B.
  s.DeleteColumns(1, 1);
  EXPECT_EQ(s.Cell(10, 1).Formula, "SUM(A5:A9)");
  EXPECT_EQ(s.Cell(10, 2).Formula, "$A$5+A9");
  EXPECT_EQ(s.Cell(10, 3).Formula, "Лист2!B7");
  EXPECT_EQ(s.Cell(5, 2).Formula, "A5*2");
  EXPECT_EQ(s.Cell(1, 1).Kind, TCellKind::Empty);
  EXPECT_EQ(s.MergedCells(), (std::vector<TCellRange>{{12, 1, 12, 3}}));
  EXPECT_EQ(s.ColumnWidth(2), 12);
  EXPECT_EQ(s.ColumnWidth(1), 0);
}

TEST_F(WorkbookRows, DatesKeepADateFormatAndGetOneWhenMissing) {
  Workbook book(OfficeFixture("values.xlsx"));
  TWorksheet& s = book.Sheet(1);
  const int dateStyle = s.Cell(2, 1).Style;
  // A cell that already has a date style keeps that style index when it gets a new date.
  s.SetDate(2, 1, EncodeDate(2025, 1, 31));
  EXPECT_EQ(s.Cell(2, 1).Style, dateStyle);
  const int boldStyle = s.Cell(2, 3).Style;
  // A non-date cell with its own style gets a different style index that shows a date.
  s.SetDate(2, 3, EncodeDate(2025, 2, 1));
  EXPECT_TRUE(s.Cell(2, 3).IsDate);
  EXPECT_NE(s.Cell(2, 3).Style, boldStyle);
  // A cell outside the used range can be given a date directly.
  s.SetDate(7, 7, EncodeDate(2025, 2, 2));
  EXPECT_TRUE(s.Cell(7, 7).IsDate);
  EXPECT_EQ(s.Cell(7, 7).Number, EncodeDate(2025, 2, 2));
}

TEST(WorkbookRead, RowsAndCellsOutOfOrderOrGivenTwiceAreSortedAndTheLaterWins) {
  TTempFolder folder;
  const std::string path = folder.Path() + "/book.xlsx";
  // Row 3 appears twice and C3 is given first 33, then 34. Rows come in the order 3, 1, 3, 2.
  WriteBytes(path, WorkbookZip("<row r=\"3\"><c r=\"C3\"><v>33</v></c><c r=\"A3\"><v>31</v></c></row>"
                               "<row r=\"1\"><c r=\"B1\"><v>12</v></c></row>"
                               "<row r=\"3\"><c r=\"B3\"><v>32</v></c><c r=\"C3\"><v>34</v></c></row>"
                               "<row r=\"2\"><c r=\"A2\"><v>21</v></c></row>"));
  Workbook book(path);
  TWorksheet& s = book.Sheet(1);
  // The duplicate rows merge, so the used range is exactly A1:C3.
  EXPECT_EQ(s.UsedRange(), (TCellRange{1, 1, 3, 3}));
  // After one row is inserted at 2, the sorted and merged rows read 12 / empty / 21 / 31, 32, 34,
  // with 34 as the later C3.
  s.InsertRows(2, 1);
  const std::vector<std::vector<std::string>> expected = {{"", "12", ""}, {"", "", ""}, {"21", "", ""}, {"31", "32", "34"}};
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) {
      SCOPED_TRACE(CellName(r, c));
      EXPECT_EQ(s.CellText(r, c), expected[std::size_t(r - 1)][std::size_t(c - 1)]);
    }
}

// Row inserts, deletes, copies and a column delete in random order against a plain model of
// the sheet: where each cell's value, each row's height and each merge end up.
TEST(WorkbookRowsModel, RandomRowOperationsMatchAPlainModel) {
  struct TModel {
    std::map<std::pair<int, int>, std::string> Cells;
    std::map<int, double> Heights;
    std::vector<TCellRange> Merges;
  };
  // One axis of a range after rows or columns at .. at + count - 1 are inserted or deleted;
  // false when it was deleted whole.
  auto shift = [](int& first, int& last, bool insert, int at, int count) {
    const int end = at + count - 1;
    if (insert) {
      if (first >= at) first += count;
      if (last >= at) last += count;
      return true;
    }
    if (first >= at && last <= end) return false;
    first = first > end ? first - count : std::min(first, at);
    last = last > end ? last - count : (last >= at ? at - 1 : last);
    return true;
  };
  // Cells and heights are one-row ranges that vanish when their row is deleted. A merge ending
  // above at is kept as it is. A merge shrunk to a single cell is dropped, which the sheet is
  // expected to do too.
  auto moveRows = [&](TModel& m, bool insert, int at, int count) {
    TModel next;
    for (const auto& [place, text] : m.Cells) {
      int r = place.first, last = r;
      if (shift(r, last, insert, at, count)) next.Cells[{r, place.second}] = text;
    }
    for (const auto& [row, height] : m.Heights) {
      int r = row, last = row;
      if (shift(r, last, insert, at, count)) next.Heights[r] = height;
    }
    for (TCellRange range : m.Merges)
      if (range.LastRow < at) next.Merges.push_back(range);
      else if (shift(range.FirstRow, range.LastRow, insert, at, count) &&
               !(range.FirstRow == range.LastRow && range.FirstColumn == range.LastColumn))
        next.Merges.push_back(range);
    m = next;
  };

  Workbook book(OfficeFixture("report.xlsx"));
  TWorksheet& s = book.Sheet(1);
  TModel model;
  // Only cells where (r * 7 + c) % 3 != 0 get a "r-c" text, leaving gaps; for example, r=1, c=2
  // gives 9 and is skipped. The "-" lets the scan below tell these texts from the fixture's own
  // cells.
  for (int r = 1; r <= 30; ++r)
    for (int c = 1; c <= 4; ++c)
      if ((r * 7 + c) % 3 != 0) {
        s.SetText(r, c, std::to_string(r) + "-" + std::to_string(c));
        model.Cells[{r, c}] = std::to_string(r) + "-" + std::to_string(c);
      }
  // The model starts from the fixture's merges and the heights of rows 1 to 40.
  model.Merges = s.MergedCells();
  for (int r = 1; r <= 40; ++r)
    if (s.RowHeight(r) > 0) model.Heights[r] = s.RowHeight(r);
  // Three extra merges are added: two columns on one row, a two-by-four block and a single column
  // over three rows.
  for (const TCellRange& range : {TCellRange{2, 1, 2, 2}, TCellRange{14, 3, 17, 4}, TCellRange{20, 1, 22, 1}}) {
    s.MergeCells(range);
    model.Merges.push_back(range);
  }

  // A fixed seed makes each run take the same steps, so a failure repeats at the same step.
  std::mt19937 random(17);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int step = 0; step < 400; ++step) {
    // Step 350 deletes column 2, the only column change. Every other step picks insert, delete or
    // copy.
    const int kind = step == 350 ? 3 : pick(0, 2);
    const int at = pick(1, 40), count = pick(1, 4);
    std::string what;
    if (kind == 0) {
      what = "insert " + std::to_string(count) + " at " + std::to_string(at);
      s.InsertRows(at, count);
      moveRows(model, true, at, count);
    } else if (kind == 1) {
      what = "delete " + std::to_string(count) + " at " + std::to_string(at);
      s.DeleteRows(at, count);
      moveRows(model, false, at, count);
    } else if (kind == 2) {
      const int to = pick(1, 40);
      what = "copy " + std::to_string(count) + " from " + std::to_string(at) + " to " + std::to_string(to);
      s.CopyRows(at, count, to);
      // A copy onto its own rows changes nothing, so the model is left alone.
      if (at != to) {
        TModel next = model;
        // The destination rows lose their cells and heights first. The source rows are then read
        // from the old model, which is how an overlapping copy takes its source before overwriting
        // it.
        std::erase_if(next.Cells, [&](const auto& cell) { return cell.first.first >= to && cell.first.first < to + count; });
        for (int r = to; r < to + count; ++r) next.Heights.erase(r);
        for (const auto& [place, text] : model.Cells)
          if (place.first >= at && place.first < at + count) next.Cells[{place.first - at + to, place.second}] = text;
        for (const auto& [row, height] : model.Heights)
          if (row >= at && row < at + count) next.Heights[row - at + to] = height;
        // Any merge touching the destination rows goes, and only merges lying wholly inside the
        // source rows are copied.
        std::erase_if(next.Merges, [&](const TCellRange& m) { return m.FirstRow < to + count && m.LastRow >= to; });
        for (const TCellRange& m : model.Merges)
          if (m.FirstRow >= at && m.LastRow < at + count)
            next.Merges.push_back({m.FirstRow - at + to, m.FirstColumn, m.LastRow - at + to, m.LastColumn});
        model = next;
      }
    } else {
      // In the model, column 2's cells vanish, cells to its right move one left, and merges shift
      // on the column axis. Heights belong to rows and stay put.
      what = "delete column 2";
      s.DeleteColumns(2, 1);
      TModel next = model;
      next.Cells.clear();
      for (const auto& [place, text] : model.Cells)
        if (place.second != 2) next.Cells[{place.first, place.second > 2 ? place.second - 1 : place.second}] = text;
      next.Merges.clear();
      for (TCellRange range : model.Merges)
        if (shift(range.FirstColumn, range.LastColumn, false, 2, 1) &&
            !(range.FirstRow == range.LastRow && range.FirstColumn == range.LastColumn))
          next.Merges.push_back(range);
      model = next;
    }
    SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
    std::map<std::pair<int, int>, std::string> cells;
    std::map<int, double> heights;
    // The sheet is scanned only over rows 1 to 60 and columns 1 to 4.
    for (int r = 1; r <= 60; ++r) {
      for (int c = 1; c <= 4; ++c)
        if (const std::string text = s.CellText(r, c); !text.empty() && text.find('-') != std::string::npos)
          cells[{r, c}] = text;
      if (s.RowHeight(r) > 0) heights[r] = s.RowHeight(r);
    }
    // Rows pushed below row 60 are compared when they come back up.
    std::map<std::pair<int, int>, std::string> modelCells(model.Cells.begin(), model.Cells.lower_bound({61, 0}));
    std::map<int, double> modelHeights(model.Heights.begin(), model.Heights.lower_bound(61));
    ASSERT_EQ(cells, modelCells);
    ASSERT_EQ(heights, modelHeights);
    // Merges are kept in the order of their last rows.
    const std::vector<TCellRange>& merges = s.MergedCells();
    ASSERT_TRUE(std::is_sorted(merges.begin(), merges.end(),
                               [](const TCellRange& a, const TCellRange& b) { return a.LastRow < b.LastRow; }));
    // Merges are compared as sets, because the order among merges that share a last row is not
    // checked.
    auto key = [](const TCellRange& m) { return std::tuple(m.FirstRow, m.FirstColumn, m.LastRow, m.LastColumn); };
    std::set<std::tuple<int, int, int, int>> got, want;
    for (const TCellRange& m : merges) got.insert(key(m));
    for (const TCellRange& m : model.Merges) want.insert(key(m));
    ASSERT_EQ(got, want);
  }
}

// Formulas catch up with the row and column changes of both sheets when they are read, all
// missed changes in one rewrite: the same as following every change as it happens.
TEST(WorkbookFormulas, FormulasReadLateEqualFollowingEachChange) {
  Workbook book(OfficeFixture("report.xlsx"));
  // Both sheets are changed. A formula on one sheet may refer to the other, so a change on either
  // sheet can rewrite it.
  TWorksheet* sheets[] = {&book.Sheet(1), &book.Sheet(2)};
  const std::string first = sheets[0]->Name(), second = sheets[1]->Name();
  struct TFormula {
    int Sheet, Column;  // in row 1, which no change below moves; columns left of the deleted one
    std::string Expected;
  };
  // The cases include absolute and far references, a whole-row range, quoted and unquoted sheet
  // names, and a "B7" string literal that must never shift.
  std::vector<TFormula> formulas = {
      {0, 6, "SUM(B5:B9)"},
      {0, 7, "$B$30*2+B200+M7"},
      {0, 8, "B1+SUM(100:120)"},
      {0, 9, "'" + second + "'!B10+SUM(" + first + "!C3:D40)"},
      {1, 6, "SUM(" + first + "!A40:B41)+B12"},
      {1, 7, "\"B7\"&B7"},
  };
  for (const TFormula& f : formulas) sheets[f.Sheet]->SetFormula(1, f.Column, f.Expected);
  std::mt19937 random(5);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int step = 0; step < 400; ++step) {
    const int on = pick(0, 1);
    // Rows change from row 2 down, so row 1, which holds the formulas, never moves. The change is
    // an insert unless replaced below.
    TGridChange change{TGridChange::InsertRows, pick(2, 60), pick(1, 3)};
    // Steps 99, 199, 299 and 399 delete column 12, which lies right of the formula columns 6 to 9.
    // It still shifts references such as M7.
    if (step % 100 == 99) {
      change = {TGridChange::DeleteColumns, 12, 1};
      sheets[on]->DeleteColumns(change.At, change.Count);
    } else if (pick(0, 2) == 0) {
      change.Kind = TGridChange::DeleteRows;
      sheets[on]->DeleteRows(change.At, change.Count);
    } else {
      sheets[on]->InsertRows(change.At, change.Count);
    }
    // ShiftFormula builds the expected text one change at a time. It is told whether the formula
    // sits on the changed sheet and gives that sheet's name.
    for (TFormula& f : formulas)
      f.Expected = ShiftFormula(f.Expected, change, f.Sheet == on, sheets[on]->Name());
    // Now and then a formula is read halfway.
    const TFormula& f = formulas[std::size_t(step) % formulas.size()];
    // Every 29th step reads one formula from the sheet, so later reads must catch up with only the
    // changes made since then.
    if (step % 29 == 0) {
      ASSERT_EQ(sheets[f.Sheet]->Cell(1, f.Column).Formula, f.Expected) << "step " << step;
    }
  }
  for (const TFormula& f : formulas) EXPECT_EQ(sheets[f.Sheet]->Cell(1, f.Column).Formula, f.Expected);
}

// The saved workbook as openpyxl reads it: values, types, formulas, merges, heights.
TEST_F(WorkbookRows, SavedWorkbookReadsBackInOpenpyxl) {
  if (!HavePythonOffice()) GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
  TWorksheet& s = Sheet();
  // After the insert, the empty row 7 gets row 6 by copy. Deleting column A then moves B to A and
  // E to D. This is why openpyxl sees 60 and "=A6*2" in row 6, and the date in column 4 of row 8.
  s.InsertRows(7, 2);
  s.CopyRows(6, 1, 7);
  s.SetNumber(7, 2, 1.5);
  s.SetText(8, 2, "Ёлкина Пётр");
  s.SetDate(8, 5, EncodeDate(2024, 3, 15));
  s.DeleteColumns(1, 1);
  TTempFolder folder;
  const std::string path = folder.Path() + "/отчёт.xlsx";
  book_->SaveAs(path);
  const std::string script =
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for r in (6,7,8,12,14):\n"
      "  print(r,[ws.cell(r,c).value for c in (1,2,4)], ws.row_dimensions[r].height)\n"
      "print(ws.cell(8,4).is_date, [str(m) for m in ws.merged_cells.ranges], ws.column_dimensions['B'].width)\n";
  WriteBytes(folder.Path() + "/check.py", script);
  int status = 0;
  // Standard error is joined to the output so that a Python error appears in the failure message.
  const std::string out = RunCommand("/usr/bin/python3 '" + folder.Path() + "/check.py' '" + path + "' 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out,
            "6 [60, '=A6*2', None] 21.0\n"
            "7 [1.5, '=A7*2', None] 21.0\n"
            "8 ['Ёлкина Пётр', None, datetime.datetime(2024, 3, 15, 0, 0)] None\n"
            "12 ['=SUM(A5:A11)', '=$A$5+A11', None] None\n"
            "14 ['подпись', None, None] 40.0\n"
            "True ['A14:C14'] 12.0\n");
}

// LibreOffice Calc opens the saved workbook and computes the grown footer sum.
TEST_F(WorkbookRows, SpreadsheetProgramComputesTheGrownSum) {
  if (!OfficeConverterFound()) GTEST_SKIP() << "soffice is not installed";
  TWorksheet& s = Sheet();
  s.InsertRows(7, 2);
  s.SetNumber(7, 2, 1);
  s.SetNumber(8, 2, 2);
  TTempFolder folder;
  const std::string path = folder.Path() + "/report.xlsx";
  book_->SaveAs(path);
  const std::string csv = FileBytes(ConvertWithOffice(path, "csv", folder.Path() + "/csv", ""));
  // Row 12: the sum 50 + 60 + 1 + 2 + 70 + 80 + 90, then $B$5 + B11 = 50 + 90, then Лист2!B7.
  EXPECT_NE(csv.find("\n,353,140,7"), std::string::npos) << csv;
  // Rows 6 to 10 of columns B and C: the inserted rows 7 and 8 have numbers but no formula beside
  // them. Column A is empty, which gives each line its leading comma.
  EXPECT_NE(csv.find("\n,60,120,\n,1,,\n,2,,\n,70,140,"), std::string::npos) << csv;
}

TEST(WorkbookSave, InPlaceKeepsUntouchedPartsAndAsksForRecalculation) {
  TTempFolder folder;
  const std::string path = folder.Path() + "/values.xlsx";
  fs::copy_file(OfficeFixture("values.xlsx"), path);
  {
    Workbook book(path);
    // With no change, the in-place Save must leave the file identical to the fixture.
    book.Save();  // nothing changed: nothing written
    EXPECT_EQ(FileBytes(path), FileBytes(OfficeFixture("values.xlsx")));
    book.Sheet(1).SetNumber(1, 2, 43);
    book.Save();
  }
  const TZipPackage before = TZipPackage::OpenFile(OfficeFixture("values.xlsx"), TPackageKind::Excel);
  const TZipPackage after = TZipPackage::OpenFile(path, TPackageKind::Excel);
  ASSERT_EQ(after.EntryNames(), before.EntryNames());
  for (const std::string& name : before.EntryNames()) {
    SCOPED_TRACE(name);
    // The workbook part gets the recalculation flag (openpyxl's already has it).
    if (name != "xl/workbook.xml") {
      // Apart from xl/workbook.xml, sheet1.xml is the only part that must change after B1 is set;
      // every other part must stay equal.
      EXPECT_EQ(after.Read(name) == before.Read(name), name != "xl/worksheets/sheet1.xml");
    }
  }
  EXPECT_NE(after.Read("xl/workbook.xml").find("fullCalcOnLoad=\"1\""), std::string::npos);
  Workbook again(path);
  EXPECT_EQ(again.Sheet(1).Cell(1, 2).Number, 43);
  // The formula and the text that were not touched come back unchanged after the save.
  EXPECT_EQ(again.Sheet(1).Cell(2, 2).Formula, "B1*2");
  EXPECT_EQ(again.Sheet(1).Cell(1, 1).Text, "Ведомость");
}

// The rows are written as text, each kind of cell as a spreadsheet program writes it, with the
// prefix the document gives the main namespace.
TEST(WorkbookSave, RowsAreWrittenExactlyWithTheDocumentsPrefix) {
  const std::string sheet =
      "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<x:sheetData><x:row r=\"2\" ht=\"20\" customHeight=\"1\"><x:c r=\"A2\" s=\"1\"><x:v>45000</x:v></x:c>"
      "<x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t>a&amp;b</x:t></x:is></x:c><x:c r=\"C2\" t=\"b\"><x:v>1</x:v></x:c>"
      "<x:c r=\"D2\" t=\"e\"><x:v>#DIV/0!</x:v></x:c>"
      "<x:c r=\"E2\"><x:f t=\"array\" ref=\"E2:E3\">SUM(A2:A3*2)</x:f><x:v>1</x:v></x:c><x:c r=\"F2\" s=\"1\"/>"
      "</x:row></x:sheetData></x:worksheet>";
  TTempFolder folder;
  const std::string path = folder.Path() + "/book.xlsx";
  // Rebuild replaces sheet1.xml in the package that WorkbookZip makes, giving a sheet that uses
  // the "x:" prefix.
  WriteBytes(path, TZipPackage::FromBytes(WorkbookZip(""), TPackageKind::Excel).Rebuild({{"xl/worksheets/sheet1.xml", sheet}}));
  {
    Workbook book(path);
    book.Sheet(1).SetText(3, 1, "Ёлкина <Пётр>");
    book.Sheet(1).SetNumber(3, 2, 2.5);
    // The row insert comes after the two sets, so row 3's new cells end up in row 4 and the old
    // row 2 becomes row 3.
    book.Sheet(1).InsertRows(1, 1);
    book.Save();
  }
  const std::string xml = TZipPackage::OpenFile(path, TPackageKind::Excel).Read("xl/worksheets/sheet1.xml");
  const std::size_t from = xml.find("<x:sheetData>"), to = xml.find("</x:sheetData>");
  ASSERT_NE(to, std::string::npos) << xml;
  // The references A2 and E2:E3 move one row down, the formula's cached value is dropped, and the
  // inline text gets xml:space="preserve". The new text is written as shared string 0 and the
  // number as a plain value. The styled empty F cell stays self-closing.
  EXPECT_EQ(xml.substr(from, to - from),
            "<x:sheetData><x:row r=\"3\" ht=\"20\" customHeight=\"1\"><x:c r=\"A3\" s=\"1\"><x:v>45000</x:v></x:c>"
            "<x:c r=\"B3\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\">a&amp;b</x:t></x:is></x:c>"
            "<x:c r=\"C3\" t=\"b\"><x:v>1</x:v></x:c><x:c r=\"D3\" t=\"e\"><x:v>#DIV/0!</x:v></x:c>"
            "<x:c r=\"E3\"><x:f t=\"array\" ref=\"E3:E4\">SUM(A3:A4*2)</x:f></x:c><x:c r=\"F3\" s=\"1\"/></x:row>"
            "<x:row r=\"4\"><x:c r=\"A4\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B4\"><x:v>2.5</x:v></x:c></x:row>");
  Workbook again(path);
  EXPECT_EQ(again.Sheet(1).CellText(4, 1), "Ёлкина <Пётр>");
}

// Sheets, shared strings and styles written in another encoding than UTF-8 (windows-1251
// declared, UTF-16 with a byte order mark) are read as their text says, and a part the program
// changes is saved in UTF-8 with a declaration that says so, so that it reads back the same here
// and in any other program.
TEST(WorkbookRead, PartsInOtherEncodingsAreReadAndSavedAsUtf8) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // Puts an XML declaration with the given encoding in front of a part's body.
  auto declared = [](const std::string& encoding, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\" standalone=\"yes\"?>" + body;
  };
  const std::string sheet =
      "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>Ёлкина Пётр №5</t></is></c><c r=\"C1\" s=\"1\"><v>45000</v></c>"
      "<c r=\"D1\"><v>7</v></c></row></sheetData></worksheet>";
  const std::string strings = "<sst xmlns=\"" + main + "\" count=\"1\" uniqueCount=\"1\"><si><t>Группа «Э-11»</t></si></sst>";
  // Style 1: a date format whose quoted literal is Cyrillic; style 0 is not a date.
  const std::string styles =
      "<styleSheet xmlns=\"" + main + "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" "
      "formatCode=\"DD.MM.YYYY&quot; г.&quot;\"/></numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/>"
      "<xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
  // The relationships stay UTF-8 in both cases; only the sheet, shared strings and styles are
  // encoded.
  const std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
      "Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
      "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
      "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
  struct TCase {
    const char* Id;
    std::function<std::string(const std::string&)> Encode;
  };
  const TCase cases[] = {
      {"windows-1251", [&](const std::string& body) { return Utf8ToCp1251(declared("windows-1251", body)); }},
      {"UTF-16 with a byte order mark",
       [&](const std::string& body) {
         const std::u16string text = Utf8ToUtf16(declared("UTF-16", body));
         std::string bytes = "\xFF\xFE";
         // Each UTF-16 unit is written low byte first after the FF FE mark. For example, 'A'
         // (0x0041) becomes 41 00.
         for (char16_t c : text) bytes += {char(c & 0xFF), char(c >> 8)};
         return bytes;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    TTempFolder folder;
    const std::string path = folder.Path() + "/book.xlsx";
    WriteBytes(path, TZipPackage::FromBytes(WorkbookZip(""), TPackageKind::Excel)
                         .Rebuild({{"xl/_rels/workbook.xml.rels", rels},
                                   {"xl/worksheets/sheet1.xml", c.Encode(sheet)},
                                   {"xl/sharedStrings.xml", c.Encode(strings)},
                                   {"xl/styles.xml", c.Encode(styles)}}));
    {
      Workbook book(path);
      TWorksheet& s = book.Sheet(1);
      EXPECT_EQ(s.CellText(1, 1), "Группа «Э-11»");
      EXPECT_EQ(s.CellText(1, 2), "Ёлкина Пётр №5");
      EXPECT_TRUE(s.Cell(1, 3).IsDate);
      EXPECT_FALSE(s.Cell(1, 4).IsDate);
      // Every changed part is written again: a new shared string, a date copy of style 0.
      s.SetText(2, 1, "Сидоров «Ё»");
      // The date is given as a serial number; style 0 is not a date style, so a date copy of it
      // must be added.
      s.SetDate(2, 4, 45001);
      book.Save();
    }
    const TZipPackage saved = TZipPackage::OpenFile(path, TPackageKind::Excel);
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"}) {
      SCOPED_TRACE(part);
      const std::string xml = saved.Read(part);
      EXPECT_TRUE(IsValidUtf8(xml));
      const std::string declaration = xml.substr(0, xml.find("?>"));
      // The first "encoding" must begin encoding="UTF-8". A declaration without any encoding also
      // passes, since both finds then give npos.
      EXPECT_EQ(declaration.find("encoding"), declaration.find("encoding=\"UTF-8\"")) << declaration;
    }
    Workbook again(path);
    EXPECT_EQ(again.Sheet(1).CellText(1, 1), "Группа «Э-11»");
    EXPECT_EQ(again.Sheet(1).CellText(1, 2), "Ёлкина Пётр №5");
    EXPECT_EQ(again.Sheet(1).CellText(2, 1), "Сидоров «Ё»");
    EXPECT_TRUE(again.Sheet(1).Cell(2, 4).IsDate);
  }
}

TEST(WorkbookSave, BadFilesAreRefusedWithTheirReason) {
  struct TCase {
    const char* Id;
    std::string Bytes;
    std::string Message;
  };
  // Every refusal carries this prefix followed by the reason for that kind of file.
  const std::string kOpen = "Ошибка при открытии файла: ";
  const TCase cases[] = {
      {"text", "a;b;c\n", kOpen + "файл не является книгой Excel (.xlsx)"},
      {"document", FileBytes(OfficeFixture("cells.docx")), kOpen + "файл является документом Word, а не книгой Excel"},
      {"no sheets", MakeZip({{"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"}}),
       kOpen + "в книге нет ни одного листа"},
      {"cut short", FileBytes(OfficeFixture("values.xlsx")).substr(0, 3000), kOpen + "файл повреждён или записан не полностью"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    TTempFolder folder;
    WriteBytes(folder.Path() + "/book.xlsx", c.Bytes);
    try {
      // Opening alone must throw; reaching the next line means the file was accepted.
      Workbook book(folder.Path() + "/book.xlsx");
      ADD_FAILURE() << "opened";
    } catch (const OfficeError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
}

}  // namespace
