// The student-list import against the private test database, on the fixture table
// (tests/fixtures/enrol/students.docx and its copy saved by LibreOffice Writer): logins from
// the largest id, messages, skipped rows, a reused account with its data replaced, rows that
// fail whole with nothing written back, a read-only document, a lost connection, the passwords
// logging in, and the command and the window program's form of the import.
#include "testing/student_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "session/login.h"
#include "session/password_hash.h"
#include "session/session.h"
#include "platform/db/test_database.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "screens/import_dialogs.h"
#include "platform/office/word_document.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "testing/enrol_db/enrol_db.h"
#include "admin/admin_command.h"

namespace fs = std::filesystem;

namespace {

const char* const kFixtures[] = {"students.docx", "students_libreoffice.docx"};

class StudentImport : public TEnrolDbTest {
 protected:
  void SetUp() override {
    TEnrolDbTest::SetUp();
    if (IsSkipped()) return;
    GroupId = AddGroup("ЭНР-1");
    // The account that row 7 names, with personal data and a group that the import replaces.
    Exec("insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values ('enrtest_existing', "
         "'F00DF00DF00DF00D', 1, 4)");
    ExistingId = IntOf("select id from ravn.accounts_list where aname='enrtest_existing'");
    Exec("insert into ravn.accounts_info(id_account, last_name, contract) values (" + std::to_string(ExistingId) +
         ", 'Старая', 'Д-100')");
    Exec("insert into ravn.group_struct(id_account, id_group) values (" + std::to_string(ExistingId) + ", 0)");
    LargestId = IntOf("select Max(id) from ravn.accounts_list");
  }

  TStudentImportResult Import(const std::string& path, std::uint32_t seed = 1,
                              const TDocumentSaveOptions& saving = {}) {
    TRandom random(seed);
    Messages.clear();
    return ImportStudentList(Db, path, random, [this](const std::string& m) { Messages.push_back(m); }, saving);
  }

