// The student card and the group sheet against the private test database: a student without
// marks still gets every discipline of the plan, a passed pass/fail discipline reads "зачтено"
// on the card and "зач" on the sheet, the sheet has a block per student with the debts'
// formula, and the vesk-admin commands write the same files or say why not.
#include "reports/student_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/db/test_database.h"
#include "platform/office/office_convert.h"
#include "platform/office/office_test_util.h"
#include "platform/office/workbook.h"
#include "platform/office/zip_package.h"
#include "platform/text/encoding.h"
#include "reports/report_kinds.h"
#include "reports/report_text.h"

namespace {

void Exec(Connection& connection, const std::string& sql) {
  Command command(connection);
  command.SetSQL(sql);
  command.Execute();
}

int Insert(Connection& connection, const std::string& sql) {
  Exec(connection, sql);
  Query query(connection);
  query.SetSQL("select LAST_INSERT_ID() as id");
  query.Open();
  return query.FieldByName("id").AsInteger();
}

// Column A..E of every row of the report's sheet, as text ('|'-joined, trailing blanks cut).
std::vector<std::string> ReportLines(const std::string& path) {
  Workbook book(path);
  const TWorksheet& sheet = book.Sheet(1);
  std::vector<std::string> lines;
  for (int row = 1; row <= sheet.UsedRange().LastRow; ++row) {
    std::string line;
    for (int column = 1; column <= 5; ++column) {
      const TCellValue value = sheet.Cell(row, column);
      line += (column > 1 ? "|" : "") + (value.Formula.empty() ? sheet.CellText(row, column) : "=" + value.Formula);
    }
    while (!line.empty() && line.back() == '|') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A speciality with four disciplines in two sessions, a group of two students in two cities:
// Ёлкина has a passed pass/fail discipline (4), an exam with 5 and one with 2; Абрамов has no marks.
// One discipline's name holds characters CP1251 lacks: the card and the sheet show it exactly.
class StudentReportsDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    // The reports run on the client's account in a director's session; the test's rows are
    // written as root.
    OpenTestDbAsRoot(root_);
    OpenTestDb(db_);
    OpenTestSession(db_, 3);
    faculty_ = Insert(root_, "insert into ravn.faculties(fname) values ('Отчеты: факультет')");
    speciality_ = Insert(root_, "insert into ravn.faculties(fname, id_parent) values ('Отчеты: специальность', " +
                                  std::to_string(faculty_) + ")");
    group_ = Insert(root_, "insert into ravn.`groups`(gname, id_faculty, cdate) values ('ОТЧ-1', " +
                             std::to_string(speciality_) + ", '2025-09-01')");
    for (const char* city : {"Омск", "Тара"})
      cities_.push_back(Insert(root_, std::string("insert into ravn.dealership(city) values ('") + city + "')"));
    const std::vector<std::pair<const char*, int>> students = {{"Ёлкина", cities_[1]}, {"Абрамов", cities_[0]}};
    for (const auto& [name, city] : students) {
      const int account = Insert(root_, std::string("insert into ravn.accounts_list(aname, apsw, id_priv) values ('rep_") +
                                          std::to_string(faculty_) + "_" + std::to_string(accounts_.size()) +
                                          "', '1234567890abcdef', 4)");
      Exec(root_, "insert into ravn.accounts_info(id_account, last_name, first_name, middle_name, id_dealership) values (" +
                    std::to_string(account) + ", '" + name + "', 'Ольга', 'Ивановна', " + std::to_string(city) + ")");
      Exec(root_, "insert into ravn.group_struct(id_account, id_group) values (" + std::to_string(account) + ", " +
                    std::to_string(group_) + ")");
      accounts_.push_back(account);
    }
    struct TPlan {
      const char* Name;
      int Session, MarkType, Mark;  // Mark 0: none
    };
    for (const TPlan& plan : {TPlan{"Математика × Физика: α ≤ β", 1, 1, 4}, TPlan{"История", 1, 2, 5},
                              TPlan{"Химия", 2, 2, 2}, TPlan{"Право", 2, 1, 0}}) {
      const int discipline =
          Insert(root_, std::string("insert into ravn.disciplines(dname) values ('") + plan.Name + "')");
      disciplines_.push_back(discipline);
      const int planned = Insert(root_, "insert into ravn.discipline_to(id_faculty, session, id_discipline, project, "
                                      "id_mark_type) values (" + std::to_string(speciality_) + ", " +
                                          std::to_string(plan.Session) + ", " + std::to_string(discipline) + ", " +
                                          (plan.Session == 2 ? "'К/р'" : "null") + ", " +
                                          std::to_string(plan.MarkType) + ")");
      planned_.push_back(planned);
      if (plan.Mark)
        Exec(root_, "insert into ravn.marks(mark, id_account, id_discipline_to) values (" + std::to_string(plan.Mark) +
                      ", " + std::to_string(accounts_[0]) + ", " + std::to_string(planned) + ")");
    }
  }

  void TearDown() override {
    if (!root_.Connected()) return;
    for (int planned : planned_) Exec(root_, "delete from ravn.discipline_to where id = " + std::to_string(planned));
    for (int discipline : disciplines_) Exec(root_, "delete from ravn.disciplines where id = " + std::to_string(discipline));
    for (int account : accounts_) {
      Exec(root_, "delete from ravn.group_struct where id_account = " + std::to_string(account));
      Exec(root_, "delete from ravn.accounts_list where id = " + std::to_string(account));
    }
    for (int city : cities_) Exec(root_, "delete from ravn.dealership where id = " + std::to_string(city));
    Exec(root_, "delete from ravn.`groups` where id = " + std::to_string(group_));
    Exec(root_, "delete from ravn.faculties where id = " + std::to_string(speciality_));
    Exec(root_, "delete from ravn.faculties where id = " + std::to_string(faculty_));
  }

  std::string Templates() const { return std::string(VESK_SOURCE_DIR) + "/assets/templates"; }

  // The card's discipline rows (session|name|form|project|mark), sorted: the card's query has no order.
  std::vector<std::string> CardRows(int account, const std::string& name) {
    TReportDelivery delivery;
    delivery.OutFile = folder_.Path() + "/card" + std::to_string(account) + ".xlsx";
    EXPECT_EQ(ReportStudentCard(db_, account, name, delivery, Templates()), delivery.OutFile);
    std::vector<std::string> lines = ReportLines(delivery.OutFile);
    EXPECT_EQ(lines.at(1), "Студент:|" + name);
    EXPECT_EQ(lines.at(2), "Группа:|ОТЧ-1");
    EXPECT_EQ(lines.at(3), "Специальность:|Отчеты: специальность");
    std::vector<std::string> rows(lines.begin() + 6, lines.end());
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  Connection root_, db_;
  TTempFolder folder_;
  int faculty_ = 0, speciality_ = 0, group_ = 0;
  std::vector<int> cities_, accounts_, disciplines_, planned_;
};

TEST_F(StudentReportsDb, CardListsThePlanWithTheStudentsMarks) {
  EXPECT_EQ(CardRows(accounts_[0], "Ёлкина Ольга Ивановна"),
            (std::vector<std::string>{"1|История|экзамен||5", "1|Математика × Физика: α ≤ β|зачет||зачтено",
                                      "2|Право|зачет|К/р", "2|Химия|экзамен|К/р|2"}));
  // Without marks every discipline is still there, with its mark empty.
  EXPECT_EQ(CardRows(accounts_[1], "Абрамов Ольга Ивановна"),
            (std::vector<std::string>{"1|История|экзамен", "1|Математика × Физика: α ≤ β|зачет",
                                      "2|Право|зачет|К/р", "2|Химия|экзамен|К/р"}));
}

TEST_F(StudentReportsDb, GroupSheetCommandWritesABlockPerStudent) {
  // The group is in its third session: the plan's third (current) and fourth sessions owe nothing yet.
  Exec(root_, "update ravn.`groups` set cdate = curdate() - interval 13 month where id = " + std::to_string(group_));
  for (const auto& [name, session] : {std::pair{"Логика", 3}, std::pair{"Этика", 4}}) {
    disciplines_.push_back(Insert(root_, std::string("insert into ravn.disciplines(dname) values ('") + name + "')"));
    planned_.push_back(Insert(root_, "insert into ravn.discipline_to(id_faculty, session, id_discipline, id_mark_type) "
                                   "values (" + std::to_string(speciality_) + ", " + std::to_string(session) + ", " +
                                       std::to_string(disciplines_.back()) + ", 2)"));
  }
  const std::string out = folder_.Path() + "/sheet.xlsx";
  TReportDelivery delivery;
  delivery.OutFile = out;
  delivery.Show = false;
  ASSERT_EQ(FindReportKind("group-sheet")->Run(db_, {.Group = group_}, delivery, Templates()), out);
  std::vector<std::string> lines = ReportLines(out);
  ASSERT_GE(lines.size(), 18u);
  EXPECT_EQ(lines[1].substr(0, lines[1].rfind('|')), "Группа:|ОТЧ-1||Дата:");
  EXPECT_EQ(lines[2], "Специальность:|Отчеты: специальность");
  // Омск before Тара; in each block the plan by session and name; "зач" for the passed pass/fail.
  const std::vector<std::string> blocks(lines.begin() + 6, lines.end());
  EXPECT_EQ(blocks, (std::vector<std::string>{
                        "Омск|Абрамов Ольга Ивановна|||Оценка",
                        "1|История|экзамен",
                        "1|Математика × Физика: α ≤ β|зачет",
                        "2|Право|зачет|К/р",
                        "2|Химия|экзамен|К/р",
                        "3|Логика|экзамен",
                        "4|Этика|экзамен",
                        "|||Долгов:|4",  // the four rows of sessions 1 and 2, none of 3 and 4
                        "Тара|Ёлкина Ольга Ивановна|||Оценка",
                        "1|История|экзамен||5",
                        "1|Математика × Физика: α ≤ β|зачет||зач",
                        "2|Право|зачет|К/р",
                        "2|Химия|экзамен|К/р|2",
                        "3|Логика|экзамен",
                        "4|Этика|экзамен",
                        "|||Долгов:|2",  // a 2 and no mark
                    }));
  if (!OfficeConverterFound()) return;
  const std::string csv =
      FileBytes(ConvertWithOffice(out, "csv:Text - txt - csv (StarCalc):44,34,76", folder_.Path() + "/csv", ""));
  EXPECT_NE(csv.find("Долгов:,4\n"), std::string::npos) << csv;  // Абрамов: no marks at all
  EXPECT_NE(csv.find("Долгов:,2\n"), std::string::npos) << csv;  // Ёлкина: a 2 and no mark
}

// What printing needs, read back from the saved workbooks: A4 one page wide (the group sheet
// landscape), the table's heading on every page (as absolute rows: LibreOffice repeats nothing
// for "5:5"), the print area over the filled rows of the columns the user sees, and a first
// column wide enough for "Специальность:" and a city.
TEST_F(StudentReportsDb, ReportsKeepTheirPageSetupForPrinting) {
  struct {
    const char* id;
    std::string sheetName, orientation, titleRows;
  } cases[] = {
      {"card", "Карточка", "portrait", "$6:$6"},
      {"sheet", "Ведомость", "landscape", "$5:$5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TReportDelivery delivery;
    delivery.OutFile = folder_.Path() + "/" + c.id + ".xlsx";
    if (std::string(c.id) == "card")
      ReportStudentCard(db_, accounts_[0], "Ёлкина Ольга Ивановна", delivery, Templates());
    else
      ReportGroupSheet(db_, group_, delivery, Templates());
    const TZipPackage package = TZipPackage::OpenFile(delivery.OutFile, TPackageKind::Excel);
    const std::string book = package.Read("xl/workbook.xml"), sheet = package.Read("xl/worksheets/sheet1.xml");
    for (const std::string& setup : {"orientation=\"" + c.orientation + "\"", std::string("paperSize=\"9\""),
                                     std::string("fitToWidth=\"1\""), std::string("fitToHeight=\"0\""),
                                     std::string("fitToPage=\"1\"")})
      EXPECT_NE(sheet.find(setup), std::string::npos) << setup;
    EXPECT_NE(sheet.find("<pageMargins "), std::string::npos);
    EXPECT_NE(book.find("'" + c.sheetName + "'!" + c.titleRows + "</definedName>"), std::string::npos) << book;
    // Down to the row under the last one filled (the template's end row, empty now).
    const int lastRow = Workbook(delivery.OutFile).Sheet(1).UsedRange().LastRow;
    EXPECT_NE(book.find("'" + c.sheetName + "'!$A$1:$E$" + std::to_string(lastRow + 1) + "</definedName>"),
              std::string::npos)
        << book;
    EXPECT_GE(Workbook(delivery.OutFile).Sheet(1).ColumnWidth(1), 15.0);
  }
}

TEST_F(StudentReportsDb, GroupWithNothingToListGetsAMessageAndNoFile) {
  const int empty = Insert(root_, "insert into ravn.`groups`(gname, id_faculty, cdate) values ('ОТЧ-пусто', " +
                                    std::to_string(speciality_) + ", '2025-09-01')");
  TReportDelivery delivery;
  delivery.OutFile = folder_.Path() + "/empty.xlsx";
  try {
    ReportGroupSheet(db_, empty, delivery, Templates());
    ADD_FAILURE() << "no error";
  } catch (const ReportError& error) {
    EXPECT_STREQ(error.what(), "В группе ОТЧ-пусто нет студентов: ведомость не составлена.");
  }
  EXPECT_FALSE(std::filesystem::exists(delivery.OutFile));
  Exec(root_, "delete from ravn.`groups` where id = " + std::to_string(empty));
}

TEST_F(StudentReportsDb, ReportsSayWhatIsMissing) {
  struct TCase {
    const char* Report;
    TReportIds Ids;
    std::string Error;
  };
  // A staff account with personal data gets no card.
  const int staff = Insert(root_, std::string("insert into ravn.accounts_list(aname, apsw, id_priv) values ('rep_") +
                                    std::to_string(faculty_) + "_staff', '1234567890abcdef', 2)");
  accounts_.push_back(staff);
  Exec(root_, "insert into ravn.accounts_info(id_account, last_name, first_name, middle_name) values (" +
                std::to_string(staff) + ", 'Соколова', 'Ирина', 'Павловна')");
  const std::vector<TCase> cases = {
      {"student-card", {.Account = 999999999}, "Студент с кодом 999999999 не найден."},
      {"student-card", {.Account = staff}, "Учётная запись с кодом " + std::to_string(staff) + " - это не студент."},
      {"group-sheet", {.Group = 999999999}, "Группа с кодом 999999999 не найдена."},
  };
  TReportDelivery delivery;
  delivery.OutFile = folder_.Path() + "/x.xlsx";
  delivery.Show = false;
  std::vector<std::string> told;
  delivery.Message = [&](TReportNote, const std::string&, const std::string& text) { told.push_back(text); };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Error);
    try {
      FindReportKind(c.Report)->Run(db_, c.Ids, delivery, Templates());
      ADD_FAILURE() << "no error";
    } catch (const ReportError& error) {
      EXPECT_EQ(error.what(), c.Error);
    }
  }
  // A template that is not there is named, and nothing is written.
  EXPECT_EQ(FindReportKind("student-card")->Run(db_, {.Account = accounts_[0]}, delivery, folder_.Path()), "");
  EXPECT_EQ(told, std::vector<std::string>{"Шаблон отчета не найден.\r" + folder_.Path() + "/rep_stu.xlsx"});
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/x.xlsx"));
}

}  // namespace
