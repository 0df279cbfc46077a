// Reports as files: the template looked up and its two error messages, new files in the
// documents folder that never replace one, the opener seam and its failure message, the PDF
// of the print-preview case; the group-sheet template filled and read back by openpyxl and
// recalculated by LibreOffice Calc; the report commands' usage.
#include "reports/excel_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/office/office_error.h"
#include "reports/report_test_util.h"

namespace fs = std::filesystem;

namespace {

using V = TReportValue;

// One message the report code passed to the delivery's Message callback, kept in call order so a
// test can check the kind, the caption and the text of each.
struct TShown {
  TReportNote Kind;
  std::string Caption, Text;
};

// Each test gets a fresh temporary folder and empty records; the callbacks from Delivery() write
// into shown_ and opened_, so the fixture must outlive every delivery it hands out.
class ExcelReportTest : public ::testing::Test {
 protected:
  // A delivery into the test's folder whose opener only notes the file.
  TReportDelivery Delivery() {
    TReportDelivery delivery;
    // The slash cannot stay in a file name: the tests below expect the title written as
    // "Ёлкина_Ольга" and the date as " 08.03.2026".
    delivery.Title = "Карточка успеваемости Ёлкина/Ольга";
    delivery.Folder = folder_.Path();
    delivery.Date = EncodeDate(2026, 3, 8);
    delivery.Message = [this](TReportNote kind, const std::string& caption, const std::string& text) {
      shown_.push_back({kind, caption, text});
    };
    // The opener's answer is opens_, so a test that sets it false before a report makes every open
    // fail without running any real viewer.
    delivery.Opener = [this](const std::string& path) {
      opened_.push_back(path);
      return opens_;
    };
    return delivery;
  }

  TTempFolder folder_;
  std::vector<TShown> shown_;
  std::vector<std::string> opened_;
  // True by default: a report's file counts as opened unless a test says otherwise.
  bool opens_ = true;
};

// A missing template and a file that is not a workbook both end in an empty result, an error
// message and no open.
TEST_F(ExcelReportTest, MissingOrBrokenTemplateShowsTheErrorAndWritesNothing) {
  const std::string missing = folder_.Path() + "/rep_none.xls";
  EXPECT_EQ(ExcelReport(missing, {}, {}, true, Delivery()), "");
  const std::string broken = folder_.Path() + "/rep_broken.xlsx";
  WriteBytes(broken, "not a workbook");
  EXPECT_EQ(ExcelReport(broken, {}, {}, true, Delivery()), "");
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].Kind, TReportNote::Error);
  EXPECT_EQ(shown_[0].Caption, "Ошибка!");
  EXPECT_EQ(shown_[0].Text, "Шаблон отчета не найден.\r" + missing);
  EXPECT_EQ(shown_[1].Kind, TReportNote::Error);
  EXPECT_EQ(shown_[1].Caption, "Ошибка!");
  EXPECT_TRUE(shown_[1].Text.starts_with("Ошибка открытия файла.\r" + broken + "\rОшибка при открытии файла: "))
      << shown_[1].Text;
  // Only the broken template is left in the folder, so neither failing call wrote a report file.
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);  // the broken one
}