  int GroupId = 0;
  int ExistingId = 0;
  int LargestId = 0;
  std::vector<std::string> Messages;
};

TEST_F(StudentImport, RowsBecomeAccountsAndTheDocumentTheirList) {
  for (const char* fixture : kFixtures) {
    SCOPED_TRACE(fixture);
    Cleanup();
    SetUp();
    const std::string path = CopyFixture(fixture);
    const TStudentImportResult result = Import(path);
    const int base = LargestId + 10000;

    EXPECT_EQ(Messages, (std::vector<std::string>{"Не найдено РИА \"Энрград\"",
                                                  "Не найдена группа \"ЭНР-НЕТ\". Строка пропущена.",
                                                  "Не найден логин \"enrtest_nobody\". Строка пропущена."}));
    EXPECT_EQ(result.RowsImported, 4);
    EXPECT_EQ(result.AccountsCreated, 3);
    EXPECT_EQ(result.AccountsReused, 1);
    // A row whose group is not found creates nothing: staff could never find such a student.
    const std::vector<std::pair<int, std::string>> skipped = {{4, "в ФИО меньше двух слов: \"Иванов\""},
                                                              {6, "не найдена группа \"ЭНР-НЕТ\""},
                                                              {8, "не найден логин \"enrtest_nobody\""}};
    ASSERT_EQ(result.Skipped.size(), skipped.size());
    for (std::size_t i = 0; i < skipped.size(); ++i) {
      EXPECT_EQ(result.Skipped[i].Row, skipped[i].first);
      EXPECT_EQ(result.Skipped[i].Reason, skipped[i].second);
    }
    EXPECT_TRUE(result.Saving.Saved && result.Saving.InPlace);

    // Same initials in rows 2 and 3 still differ by their numbers; Latin initials give the number alone.
    const std::map<int, std::string> logins = {{2, "pis" + std::to_string(base + 1)},
                                               {3, "pis" + std::to_string(base + 2)},
                                               {5, std::to_string(base + 4)}};
    ASSERT_EQ(result.Issued.size(), logins.size());
    WordDocument document(path);
    const TWordTable table = document.Table(1);
    TSession session;
    OpenTestDb(session.MainConnection);
    for (const TIssuedAccount& issued : result.Issued) {
      SCOPED_TRACE(issued.Row);
      EXPECT_EQ(issued.Login, logins.at(issued.Row));
      EXPECT_EQ(table.Cell(issued.Row, 7).Text(), issued.Login + "\r\a");
      EXPECT_EQ(table.Cell(issued.Row, 8).Text(), issued.Password + "\r\a");
      EXPECT_EQ(TextOf("select apsw from ravn.accounts_list where aname='" + issued.Login + "'"),
                PasswordHash(issued.Password));
      EXPECT_EQ(IntOf("select Count(*) from ravn.accounts_list where aname='" + issued.Login +
                      "' and is_active=1 and id_priv=4"), 1);
      EXPECT_EQ(CheckLogin(session, issued.Login, issued.Password).RoleCode, "STU");
    }
    // Nothing for the skipped rows, in the database or in the document.
    for (const int row : {4, 6, 8}) EXPECT_EQ(table.Cell(row, 8).Text(), "\r\a");
    EXPECT_EQ(table.Cell(8, 7).Text(), "enrtest_nobody\r\a");
    EXPECT_EQ(IntOf("select Count(*) from ravn.accounts_info where contract in ('Д-103', 'Д-105', 'Д-107')"), 0);
    EXPECT_EQ(IntOf("select Count(*) from ravn.accounts_list where id>" + std::to_string(LargestId)), 3);

    // The names split at runs of blanks; the city created once and used by every row.
    const int pavlov = IntOf("select id from ravn.accounts_list where aname='" + logins.at(3) + "'");
    EXPECT_EQ(TextOf("select Concat(last_name, '|', first_name, '|', middle_name, '|', home_address, '|', phones, "
                     "'|', contract) from ravn.accounts_info where id_account=" + std::to_string(pavlov)),
              "Павлов|Игорь|Семёнович|ул. Южная, 2|8-900-000-00-02|Д-102");
    EXPECT_EQ(IntOf("select Count(*) from ravn.dealership where city='Энрград'"), 1);
    EXPECT_EQ(IntOf("select Count(*) from ravn.accounts_info ai join ravn.dealership d on d.id=ai.id_dealership "
                    "where d.city='Энрград'"), 4);
    // Group found whatever its case.
    EXPECT_EQ(IntOf("select id_group from ravn.group_struct where id_account=" + std::to_string(pavlov)), GroupId);

    // The existing account: one personal-data row and one membership, both replaced; no password.
    const std::string existing = std::to_string(ExistingId);
    EXPECT_EQ(TextOf("select Concat(Count(*), '|', Max(last_name), '|', Max(home_address)) from ravn.accounts_info "
                     "where id_account=" + existing), "1|Ёлкина|ул. Новая, 7");
    EXPECT_EQ(TextOf("select Concat(Count(*), '|', Max(id_group)) from ravn.group_struct where id_account=" + existing),
              "1|" + std::to_string(GroupId));
    EXPECT_EQ(TextOf("select apsw from ravn.accounts_list where id=" + existing), "F00DF00DF00DF00D");
    EXPECT_EQ(table.Cell(7, 8).Text(), "\r\a");

    const std::string summary = StudentImportSummary(result);
    EXPECT_NE(summary.find("Импортировано строк: 4 (новых учётных записей: 3, существующих: 1)."), std::string::npos);
    EXPECT_NE(summary.find("\rстрока 4: в ФИО меньше двух слов"), std::string::npos);
    EXPECT_NE(summary.find("\rстрока 6: не найдена группа \"ЭНР-НЕТ\""), std::string::npos);
    EXPECT_NE(summary.find("\rстрока 8: не найден логин \"enrtest_nobody\""), std::string::npos);
  }
}

// A student with no patronymic ("Новикова Дарья") is enrolled, with an empty patronymic and the
// initials of the two words in the login; one word is still not a name.
TEST_F(StudentImport, ANameOfTwoWordsIsEnrolledWithoutAPatronymic) {
  const std::string path = CopyFixture("students.docx");
  {
    WordDocument document(path);
    document.Table(1).Cell(4, 2).SetText("Новикова  Дарья");
    document.Save();
  }
  const TStudentImportResult result = Import(path);
  EXPECT_EQ(result.RowsImported, 5);
  ASSERT_EQ(result.Skipped.size(), 2u);
  EXPECT_EQ(result.Skipped[0].Row, 6);
  const std::string login = "nd" + std::to_string(LargestId + 10000 + 3);
  EXPECT_EQ(TextOf("select Concat(ai.last_name, '|', ai.first_name, '|', ai.middle_name, '|', ai.contract) from "
                   "ravn.accounts_info ai join ravn.accounts_list al on al.id=ai.id_account where al.aname='" + login + "'"),
            "Новикова|Дарья||Д-103");
  WordDocument document(path);
  EXPECT_EQ(document.Table(1).Cell(4, 7).Text(), login + "\r\a");
}

// A text longer than its column is named with its row before anything of the row is written
// (no account, no city, no login in the document), and the rows after it go on.
TEST_F(StudentImport, TextsLongerThanTheirColumnsAreNamedAndWriteNothing) {
  const std::string path = CopyFixture("students_cells.docx");
  const TStudentImportResult result = Import(path);
  std::vector<std::pair<int, std::string>> skipped;
  for (const TSkippedRow& row : result.Skipped) skipped.emplace_back(row.Row, row.Reason);
  EXPECT_EQ(skipped, (std::vector<std::pair<int, std::string>>{{2, "фамилия длиннее 64 знаков"},
                                                               {3, "город РИА длиннее 100 знаков"},
                                                               {4, "адрес длиннее 255 знаков"},
                                                               {5, "телефоны длиннее 128 знаков"},
                                                               {6, "договор длиннее 64 знаков"}}));
  EXPECT_EQ(result.AccountsCreated, 1);
  EXPECT_EQ(IntOf("select Count(*) from ravn.accounts_list where id>" + std::to_string(LargestId)), 1);
  EXPECT_EQ(TextOf("select group_concat(city) from ravn.dealership where city like 'Энр%'"), "Энрград");
  WordDocument document(path);
  for (int r = 2; r <= 6; ++r) EXPECT_EQ(document.Table(1).Cell(r, 7).Text(), "\r\a") << r;
}

TEST_F(StudentImport, ALaterImportStartsFromTheNewLargestId) {
  Import(CopyFixture("students.docx", "first.docx"));
  const int largest = IntOf("select Max(id) from ravn.accounts_list");
  const TStudentImportResult second = Import(CopyFixture("students.docx", "second.docx"));
  ASSERT_FALSE(second.Issued.empty());
  EXPECT_EQ(second.Issued[0].Row, 2);
  EXPECT_EQ(second.Issued[0].Login, "pis" + std::to_string(largest + 10001));
  // The city made by the first import is found: no message about it now.
  EXPECT_EQ(Messages.size(), 2u);
  EXPECT_EQ(IntOf("select Count(*) from ravn.dealership where city='Энрград'"), 1);
}

// A row the server refuses halfway leaves no account and nothing in the document; the rows
// around it are imported.
TEST_F(StudentImport, ARowThatFailsHalfwayWritesNothingAnywhere) {
  RefuseInsertsOf("accounts_info", "new.last_name = 'Павлов'");
  const std::string path = CopyFixture("students.docx");
  const TStudentImportResult result = Import(path);
  EXPECT_EQ(result.RowsImported, 3);
  ASSERT_EQ(result.Skipped.size(), 4u);
  EXPECT_EQ(result.Skipped[0].Row, 3);
  EXPECT_NE(result.Skipped[0].Reason.find("enrtest refused"), std::string::npos);
  WordDocument document(path);
  EXPECT_EQ(document.Table(1).Cell(3, 7).Text(), "\r\a");
  EXPECT_EQ(document.Table(1).Cell(3, 8).Text(), "\r\a");
  EXPECT_EQ(IntOf("select Count(*) from ravn.accounts_list where aname='pis" + std::to_string(LargestId + 10002) + "'"), 0);
  EXPECT_EQ(IntOf("select Count(*) from ravn.accounts_list al left join ravn.accounts_info ai on ai.id_account=al.id "
                  "where ai.id is null and al.id>" + std::to_string(LargestId)), 0);
  EXPECT_EQ(document.Table(1).Cell(5, 7).Text(), std::to_string(LargestId + 10004) + "\r\a");
}

// The file cannot be replaced: a copy beside it holds every issued login and password, and the
// summary names it.
TEST_F(StudentImport, AReadOnlyDocumentLeavesANamedCopyWithEveryPassword) {
  const std::string path = CopyFixture("students.docx");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
  const std::string before = FileBytes(path);
  const TStudentImportResult result = Import(path);
  EXPECT_EQ(FileBytes(path), before);
  const std::string copy = Folder.Path + "/students (копия).docx";
  EXPECT_TRUE(result.Saving.Saved);
  EXPECT_FALSE(result.Saving.InPlace);
  EXPECT_EQ(result.Saving.Path, copy);
  ASSERT_EQ(result.Issued.size(), 3u);
  WordDocument document(copy);
  for (const TIssuedAccount& issued : result.Issued) {
    EXPECT_EQ(document.Table(1).Cell(issued.Row, 7).Text(), issued.Login + "\r\a");
    EXPECT_EQ(document.Table(1).Cell(issued.Row, 8).Text(), issued.Password + "\r\a");
  }
  EXPECT_NE(StudentImportSummary(result).find("Документ сохранён в копию: " + copy), std::string::npos);
}

// The server goes away in the middle (here while row 6's message waits for the user): the rows
// written before keep their passwords in the saved document and were told as they were made,
// the rest are named as not done.
TEST_F(StudentImport, ALostConnectionStopsTheImportAndKeepsThePasswordsIssued) {
  const std::string path = CopyFixture("students.docx");
  const long long connectionId = ConnectionId(Db);
  TRandom random(7);
  std::vector<int> told;
  const TStudentImportResult result = ImportStudentList(
      Db, path, random,
      [&](const std::string& message) {
        if (message.find("ЭНР-НЕТ") != std::string::npos) KillConnection(connectionId);
      },
      {}, [&](const TIssuedAccount& issued) { told.push_back(issued.Row); });
  EXPECT_EQ(result.RowsImported, 3);
  ASSERT_EQ(result.Issued.size(), 3u);
  EXPECT_EQ(told, (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(result.Skipped.back().Row, 7);
  EXPECT_EQ(result.StopReason, "нет связи с сервером, строки с 8 по 8 не обработаны");

  EXPECT_TRUE(result.Saving.InPlace);
  WordDocument document(path);
  for (const TIssuedAccount& issued : result.Issued)
    EXPECT_EQ(document.Table(1).Cell(issued.Row, 8).Text(), issued.Password + "\r\a");
  EXPECT_EQ(document.Table(1).Cell(6, 8).Text(), "\r\a");
}

TEST_F(StudentImport, TheCommandPrintsMessagesAndSummaryInUtf8) {
  const std::string path = CopyFixture("students.docx");
  std::ostringstream out, err;
  // Rows 4, 6 and 8 are refused: the exit code says so.
  EXPECT_EQ(RunAdminOn(Db, {"import-students", path}, out, err), 1);
  EXPECT_EQ(err.str(), "vesk-admin import-students: обработаны не все строки; записанные строки сохранены\n");
  const std::string text = out.str();
  // Each new account is printed as its row commits, before the messages of later rows.
  WordDocument written(path);
  auto cell = [&](int row, int column) { return TrimChars(written.Table(1).Cell(row, column).Text(), "\r\a"); };
  EXPECT_EQ(text.rfind("Не найдено РИА \"Энрград\"\nСоздана учётная запись (строка 2): " + cell(2, 7) + " " +
                           cell(2, 8) + "\nСоздана учётная запись (строка 3): ",
                       0),
            0u)
      << out.str();
  EXPECT_NE(text.find("\nНе найдена группа \"ЭНР-НЕТ\". Строка пропущена.\n"), std::string::npos);
  EXPECT_NE(text.find("\nИмпортировано строк: 4 (новых учётных записей: 3, существующих: 1).\n"), std::string::npos);

  // The same document again: its rows now name their accounts, so none is created.
  std::ostringstream out2, err2;
  EXPECT_EQ(RunAdminOn(Db, {"import-students", path}, out2, err2), 1);
  EXPECT_NE(out2.str().find("(новых учётных записей: 0, существующих: 4)"), std::string::npos);

  std::ostringstream out3, err3;
  EXPECT_EQ(RunAdminOn(Db, {"import-students", Folder.Path + "/missing.docx"}, out3, err3), 1);
  EXPECT_EQ(out3.str(), "");
  EXPECT_EQ(err3.str().rfind("vesk-admin import-students: Ошибка при открытии файла: ", 0), 0u) << err3.str();
}

// A staff member's login in a student list is refused: their name and groups stay as they were.
TEST_F(StudentImport, AStaffLoginInTheListIsRefused) {
  Exec("insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values ('enrtest_staff', 'F00D', 1, 2)");
  const int staff = IntOf("select id from ravn.accounts_list where aname='enrtest_staff'");
  Exec("insert into ravn.accounts_info(id_account, last_name) values (" + std::to_string(staff) + ", 'Консультант')");
  const std::string path = CopyFixture("students.docx");
  {
    WordDocument document(path);
    document.Table(1).Cell(7, 7).SetText("ENRTEST_STAFF");
    document.Save();
  }
  const TStudentImportResult result = Import(path);
  EXPECT_EQ(result.AccountsReused, 0);
  ASSERT_EQ(result.Skipped.size(), 4u);
  EXPECT_EQ(result.Skipped[2].Row, 7);
  EXPECT_EQ(result.Skipped[2].Reason, "логин \"ENRTEST_STAFF\" принадлежит сотруднику, а не студенту");
  EXPECT_EQ(TextOf("select group_concat(last_name) from ravn.accounts_info where id_account=" + std::to_string(staff)),
            "Консультант");
  EXPECT_EQ(IntOf("select Count(*) from ravn.group_struct where id_account=" + std::to_string(staff)), 0);
  EXPECT_NE(StudentImportSummary(result).find("(новых учётных записей: 3, существующих: 0)"), std::string::npos);
}

// A login the number would give is taken already (by hand, by another import): the next free
// number is used and no row is lost.
TEST_F(StudentImport, ATakenLoginIsFollowedByTheNextFreeNumber) {
  Exec("insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values ('enrtest_taken', 'F00D', 1, 4)");
  const int largest = IntOf("select Max(id) from ravn.accounts_list");
  Exec("update ravn.accounts_list set aname='pis" + std::to_string(largest + 10001) + "' where id=" +
       std::to_string(largest));
  const TStudentImportResult result = Import(CopyFixture("students.docx"));
  EXPECT_EQ(result.AccountsCreated, 3);
  ASSERT_EQ(result.Issued.size(), 3u);
  EXPECT_EQ(result.Issued[0].Login, "pis" + std::to_string(largest + 10002));
  EXPECT_EQ(result.Issued[1].Login, "pis" + std::to_string(largest + 10003));
  Exec("delete from ravn.accounts_list where id=" + std::to_string(largest));
}

// The window program's form: the file from the open dialog, each message and then the summary
// in a message box; a cancelled dialog does nothing.
TEST_F(StudentImport, TheWindowProgramAsksForTheFileAndShowsEachMessage) {
  const std::string path = CopyFixture("students.docx");
  auto scripted = std::make_unique<TScriptedDialogs>(std::vector<std::string>{"cancel", path});
  TScriptedDialogs& dialogs = *scripted;
  SetDialogs(std::move(scripted));
  ImportStudents(Db);
  EXPECT_EQ(IntOf("select Count(*) from ravn.accounts_list where id>" + std::to_string(LargestId)), 0);
  ImportStudents(Db);
  const std::vector<TShownDialog> shown = dialogs.Shown();
  SetDialogs(nullptr);
  // One window at the end, not one per row: refused rows with reasons, notes, the new accounts.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Kind, "open");
  EXPECT_EQ(shown[0].Caption, "Список студентов (документ Word)");
  EXPECT_EQ(shown[1].Kind, "open");
  const std::string& summary = shown[2].Text;
  EXPECT_EQ(summary.rfind("Импорт списка студентов завершён.", 0), 0u);
  EXPECT_NE(summary.find("\rстрока 6: не найдена группа \"ЭНР-НЕТ\""), std::string::npos) << summary;
  EXPECT_NE(summary.find("\rЗамечания:\rНе найдено РИА \"Энрград\"\r"), std::string::npos) << summary;
  const std::string login =
      TextOf("select aname from ravn.accounts_list where id>" + std::to_string(LargestId) + " order by id limit 1");
  EXPECT_NE(summary.find("\rВыданные логины и пароли:\rстрока 2: " + login + " "), std::string::npos) << summary;
  EXPECT_EQ(IntOf("select Count(*) from ravn.accounts_list where id>" + std::to_string(LargestId)), 3);
}

}  // namespace
