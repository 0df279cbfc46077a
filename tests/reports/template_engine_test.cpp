// The template engine on tiny templates written inline: the walk of column A (blocks, groups,
// tables, conditions, footers, the end mark), the named values and fields, the template faults,
// and what the rows carry along (formulas, merged cells, heights) through inserts, copies and
// the deletion of column A.
#include "reports/template_engine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "reports/control_text.h"
#include "reports/report_test_util.h"
#include "reports/report_text.h"

namespace {

using V = TReportValue;

// Field names and records for a TMemoryDataSet. Each record holds one value per name, in the order
// of Fields.
struct TData {
  std::vector<std::string> Fields;
  std::vector<std::vector<V>> Rows;
};

// Builds count records pairing text Д1..Дcount with the marks 1..count. For example, Marks(2)
// gives (Д1, 1) and (Д2, 2). Marks(0) keeps both field names but has no records, which is the
// empty-table case.
TData Marks(int count) {
  TData data{{"dname", "mark"}, {}};
  for (int i = 1; i <= count; ++i) data.Rows.push_back({V::OfText("Д" + std::to_string(i)), V::OfNumber(i)});
  return data;
}

// Field g runs a, a, b, so grouping on g makes two groups: a with v 1 and 2, and b with v 3. The
// faults test and the row-limit test reuse it, as does the grouped-block test through its Fields
// and Rows.
const TData kGroups{{"g", "v"},
                    {{V::OfText("a"), V::OfNumber(1)}, {V::OfText("a"), V::OfNumber(2)}, {V::OfText("b"), V::OfNumber(3)}}};

// One fill: Data becomes data set 0 and Params the named values. Expected is compared with
// SheetRows, which drops trailing empty cells and rows, so it lists only what is left.
struct TEngineCase {
  const char* Id;
  TRows Template;
  TData Data;
  std::vector<TConst> Params;
  TRows Expected;  // the sheet after the fill, column A gone
};

class TemplateEngine : public ::testing::Test {
 protected:
  // Each call writes to a new name (t1.xlsx, t2.xlsx, ...) in the test's folder. Cases in one test
  // therefore never overwrite a file another Workbook was opened from.
  Workbook Open(const TRows& rows) {
    const std::string path = folder_.Path() + "/t" + std::to_string(++count_) + ".xlsx";
    WriteTemplate(path, rows);
    return Workbook(path);
  }
  // Holds every template written during the test; count_ numbers the files within it.
  TTempFolder folder_;
  int count_ = 0;
};

TEST_F(TemplateEngine, WalksColumnAAsTheTemplateSays) {
  const std::vector<TEngineCase> cases = {
      {"only the end mark: nothing filled, column A deleted", {{"<END>", "x"}, {"{B}[FullName]", "y"}}, {},
       {{"FullName", V::OfText("Иванов")}}, {{"x"}, {"y"}}},
      {"untagged row filled from the named values",
       {{"{B}[FullName]{D}[Course]", "", "middle"}, {"<END>"}}, {},
       {{"FullName", V::OfText("Ёлкина Ольга")}, {"Course", V::OfNumber(3)}},
       {{"Ёлкина Ольга", "middle", "3"}}},
      {"names match without regard to Latin case, the last one wins",
       {{"{B}[fullname]"}, {"<END>"}}, {},
       {{"FULLNAME", V::OfText("first")}, {"FullName", V::OfText("last")}}, {{"last"}}},
      {"a name without a value empties its cell",
       {{"{B}[Nobody]{C}[FullName]", "placeholder"}, {"<END>"}}, {}, {{"FullName", V::OfText("x")}},
       {{"", "x"}}},
      {"table of 5 records in place of its row",
       {{"", "head"}, {"<OutTbl{0}>{B}[dname]{D}[mark]", "?", "-", "?"}, {"", "foot"}, {"<END>"}}, Marks(5), {},
       {{"head"}, {"Д1", "-", "1"}, {"Д2", "-", "2"}, {"Д3", "-", "3"}, {"Д4", "-", "4"}, {"Д5", "-", "5"},
        {"foot"}}},
      {"table of no records: its row deleted",
       {{"", "head"}, {"<OutTbl{0}>{B}[dname]", "?"}, {"", "foot"}, {"<END>"}}, Marks(0), {},
       {{"head"}, {"foot"}}},
      {"a field the data do not have keeps the template's cell",
       {{"<OutTbl{0}>{B}[dname]{C}[nosuch]", "?", "kept"}, {"<END>"}}, Marks(2), {},
       {{"Д1", "kept"}, {"Д2", "kept"}}},
      {"lower-case end mark ends the scan",
       {{"<end>"}, {"{B}[FullName]", "untouched"}}, {}, {{"FullName", V::OfText("x")}},
       {{}, {"untouched"}}},
      {"a tag asking for nothing is stepped over",
       {{"<Note>{B}[FullName]", "kept"}, {"{B}[FullName]"}, {"<END>"}}, {}, {{"FullName", V::OfText("x")}},
       {{"kept"}, {"x"}}},
      {"grouped block over a, a, b: a header, rows and a footer each, no spare block",
       {{"<BRC=3>"}, {"<GroupBy{0}[g]>{B}[g]"}, {"<OutTbl{0}>{C}[v]"}, {"<Summary>", "total"}, {"<END>"}},
       kGroups, {},
       {{}, {"a"}, {"", "1"}, {"", "2"}, {"total"}, {"b"}, {"", "3"}, {"total"}}},
      {"grouped block over no records: one empty block, its spare deleted",
       {{"<BRC=3>"}, {"<GroupBy{0}[g]>{B}[g]", "?"}, {"<OutTbl{0}>{C}[v]"}, {"<Summary>", "total"}, {"<END>"}},
       {{"g", "v"}, {}}, {}, {{}, {"?"}, {"total"}}},
      {"a footer's fields come from its group's last record; without records its cells stay",
       {{"<BRC=3>"},
        {"<GroupBy{0}[g]>{B}[g]"},
        {"<OutTbl{0}>{C}[v]"},
        {"<Summary>{C}[v]{D}[nosuch]", "total", "?", "k"},
        {"<END>"}},
       kGroups, {},
       {{}, {"a"}, {"", "1"}, {"", "2"}, {"total", "2", "k"}, {"b"}, {"", "3"}, {"total", "3", "k"}}},
      {"a footer after an empty group keeps its cells",
       {{"<BRC=3>"}, {"<GroupBy{0}[g]>{B}[g]", "?"}, {"<OutTbl{0}>{C}[v]"}, {"<Summary>{C}[v]", "total", "?"},
        {"<END>"}},
       {{"g", "v"}, {}}, {}, {{}, {"?"}, {"total", "?"}}},
      {"two tables of two data sets",
       {{"<OutTbl{1}>{B}[dname]"}, {"<OutTbl{0}>{B}[g]"}, {"<END>"}}, kGroups, {},
       {{"Д1"}, {"a"}, {"a"}, {"b"}}},
  };
  // Each case gets fresh data sets. Data set 1 is always a single record Д1, so a {1} tag reads
  // Д1, as the two-data-set case expects.
  for (const TEngineCase& c : cases) {
    SCOPED_TRACE(c.Id);
    TMemoryDataSet first(c.Data.Fields, c.Data.Rows);
    TMemoryDataSet second({"dname"}, {{V::OfText("Д1")}});
    Workbook book = Open(c.Template);
    // Data sets are passed by pointer in index order: {0} names first and {1} names second.
    FillReportSheet(book.Sheet(1), {&first, &second}, c.Params);
    // Expected is written with column A removed, so the template's column B comes out as the first
    // text of each row.
    EXPECT_EQ(SheetRows(book.Sheet(1)), c.Expected);
  }
}

// A table's condition lists, from the first record, the records that meet it, and leaves the
// set closed; it is tested on the records, so words that would be SQL are only compared.
TEST_F(TemplateEngine, ConditionListsTheRecordsThatMeetItThenLeavesTheSetClosed) {
  // id_faculty and session are numbers, and dname is text. The fourth record has Null in both
  // number fields, and the fifth has a name with an apostrophe, written '' inside a quoted
  // condition.
  const std::vector<std::string> fields = {"id_faculty", "dname", "session"};
  const std::vector<std::vector<TReportValue>> rows = {
      {V::OfNumber(3), V::OfText("Алгебра"), V::OfNumber(1)},  {V::OfNumber(4), V::OfText("Физика"), V::OfNumber(1)},
      {V::OfNumber(3), V::OfText("Химия"), V::OfNumber(2)},    {V::Null(), V::OfText("Пусто"), V::Null()},
      {V::OfNumber(3), V::OfText("O'Neil"), V::OfNumber(3)},
  };
  // Each condition is paired with the dname values of the records meeting it, in record order. An
  // empty list means the table row is deleted and nothing is left.
  struct {
    const char* Condition;
    TRows Expected;
  } cases[] = {
      {"id_faculty=3", {{"Алгебра"}, {"Химия"}, {"O'Neil"}}},
      {"dt.id_faculty = 3 AND session>=2", {{"Химия"}, {"O'Neil"}}},
      {"id_faculty<>3", {{"Физика"}}},  // NULL meets no comparison
      {"dname='химия'", {{"Химия"}}},   // text without regard to case
      {"dname = 'O''Neil'", {{"O'Neil"}}},
      {"id_faculty='3' and session < 2", {{"Алгебра"}}},
      {"session=9", {}},
  };
  // A fresh data set per condition keeps TimesOpened counting one fill only.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Condition);
    TMemoryDataSet data(fields, rows);
    data.Next();  // where the set stands does not matter: the table starts from the first record
    // The condition goes inside double quotes after the data set index, as ParseControlText splits
    // it in the ControlText test.
    std::string tag = std::string("<OutTbl{0}\"") + c.Condition + "\">{B}[dname]";
    Workbook book = Open({{tag}, {"<END>"}});
    FillReportSheet(book.Sheet(1), {&data}, {});
    EXPECT_EQ(SheetRows(book.Sheet(1)), c.Expected);
    // After the table the set is checked closed and opened exactly once, whatever record it stood
    // on before.
    EXPECT_FALSE(data.Active());
    EXPECT_EQ(data.TimesOpened(), 1);
  }
  // What is not a comparison, or names a field the data does not have, stops the report.
  for (const char* bad : {"id_faculty=3; drop table marks", "id_faculty=3 or 1=1", "1=1", "dname='open",
                          "nosuch=1", "id_faculty in (3, 4)"}) {
    // Covers a joined statement, an always-true alternative, a comparison naming no field, an
    // unclosed quote, an unknown field and a list. Each must throw ReportError.
    SCOPED_TRACE(bad);
    TMemoryDataSet data(fields, rows);
    Workbook book = Open({{std::string("<OutTbl{0}\"") + bad + "\">{B}[dname]"}, {"<END>"}});
    EXPECT_THROW(FillReportSheet(book.Sheet(1), {&data}, {}), ReportError);
  }
}