// Asking for .xls or .xlsx finds the .xlsx first, then the .xls; any other extension is looked up
// only as named.
TEST_F(ExcelReportTest, TemplateIsLookedUpAsXlsxThenXls) {
  const std::string base = folder_.Path() + "/rep";
  struct TCase {
    const char* Id;
    std::vector<const char*> Files;
    std::string Asked, Found;
  };
  const std::vector<TCase> cases = {
      {"xlsx beside xls wins", {".xlsx", ".xls"}, base + ".xls", base + ".xlsx"},
      {"xls when no xlsx", {".xls"}, base + ".xlsx", base + ".xls"},
      {"neither", {}, base + ".xls", ""},
      {"another kind as named", {".ods"}, base + ".ods", base + ".ods"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    // Clear all three candidates first, so files written for an earlier case cannot decide a later
    // one.
    for (const char* ext : {".xlsx", ".xls", ".ods"}) fs::remove(base + ext);
    for (const char* ext : c.Files) WriteBytes(base + ext, "x");
    EXPECT_EQ(FindTemplate(c.Asked), c.Found);
  }
}

// A second report with the same title and date gets " (2)" before the extension instead of
// overwriting the first; both are handed to the opener.
TEST_F(ExcelReportTest, NewFilesNeverReplaceOneAndAreOpened) {
  const std::string path = folder_.Path() + "/t.xlsx";
  WriteTemplate(path, {{"{B}[FullName]"}, {"<END>"}});
  const std::vector<TConst> params = {{"FullName", V::OfText("Ёлкина Ольга")}};
  const std::string first = ExcelReport(path, {}, params, true, Delivery());
  const std::string second = ExcelReport(path, {}, params, true, Delivery());
  EXPECT_EQ(first, folder_.Path() + "/Карточка успеваемости Ёлкина_Ольга 08.03.2026.xlsx");
  EXPECT_EQ(second, folder_.Path() + "/Карточка успеваемости Ёлкина_Ольга 08.03.2026 (2).xlsx");
  EXPECT_EQ(opened_, (std::vector<std::string>{first, second}));
  EXPECT_EQ(Workbook(first).Sheet(1).CellText(1, 1), "Ёлкина Ольга");
  EXPECT_TRUE(shown_.empty());
}

// Asked where to save: the documents folder and the report's name are proposed; the file goes
// where the user says (".xlsx" added to a bare name) and is opened; a cancel writes nothing.
TEST_F(ExcelReportTest, TheUserChoosesWhereTheReportGoes) {
  const std::string path = folder_.Path() + "/t.xlsx";
  WriteTemplate(path, {{"<END>"}});
  fs::create_directory(folder_.Path() + "/out");
  struct {
    const char* id;
    std::optional<std::string> answer;
    std::string written;
  } cases[] = {
      {"a name of the user's", folder_.Path() + "/out/ведомость", folder_.Path() + "/out/ведомость.xlsx"},
      {"cancelled", std::nullopt, ""},
      {"into the templates' folder", folder_.Path() + "/mine.xlsx", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    opened_.clear();
    std::vector<std::string> proposed;
    TReportDelivery delivery = Delivery();
    // Returning std::nullopt stands for a cancelled dialog; every case must still be offered the
    // same proposed path in the documents folder.
    delivery.ChooseFile = [&](const std::string& name) {
      proposed.push_back(name);
      return c.answer;
    };
    // The third answer points into the folder that holds the template; the expected result there
    // is an empty path with nothing written.
    EXPECT_EQ(ExcelReport(path, {}, {}, true, delivery), c.written);
    EXPECT_EQ(proposed, std::vector<std::string>{folder_.Path() + "/Карточка успеваемости Ёлкина_Ольга 08.03.2026.xlsx"});
    EXPECT_EQ(opened_, c.written.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.written});
    if (!c.written.empty()) {
      EXPECT_TRUE(fs::exists(c.written));
    }
  }
  EXPECT_FALSE(fs::exists(folder_.Path() + "/mine.xlsx"));
  // The proposed default name is only a suggestion: when the user answers, nothing is written
  // under it.
  EXPECT_FALSE(fs::exists(folder_.Path() + "/Карточка успеваемости Ёлкина_Ольга 08.03.2026.xlsx"));
}

TEST_F(ExcelReportTest, FileThatNothingOpensIsNamedInAMessage) {
  const std::string path = folder_.Path() + "/t.xlsx";
  WriteTemplate(path, {{"<END>"}});
  // With no viewer the file still stays on disk, and its path is named in a single message.
  opens_ = false;
  const std::string written = ExcelReport(path, {}, {}, true, Delivery());
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].Text, "Отчет сохранен в файле\r" + written + "\rПрограмма для его просмотра не найдена.");
  EXPECT_TRUE(fs::exists(written));
}

// PATH is narrowed to the empty temporary folder, so no xdg-open can be found; the call must
// report failure rather than wait. EXPECT_FALSE does not return early, so PATH is always restored.
TEST_F(ExcelReportTest, XdgOpenMissingIsAFailureNotAHang) {
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", folder_.Path().c_str(), 1);
  EXPECT_FALSE(XdgOpen(folder_.Path() + "/x.xlsx"));
  setenv("PATH", oldPath.c_str(), 1);
}