// The template's column F holds the number 7 and is filled from z, which is Null. After column A
// goes, that is column 5, expected Empty, so Null clears a cell that had a value.
TEST_F(TemplateEngine, ValuesKeepTheirTypes) {
  Workbook book = Open({{"{B}[n]{C}[d]{D}[t]{E}[b]{F}[z]", "", "", "", "", "#7"}, {"<END>"}});
  TWorksheet& sheet = book.Sheet(1);
  // Row 1, column 3 is template column C, filled from d. After the deletion it is read as column
  // 2.
  sheet.SetStyle(1, 3, 1);  // the template's cell shows a date
  FillReportSheet(sheet, {},
                  {{"n", V::OfNumber(2.5)}, {"d", V::OfDate(EncodeDate(2024, 3, 8))}, {"t", V::OfText("007")},
                   {"b", V::OfBoolean(true)}, {"z", V::Null()}});
  // Columns are shifted one left by the deletion: B, C and D are read as 1, 2 and 3.
  const TCellValue number = sheet.Cell(1, 1), date = sheet.Cell(1, 2), text = sheet.Cell(1, 3);
  EXPECT_EQ(number.Kind, TCellKind::Number);
  EXPECT_EQ(number.Number, 2.5);
  EXPECT_EQ(date.Kind, TCellKind::Number);
  EXPECT_TRUE(date.IsDate);
  EXPECT_EQ(date.Style, 1);  // the template's own date format
  EXPECT_EQ(date.Number, EncodeDate(2024, 3, 8));
  EXPECT_EQ(text.Kind, TCellKind::Text);
  EXPECT_EQ(text.Text, "007");
  EXPECT_EQ(sheet.Cell(1, 4).Kind, TCellKind::Boolean);
  EXPECT_EQ(sheet.Cell(1, 5).Kind, TCellKind::Empty);
}