// HOME and XDG_CONFIG_HOME are redirected into the temporary folder, so the user-dirs file read is
// the one written here.
TEST_F(ExcelReportTest, DocumentsFolderComesFromTheUserDirsElseHome) {
  if (system("command -v xdg-user-dir >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdg-user-dir is not installed";
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string config = folder_.Path() + "/config";
  fs::create_directories(config);
  setenv("HOME", folder_.Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n";
  EXPECT_EQ(DocumentsFolder(), folder_.Path() + "/Документы");
  // The Документы folder did not exist before the call, so DocumentsFolder must create it.
  EXPECT_TRUE(fs::is_directory(DocumentsFolder()));
  fs::remove(config + "/user-dirs.dirs");
  EXPECT_EQ(DocumentsFolder(), folder_.Path());  // no setting: xdg-user-dir answers with home
  setenv("HOME", oldHome.c_str(), 1);
  if (oldConfig) setenv("XDG_CONFIG_HOME", oldConfig, 1);
  else unsetenv("XDG_CONFIG_HOME");
}

// The group sheet's template with three students (two in one city, one without a city). Each
// student's number of debts comes with the rows: Петров's empty mark is in his current session
// and is no debt.
std::string FillGroupSheet(const std::string& out, bool leaveOpen, TReportDelivery delivery) {
  // Builds one data row in the order of the column names below; account and session are numbers,
  // the rest as given.
  const auto row = [](double account, V city, const char* name, double session, const char* discipline,
                      const char* kind, V project, V mark, double debts) {
    return std::vector<V>{V::OfNumber(account), city,         V::OfText(name), V::OfNumber(session),
                          V::OfText(discipline), V::OfText(kind), project,      mark,
                          V::OfNumber(debts)};
  };
  // The debts column repeats a student's count on each of their rows: Ёлкина's three rows each
  // carry 1, and the footer shows 1, not the sum of 3.
  TMemoryDataSet data(
      {"id_account", "city", "full_name", "ses_num", "dname", "mname", "project", "mark", "debts"},
      {row(7, V::OfText("Омск"), "Ёлкина Ольга", 1, "Физика", "экзамен", V::Null(), V::OfText("5"), 1),
       row(7, V::OfText("Омск"), "Ёлкина Ольга", 1, "Право", "зачет", V::OfText("К/р"), V::OfText("зач"), 1),
       row(7, V::OfText("Омск"), "Ёлкина Ольга", 2, "История", "экзамен", V::Null(), V::OfText("2"), 1),
       row(9, V::OfText("Омск"), "Петров Пётр", 1, "Физика", "экзамен", V::Null(), V::Null(), 0),
       row(11, V::Null(), "Сидоров Иван", 1, "Физика", "экзамен", V::Null(), V::OfNumber(4), 0)});
  // A delivery with OutFile set writes exactly that path; the tests below expect it returned and
  // not opened.
  delivery.OutFile = out;
  return ExcelReport(std::string(VESK_SOURCE_DIR) + "/assets/templates/rep_grp.xlsx", {&data},
                     {{"GroupName", V::OfText("ИВТ-21")}, {"FName", V::OfText("Информатика")},
                      {"Date", V::OfDate(EncodeDate(2026, 3, 8))}},
                     leaveOpen, delivery);
}

TEST_F(ExcelReportTest, GroupSheetReadBackByOpenpyxl) {
  if (!HavePythonOffice()) GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
  const std::string out = folder_.Path() + "/sheet.xlsx";
  ASSERT_EQ(FillGroupSheet(out, true, Delivery()), out);
  EXPECT_TRUE(opened_.empty());  // a file asked for by name is not shown
  // The script tags each cell of columns A to E with its Python type, so a number written as text
  // ("5") is told apart from a number (4), then lists the merged ranges and the date cell's
  // format.
  WriteBytes(folder_.Path() + "/read.py",
             "import openpyxl,sys\n"
             "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
             "for row in ws.iter_rows(min_row=1,max_row=ws.max_row):\n"
             "  print('|'.join('' if c.value is None else type(c.value).__name__+':'+str(c.value) for c in row[:5]).rstrip('|'))\n"
             "print('merged', sorted(str(r) for r in ws.merged_cells.ranges))\n"
             "print('format', ws['E2'].number_format)\n");
  int status = 0;
  const std::string text =
      RunCommand("/usr/bin/python3 '" + folder_.Path() + "/read.py' '" + out + "' 2>&1", status);
  ASSERT_EQ(status, 0) << text;
  // Rows 1 to 6 come from the template's header. Each student then takes a head row, one row per
  // discipline and a footer, so the heads fall on rows 7, 12 and 15, matching the merged B:D
  // ranges. Сидоров's null city leaves column A empty.
  const std::string expected =
      "str:Ведомость успеваемости группы\n"
      "str:Группа:|str:ИВТ-21||str:Дата:|datetime:2026-03-08 00:00:00\n"
      "str:Специальность:|str:Информатика\n"
      "\n"
      "str:Сессия|str:Дисциплина|str:Форма контроля|str:К/р|str:Оценка\n"
      "\n"
      "str:Омск|str:Ёлкина Ольга|||str:Оценка\n"
      "int:1|str:Физика|str:экзамен||str:5\n"
      "int:1|str:Право|str:зачет|str:К/р|str:зач\n"
      "int:2|str:История|str:экзамен||str:2\n"
      "|||str:Долгов:|int:1\n"
      "str:Омск|str:Петров Пётр|||str:Оценка\n"
      "int:1|str:Физика|str:экзамен\n"
      "|||str:Долгов:|int:0\n"
      "|str:Сидоров Иван|||str:Оценка\n"
      "int:1|str:Физика|str:экзамен||int:4\n"
      "|||str:Долгов:|int:0\n"
      "merged ['A1:E1', 'B12:D12', 'B15:D15', 'B3:E3', 'B7:D7']\n"
      "format DD.MM.YYYY\n";
  EXPECT_EQ(text, expected);
}

TEST_F(ExcelReportTest, LibreOfficeOpensTheSheetAndCountsTheDebts) {
  if (!OfficeConverterFound()) GTEST_SKIP() << "soffice is not installed";
  const std::string out = folder_.Path() + "/sheet.xlsx";
  ASSERT_EQ(FillGroupSheet(out, true, Delivery()), out);
  // The filter options ask LibreOffice for comma-separated values quoted with '"' and encoded as
  // UTF-8. The file therefore holds the values Calc computed for the footers.
  const std::string csv = ConvertWithOffice(out, "csv:Text - txt - csv (StarCalc):44,34,76", folder_.Path() + "/csv",
                                            kSaveErrorPrefix);
  const std::string text = FileBytes(csv);
  // The footers show the counts the data bring: Ёлкина 1, Петров and Сидоров none.
  std::vector<std::string> debts;
  const std::string_view label = "Долгов:,";
  // Each match takes the text after "Долгов:," up to the line's end, which works because the count
  // is the last cell of its row.
  for (std::size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1))
    debts.push_back(text.substr(at + label.size(), text.find('\n', at) - at - label.size()));
  EXPECT_EQ(debts, (std::vector<std::string>{"1", "0", "0"})) << text;
  EXPECT_NE(text.find("2,История,экзамен,,2\n"), std::string::npos) << text;
}

// leaveOpen false means print preview: a PDF named after the title and the date is written and
// handed to the opener instead of the workbook.
TEST_F(ExcelReportTest, PrintPreviewIsShownAsPdf) {
  if (!OfficeConverterFound()) GTEST_SKIP() << "soffice is not installed";
  const std::string path = folder_.Path() + "/t.xlsx";
  WriteTemplate(path, {{"{B}[FullName]"}, {"<END>"}});
  const std::string shown = ExcelReport(path, {}, {{"FullName", V::OfText("Ёлкина")}}, false, Delivery());
  EXPECT_TRUE(shown.ends_with(" 08.03.2026.pdf")) << shown;
  EXPECT_TRUE(FileBytes(shown).starts_with("%PDF"));
  EXPECT_EQ(opened_, std::vector<std::string>{shown});
}

}  // namespace