// Traced: group a takes rows 3–6 (header, two details, footer), group b takes rows 7–9, and the
// blank row and total move to rows 10 and 11. The detail formula =C4*2 follows its own row (B4,
// B5, B8). The footer sum widens from the header row to its last detail row. $C$1 keeps its row,
// and B5, the footer's own row, becomes A6 and A9. The total SUM(C2:C6) stretches over both blocks
// to B2:B10. Every column moves one left.
TEST_F(TemplateEngine, FooterFormulasAndMergesFollowTheRows) {
  // Per group: a header (merged B:C), the details with a formula of their own row, a footer
  // summing from the header row to the detail row; below the block a total over all blocks.
  Workbook book = Open({{"", "Title"},
                        {"<BRC=3>"},
                        {"<GroupBy{0}[g]>{B}[g]"},
                        {"<OutTbl{0}>{C}[v]", "", "", "=C4*2"},
                        {"<Summary>", "sum", "=SUM(C3:C4)", "=$C$1+B5"},
                        {},
                        {"", "", "=SUM(C2:C6)"},
                        {"<END>"}});
  TWorksheet& sheet = book.Sheet(1);
  // Merges B:C of the header row 3. Each group's header copy should carry the merge, at rows 3 and
  // 7, as columns A:B.
  sheet.MergeCells({3, 2, 3, 3});
  // Template row 5 is the footer, so its height must appear on the footer copies at rows 6 and 9
  // and nowhere else.
  sheet.SetRowHeight(5, 30);
  TMemoryDataSet data(kGroups.Fields, kGroups.Rows);
  FillReportSheet(sheet, {&data}, {});
  const TRows expected = {{"Title"},
                          {},
                          {"a"},
                          {"", "1", "=B4*2"},
                          {"", "2", "=B5*2"},
                          {"sum", "=SUM(B3:B5)", "=$B$1+A6"},
                          {"b"},
                          {"", "3", "=B8*2"},
                          {"sum", "=SUM(B7:B8)", "=$B$1+A9"},
                          {},
                          {"", "=SUM(B2:B10)"}};
  EXPECT_EQ(SheetRows(sheet), expected);
  std::vector<TCellRange> merges = sheet.MergedCells();
  // Sorting by first row makes the comparison independent of the order MergedCells returns.
  std::sort(merges.begin(), merges.end(), [](const TCellRange& a, const TCellRange& b) { return a.FirstRow < b.FirstRow; });
  EXPECT_EQ(merges, (std::vector<TCellRange>{{3, 1, 3, 2}, {7, 1, 7, 2}}));
  for (int row = 1; row <= 11; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(sheet.RowHeight(row), row == 6 || row == 9 ? 30 : 0);
  }
}

// Each message names the fault and the 1-based template row where it sits.
TEST_F(TemplateEngine, TemplateFaultsAreReportedWithTheirRow) {
  struct TFault {
    const char* Id;
    TRows Template;
    const char* Message;
  };
  const std::vector<TFault> faults = {
      {"block size not a number", {{""}, {"<BRC=three>"}, {"<END>"}},
       "Ошибка в шаблоне отчета: размер блока \"<BRC=three>\" не является числом строк (строка 2 шаблона)"},
      {"data set not passed", {{"<OutTbl{4}>{B}[x]"}, {"<END>"}},
       "Ошибка в шаблоне отчета: нет набора данных номер 4 (строка 1 шаблона)"},
      {"data set number not a number", {{"<OutTbl{x}>{B}[x]"}, {"<END>"}},
       "Ошибка в шаблоне отчета: номер набора данных \"x\" не является числом (строка 1 шаблона)"},
      {"grouping field missing", {{"<GroupBy{0}[nosuch]>"}, {"<OutTbl{0}>{B}[v]"}, {"<END>"}},
       "Ошибка в шаблоне отчета: в данных нет поля группировки \"nosuch\" (строка 2 шаблона)"},
  };
  for (const TFault& f : faults) {
    SCOPED_TRACE(f.Id);
    // The same kGroups data is data set 0 in every case, so only an index of 4 lacks its set.
    TMemoryDataSet data(kGroups.Fields, kGroups.Rows);
    Workbook book = Open(f.Template);
    try {
      FillReportSheet(book.Sheet(1), {&data}, {});
      // Reached only when the fill did not throw.
      ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
      EXPECT_STREQ(e.what(), f.Message);
    }
  }
}

// Template: the block size is 2, with a Note row holding "a" and a Summary row holding "b".
// Neither reads data, so the block is copied on. The checks look only at column 1, template column
// B.
TEST_F(TemplateEngine, ScanStopsAfterRow65536WithoutAnEndMark) {
  // A block with nothing that reads the data would repeat for ever; the row limit ends it.
  TMemoryDataSet data(kGroups.Fields, kGroups.Rows);
  Workbook book = Open({{"<BRC=2>"}, {"<Note>", "a"}, {"<Summary>", "b"}});
  FillReportSheet(book.Sheet(1), {&data}, {});
  const TWorksheet& sheet = book.Sheet(1);
  EXPECT_EQ(sheet.CellText(65536, 1), "a");  // copies of the block reached the limit...
  EXPECT_EQ(sheet.CellText(65536 + 6, 1), "");  // ...and a spare or two past it, no more
  EXPECT_EQ(sheet.CellText(1, 1), "");           // column A is gone
}

// Cases show that the tag keeps everything between < and >, quotes included. A quoted condition
// and a bracketed group field are taken out of it. A {column} without a complete [name] adds no
// field, and an unclosed tag yields an empty tag with no fields.
TEST(ControlText, TakesTheTagAndFieldListApart) {
  struct TCase {
    const char* Text;
    const char* Tag;
    std::vector<std::pair<std::string, std::string>> Fields;
    const char* Condition;
    const char* GroupField;
  };
  const std::vector<TCase> cases = {
      {"{B}[a]{AB}[b]", "", {{"B", "a"}, {"AB", "b"}}, "", ""},
      {"<OutTbl{0}>{C}[dname]", "OutTbl{0}", {{"C", "dname"}}, "", ""},
      {"<OutTbl{0}\"mark>2\">{C}[dname]", "OutTbl{0}\"mark>2\"", {{"C", "dname"}}, "mark>2", ""},
      {"<GroupBy{1}[gname]>{B}[gname]", "GroupBy{1}[gname]", {{"B", "gname"}}, "", "gname"},
      {"{B}[a]{C}", "", {{"B", "a"}}, "", ""},
      {"{B}[a]{C", "", {{"B", "a"}}, "", ""},
      {"<OutTbl", "", {}, "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TControlText control = ParseControlText(c.Text);
    EXPECT_EQ(control.Tag, c.Tag);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const TFieldPair& pair : control.Fields) fields.emplace_back(pair.Column, pair.Name);
    EXPECT_EQ(fields, c.Fields);
    EXPECT_EQ(control.Condition, c.Condition);
    EXPECT_EQ(control.GroupField, c.GroupField);
  }
  // Data set indices are kept as text. Empty braces give no index at all rather than an empty one.
  EXPECT_EQ(ParseControlText("<GroupBy{1}OutTbl{0}>").GroupByIndex, "1");
  EXPECT_EQ(ParseControlText("<GroupBy{1}OutTbl{0}>").OutTblIndex, "0");
  EXPECT_EQ(ParseControlText("<OutTbl{}>").OutTblIndex, std::nullopt);
  // BlockSize accepts a space after '=' and gives no value when the number is missing.
  EXPECT_EQ(BlockSize("<BRC=3>"), 3);
  EXPECT_EQ(BlockSize("<BRC= 12>"), 12);
  EXPECT_EQ(BlockSize("<BRC=>"), std::nullopt);
}

}  // namespace
