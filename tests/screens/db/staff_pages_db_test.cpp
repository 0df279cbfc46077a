// The staff pages against the private test database, driven as staff drive them: the buttons'
// handlers, the dialogs they open (OK pressed), scripted message answers. Each test works on
// rows of its own (group, students, test ids from 9001) and removes them afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "session/password_hash.h"
#include "data/plan_store.h"
#include "platform/db/test_database.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/host/headless_host.h"
#include "platform/text/encoding.h"
#include "rgn/core/edit.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/combo_box.h"
#include "screens/list_panel.h"
#include "screens/main_screen.h"
#include "screens/test_loader.h"
#include "screens/test_windows.h"

namespace {

void Exec(Connection& connection, const std::string& sql) {
  Command command(connection);
  command.SetSQL(sql);
  command.Execute();
}

std::vector<std::string> Rows(Connection& connection, const std::string& sql) {
  Query query(connection);
  query.SetSQL(sql);
  query.Open();
  std::vector<std::string> rows;
  for (; !query.Eof(); query.Next()) {
    std::string row;
    for (int i = 0; i < query.FieldCount(); ++i)
      row += (i ? "|" : "") + (query.Fields(i).IsNull() ? std::string("NULL") : query.Fields(i).AsString());
    rows.push_back(row);
  }
  return rows;
}

// The root account through the server's socket: only it may create triggers.
void OpenAsRoot(Connection& connection) {
  connection.ConnectionString = "Provider=MSDASQL.1;Extended Properties=\"Driver=" + TestDbDriver() +
                                ";SOCKET=" + TestDbSetting("VESK_TEST_DB_SOCKET") + ";DATABASE=ravn\"";
  connection.Open("root", "");
}

bool GoToRow(TVeskDBRecordListBox& box, const std::string& field, int value) {
  Query& query = *box.OwnQuery;
  for (int i = 1; i <= query.RecordCount(); ++i) {
    query.SetRecNo(i);
    if (query.FieldByName(field).AsInteger() == value) {
      box.RecordList->GotoRecord(i);
      if (box.RecordList->OnRecordClick) box.RecordList->OnRecordClick(nullptr, i);
      return true;
    }
  }
  return false;
}

void ChooseById(TRgnComboBox& combo, int id) {
  for (int i = 0; i < combo.List()->Count(); ++i)
    if (combo.List()->ItemAt(i)->Id == id) return combo.SetItemIndex(i);
  ADD_FAILURE() << "no item " << id;
}

void Click(TRgnButton* button) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->OnClick);
  button->OnClick(button);
}

class StaffPagesDb : public ::testing::Test {
 protected:
  static constexpr int kGroup = 9001, kOtherGroup = 9002, kStudent = 9001, kBlocked = 9002, kTest = 9001;

  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    // The pages work on the client's account in a session of the role built; the test's own
    // rows are written and read as root.
    OpenTestDbAsRoot(Root);
    OpenTestDb(Session.MainConnection);
    OpenTestSession(Session.MainConnection, 1);
    Connection& db = Root;
    CleanUp();
    Exec(db, "insert into ravn.groups(id, gname, id_faculty, cdate) values (9001, 'ЯЯ-тест', 2, "
             "date_sub(curdate(), interval 3 month)), (9002, 'ЯЯ-тест-2', 2, curdate())");
    Exec(db, "insert into ravn.accounts_list(id, aname, apsw, is_active, id_priv, lock_cause) values "
             "(9001, 'tst9001', '1234567890abcdef', 1, 4, null), (9002, 'tst9002', '1234567890abcdef', 0, 4, 'долг')");
    Exec(db, "insert into ravn.accounts_info(id_account, last_name, first_name, middle_name) values "
             "(9001, 'Тестов', 'Пётр', 'Ильич'), (9002, 'Тестова', 'Анна', 'Юрьевна')");
    Exec(db, "insert into ravn.group_struct(id_account, id_group) values (9001, 9001), (9002, 9001)");
    Exec(db, "insert into ravn.tests(id, test_name, test_note, qcount, test_time, id_discipline, try_count) "
             "values (9001, 'Тест для удаления', '', 1, 5, 1, 3)");
    Answers("");
  }

  void TearDown() override {
    if (TriggerCreated) {
      Connection root;
      OpenAsRoot(root);
      Exec(root, "drop trigger if exists ravn.staff_test_refuse");
    }
    if (Root.Connected()) CleanUp();
    SetDialogs(nullptr);
  }

  void CleanUp() {
    Connection& db = Root;
    for (const char* sql : {
             // Students the tests enrolled into the test's groups.
             "delete al from ravn.accounts_list al join ravn.group_struct gs on gs.id_account = al.id "
             "where gs.id_group in (9001, 9002) and al.id not in (9001, 9002)",
             "delete from ravn.marks where id_account in (9001, 9002)",
             "delete from ravn.test_answers_from where id_account in (9001, 9002)",
             "delete from ravn.test_quests_to where id_account in (9001, 9002)",
             "delete from ravn.log_test_passing where id_account in (9001, 9002)",
             "delete from ravn.group_struct where id_account in (9001, 9002)",
             "delete from ravn.accounts_info where id_account in (9001, 9002)",
             "delete from ravn.accounts_list where id in (9001, 9002)",
             "delete from ravn.groups where gname like 'ЯЯ-%'",
             "delete from ravn.faculties where id = 9001",
             "delete from ravn.tests where id = 9001",
             "delete from ravn.test_to where id_discipline_to = 4",
             "delete from ravn.discipline_attach where id_discipline_to = 4",
         })
      Exec(db, sql);
  }

  // Answers for the dialogs to come, in order (";"-separated); the record starts afresh.
  void Answers(const std::string& script) {
    std::vector<std::string> answers;
    std::size_t start = 0;
    while (!script.empty() && start <= script.size()) {
      const std::size_t end = script.find(';', start);
      answers.push_back(script.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    auto dialogs = std::make_unique<TScriptedDialogs>(answers);
    dialogs_ = dialogs.get();
    SetDialogs(std::move(dialogs));
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const TShownDialog& dialog : dialogs_->Shown())
      if (dialog.Kind == "message") texts.push_back(dialog.Text);
    return texts;
  }

  // The main screen of `role`, in a session of the demo account of that role (1 administrator,
  // 2 methodologist, 3 director).
  TMainScreen& Build(TRole role) {
    Session.Role = role;
    OpenTestSession(Session.MainConnection, role == TRole::Methodologist ? 2 : role == TRole::Director ? 3 : 1);
    Main = BuildMainScreen(Screen, Session, {}, nullptr, nullptr);
    return Main;
  }
  TStudentsPage& StudentsOfTestGroup() {
    TStudentsPage& page = Main.Staff.Students;
    ChooseById(*page.GroupCombo, kGroup);
    return page;
  }
  TVeskWindow* TopDialog() { return dynamic_cast<TVeskWindow*>(Screen.TopWindow()); }
  void PressOK() {
    TVeskWindow* dialog = TopDialog();
    ASSERT_NE(dialog, nullptr);
    Click(dialog->OKButton);
    Screen.FlushClosed();
  }
  void Refuse(const std::string& timing, const std::string& table, const std::string& condition) {
    Connection root;
    OpenAsRoot(root);
    TriggerCreated = true;
    Exec(root, "create trigger ravn.staff_test_refuse " + timing + " on ravn." + table +
                   " for each row begin if " + condition +
                   " then signal sqlstate '45000' set message_text = 'refused by the test'; end if; end");
  }
  std::string Sql(const std::string& sql) {
    const auto rows = Rows(Root, sql);
    return rows.empty() ? "<none>" : rows.front();
  }

  THeadlessHost Host{1024, 720};
  TRgnScreen Screen{1024, 720, &Host};
  Connection Root;
  TSession Session;
  TMainScreen Main;
  TScriptedDialogs* dialogs_ = nullptr;
  bool TriggerCreated = false;
};

TEST_F(StaffPagesDb, FacultiesListEveryRowWithItsFaculty) {
  Build(TRole::Methodologist);
  ASSERT_NE(Main.Staff.Faculties, nullptr);
  // Every faculty row, whatever other tests added to the shared database.
  EXPECT_EQ(std::to_string(Main.Staff.Faculties->OwnQuery->RecordCount()), Sql("select count(*) from ravn.faculties"));
  EXPECT_EQ(Main.Staff.Import.TestButton, nullptr);  // "Импорт" is the administrator's
  EXPECT_EQ(Main.Staff.Faculties->ToolBar->ButtonCount(), 0);
}

TEST_F(StaffPagesDb, StudentsOfAGroupExcludeThoseWithoutPersonalDataOrGroup) {
  Exec(Root, "insert into ravn.accounts_list(id, aname, apsw, is_active, id_priv) values "
                               "(9003, 'tst9003', '1234567890abcdef', 1, 4)");
  Exec(Root, "insert into ravn.group_struct(id_account, id_group) values (9003, 9001)");
  Build(TRole::Administrator);
  TStudentsPage& page = StudentsOfTestGroup();
  EXPECT_EQ(Rows(Session.MainConnection, "select 1").size(), 1u);
  Query& students = *page.Students->OwnQuery;
  ASSERT_EQ(students.RecordCount(), 2);  // 9003 has no accounts_info row
  students.SetRecNo(1);
  EXPECT_EQ(students.FieldByName("Full_Name").AsString(), "Тестов Пётр Ильич");
  EXPECT_EQ(students.FieldByName("is_active_str").AsString(), "есть");
  students.SetRecNo(2);
  EXPECT_EQ(students.FieldByName("is_active_str").AsString(), "нет");
  // The tool bar: import, move, refresh, lock, card, sheet, add, edit, password; the group
  // button beside the combo.
  EXPECT_EQ(page.Students->ToolBar->ButtonCount(), 9);
  EXPECT_EQ(page.Students->Buttons[2]->Hint, "Обновить список");
  EXPECT_EQ(page.GroupLabel->Left(), page.Students->Buttons[8]->Right() + 16);
  EXPECT_EQ(page.CreateGroupButton->Left(), page.GroupCombo->Right() + 4);
  Exec(Root, "delete from ravn.group_struct where id_account = 9003");
  Exec(Root, "delete from ravn.accounts_list where id = 9003");
}

// One student by hand: enrolled with a name of two words (the login and password told once,
// the password the one stored), the new row highlighted; the personal data corrected; a new
// password given. Wrong input stays in the dialog with the problem under it.
TEST_F(StaffPagesDb, OneStudentIsEnrolledCorrectedAndGivenANewPassword) {
  Build(TRole::Administrator);
  TStudentsPage& page = StudentsOfTestGroup();
  const auto field = [this](const char* name) { return static_cast<TRgnEdit*>(TopDialog()->Body->FindByName(name)); };
  const auto told = [this](const std::string& what) {
    const std::string text = Shown().back();
    const std::size_t at = text.find(what + ": ");
    return at == std::string::npos ? std::string() : text.substr(at + what.size() + 2, text.find('\r', at) - at - what.size() - 2);
  };
  Click(ActionButton(*page.Students, "add"));
  ASSERT_EQ(TopDialog()->Caption(), "Новый студент");
  field("full_name")->SetText("Новикова");
  PressOK();
  ASSERT_EQ(TopDialog()->Caption(), "Новый студент");
  EXPECT_EQ(static_cast<TRgnLabel*>(TopDialog()->Body->FindByName("full_name/problem"))->Text(),
            "Фамилия, имя и отчество (если есть): два или три слова.");
  Answers("Cancel");  // no slip
  field("full_name")->SetText("  Новикова   Дарья ");
  field("phones")->SetText("8-900-000-00-00");
  PressOK();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].rfind("Студент «Новикова Дарья» зачислен в группу «ЯЯ-тест».", 0), 0u) << Shown()[0];
  const std::string login = told("Логин"), password = told("Пароль");
  EXPECT_EQ(login.rfind("nd", 0), 0u) << login;
  const std::string id = Sql("select id from ravn.accounts_list where aname = '" + login + "'");
  EXPECT_EQ(Sql("select concat(al.apsw, '|', al.is_active, '|', al.id_priv, '|', gs.id_group, '|', ai.last_name, '|', "
                "ai.first_name, '|', ai.middle_name, '|', ai.phones) from ravn.accounts_list al join ravn.group_struct "
                "gs on gs.id_account = al.id join ravn.accounts_info ai on ai.id_account = al.id where al.id = " + id),
            PasswordHash(password) + "|1|4|9001|Новикова|Дарья||8-900-000-00-00");
  EXPECT_EQ(CurrentInt(*page.Students, "id_account"), std::stoi(id));  // the new row is highlighted

  // Her data corrected: a patronymic after all, an address.
  Click(ActionButton(*page.Students, "edit"));
  ASSERT_EQ(TopDialog()->Caption(), "Данные студента");
  EXPECT_EQ(field("full_name")->Text(), "Новикова Дарья");
  field("full_name")->SetText("Новикова Дарья Ивановна");
  field("home_address")->SetText(std::string(256, 'x'));
  PressOK();
  EXPECT_EQ(static_cast<TRgnLabel*>(TopDialog()->Body->FindByName("home_address/problem"))->Text(),
            "Не длиннее 255 знаков (сейчас 256).");
  field("home_address")->SetText("ул. Новая, 1");
  PressOK();
  EXPECT_EQ(TopDialog(), nullptr);
  EXPECT_EQ(Sql("select concat(middle_name, '|', home_address, '|', phones) from ravn.accounts_info where id_account = " + id),
            "Ивановна|ул. Новая, 1|8-900-000-00-00");
  EXPECT_EQ(CurrentInt(*page.Students, "id_account"), std::stoi(id));

  // A new password: asked first, told once, stored as its hash.
  Answers("OK;Cancel");
  Click(ActionButton(*page.Students, "password"));
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[1].rfind("Студенту Новикова Дарья Ивановна выдан новый пароль.", 0), 0u) << Shown()[1];
  const std::string second = told("Пароль");
  EXPECT_EQ(told("Логин"), login);
  EXPECT_EQ(Sql("select apsw from ravn.accounts_list where id = " + id), PasswordHash(second));
  EXPECT_NE(PasswordHash(second), PasswordHash(password));
}

TEST_F(StaffPagesDb, BlockWithReasonThenUnblockClearsTheReason) {
  Build(TRole::Administrator);
  TStudentsPage& page = StudentsOfTestGroup();
  struct {
    const char* id;
    const char* reason;
    const char* stored;
  } cases[] = {{"with a reason", "Не сдан договор", "0|Не сдан договор"}, {"empty reason", "", "0|"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(GoToRow(*page.Students, "id_account", kStudent));
    Click(page.Students->Buttons[sbLock]);
    TVeskWindow* dialog = TopDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Caption(), "Блокировка пользователя");
    static_cast<TRgnEdit*>(dialog->Body->FindByName("lock_cause"))->SetText(c.reason);
    PressOK();
    EXPECT_EQ(Sql("select is_active, lock_cause from ravn.accounts_list where id = 9001"), c.stored);
    // Unblocking needs no dialog and stores NULL.
    ASSERT_TRUE(GoToRow(*page.Students, "id_account", kStudent));
    EXPECT_EQ(CurrentText(*page.Students, "is_active_str"), "нет");  // the list was read again
    Click(page.Students->Buttons[sbLock]);
    EXPECT_EQ(Sql("select is_active, lock_cause from ravn.accounts_list where id = 9001"), "1|NULL");
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(StaffPagesDb, FailedWriteIsRolledBackWithTheMessage) {
  Build(TRole::Administrator);
  TStudentsPage& page = StudentsOfTestGroup();
  Refuse("before update", "accounts_list", "new.id = 9002");
  ASSERT_TRUE(GoToRow(*page.Students, "id_account", kBlocked));
  Click(page.Students->Buttons[sbLock]);  // unblock, refused
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Ошибка при сохранении данных:\r", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("refused by the test"), std::string::npos) << shown[0];
  EXPECT_EQ(Sql("select is_active, lock_cause from ravn.accounts_list where id = 9002"), "0|долг");
}

TEST_F(StaffPagesDb, MoveStudentToAnotherGroup) {
  Build(TRole::Administrator);
  TStudentsPage& page = StudentsOfTestGroup();
  ASSERT_TRUE(GoToRow(*page.Students, "id_account", kStudent));
  Click(page.Students->Buttons[sbMove]);
  TVeskWindow* dialog = TopDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Caption(), "Перемещение студента");
  auto* group = static_cast<TRgnComboBox*>(dialog->Body->FindByName("Group"));
  EXPECT_EQ(group->SelectedId(), kGroup);  // starts at the student's group
  PressOK();  // to the same group: refused under the combo, the dialog stays
  ASSERT_EQ(TopDialog(), dialog);
  EXPECT_EQ(static_cast<TRgnLabel*>(dialog->Body->FindByName("Group/problem"))->Text(), "Студент уже в этой группе.");
  ChooseById(*group, kOtherGroup);
  PressOK();
  EXPECT_EQ(Shown(), std::vector<std::string>{"Тестов Пётр Ильич переведён(а) в группу \"ЯЯ-тест-2\"."});
  EXPECT_EQ(Sql("select id_group from ravn.group_struct where id_account = 9001"), "9002");
  EXPECT_FALSE(GoToRow(*page.Students, "id_account", kStudent));  // gone from this group's list
}

TEST_F(StaffPagesDb, CreateGroupConvertsTheDateAndShowsTheNewGroup) {
  Build(TRole::Administrator);
  TStudentsPage& page = StudentsOfTestGroup();
  Click(page.CreateGroupButton);
  TVeskWindow* dialog = TopDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Caption(), "Новая группа");
  // The keyboard is in the first field one types into at once: typing and Tab need no click.
  EXPECT_EQ(dialog->Focused(), static_cast<TRgnEdit*>(dialog->Body->FindByName("GName")));
  ChooseById(*static_cast<TRgnComboBox*>(dialog->Body->FindByName("ID_Faculty")), 3);
  static_cast<TRgnEdit*>(dialog->Body->FindByName("GName"))->SetText("ЯЯ-новая");
  static_cast<TRgnEdit*>(dialog->Body->FindByName("CDate"))->SetText("01.09.2025");
  PressOK();
  EXPECT_EQ(Sql("select id_faculty, date_format(cdate, '%Y-%m-%d') from ravn.groups where gname = 'ЯЯ-новая'"), "3|2025-09-01");
  bool listed = false;
  for (int i = 0; i < page.GroupCombo->List()->Count(); ++i) listed |= page.GroupCombo->List()->ItemAt(i)->Text == "ЯЯ-новая";
  EXPECT_TRUE(listed);
  // The new group is the one shown, its list (empty) read.
  EXPECT_EQ(page.GroupCombo->Text(), "ЯЯ-новая");
  EXPECT_EQ(page.Students->OwnQuery->RecordCount(), 0);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].rfind("Группа \"ЯЯ-новая\" создана (", 0), 0u) << Shown()[0];
}

// Each bad input keeps the dialog open with what was typed, says what is wrong under its input
// and writes nothing; a write the server refuses is told in plain words, the dialog still open.
TEST_F(StaffPagesDb, NewGroupDialogRefusesBadInputBesideTheField) {
  Connection& db = Root;
  Exec(db, "delete from ravn.faculties where id = 9001");
  Exec(db, "insert into ravn.faculties(id, fname, id_parent) values (9001, 'ЯЯ-специальность', 1)");
  Build(TRole::Administrator);
  TStudentsPage& page = StudentsOfTestGroup();
  Click(page.CreateGroupButton);
  auto* dialog = dynamic_cast<TVeskAddGroupWnd*>(TopDialog());
  ASSERT_NE(dialog, nullptr);
  auto problem = [&](const char* field) {
    auto* line = dynamic_cast<TRgnLabel*>(dialog->Body->FindByName(std::string(field) + "/problem"));
    return line ? line->Text() : std::string();
  };
  struct {
    const char* id;
    int speciality;
    const char* name;
    const char* date;
    const char* field;
    const char* message;
  } cases[] = {
      {"nothing typed", 0, "", "", "GName", "Введите номер группы."},
      {"no speciality", 0, "ЯЯ-1", "01.09.2025", "ID_Faculty", "Выберите специальность."},
      {"no such day", 9001, "ЯЯ-1", "31.02.2026", "CDate", "Такой даты нет; формат дд.мм.гггг."},
      {"taken", 9001, "яя-ТЕСТ", "01.09.2025", "GName", "Группа с таким номером уже есть."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    dialog->SpecialityCombo->SetItemIndex(-1);
    if (c.speciality) ChooseById(*dialog->SpecialityCombo, c.speciality);
    dialog->NameEdit->SetText(c.name);
    dialog->DateEdit->SetText(c.date);
    PressOK();
    ASSERT_EQ(TopDialog(), dialog);
    EXPECT_EQ(problem(c.field), c.message);
    EXPECT_EQ(dialog->NameEdit->Text(), c.name);
  }
  EXPECT_TRUE(Shown().empty());
  // The speciality goes while the dialog is open: the server refuses the missing reference.
  dialog->NameEdit->SetText("ЯЯ-1");
  dialog->DateEdit->SetText("01.09.2025");
  Exec(db, "delete from ravn.faculties where id = 9001");
  PressOK();
  ASSERT_EQ(TopDialog(), dialog);
  EXPECT_EQ(problem("GName"), "");
  EXPECT_EQ(problem("CDate"), "");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].rfind("Ошибка при сохранении данных:\rУказанная запись", 0), 0u) << Shown()[0];
  EXPECT_EQ(Sql("select count(*) from ravn.groups where gname like 'ЯЯ-1'"), "0");
}

TEST_F(StaffPagesDb, ImportAndReportButtonsCallTheirHooks) {
  int imported = 0, card = 0, sheet = 0;
  TStaffHooks hooks;
  hooks.ImportStudents = [&](Connection&) { ++imported; };
  hooks.StudentCard = [&](Connection&, int accountId) { card = accountId; };
  hooks.GroupSheet = [&](Connection&, int groupId) { sheet = groupId; };
  Session.Role = TRole::Administrator;
  Main = BuildMainScreen(Screen, Session, {}, nullptr, nullptr, hooks);
  TStudentsPage& page = StudentsOfTestGroup();
  ASSERT_TRUE(GoToRow(*page.Students, "id_account", kStudent));
  Click(page.Students->Buttons[sbImport]);
  Click(page.Students->Buttons[sbCard]);
  Click(page.Students->Buttons[sbSheet]);
  EXPECT_EQ(imported, 1);
  EXPECT_EQ(card, kStudent);
  EXPECT_EQ(sheet, kGroup);
}

// A role sees the buttons it may use and no others: the consultant looks and prints.
TEST_F(StaffPagesDb, EachRoleSeesOnlyTheButtonsItMayUse) {
  using TNames = std::vector<std::string>;
  // Enrolling one student and giving a password are the administrator's, as the lists are.
  const TNames all = {"import", "move", "refresh", "lock", "card", "sheet", "add", "edit", "password", "create-group"};
  const TNames changing = {"import", "move", "refresh", "lock", "card", "sheet", "edit", "create-group"};
  struct {
    TRole role;
    TNames students;
    TNames marks;
    bool importPage;
  } cases[] = {
      {TRole::Administrator, all, {""}, true},
      {TRole::Methodologist, changing, {""}, false},
      {TRole::Director, changing, {"", "clear", "sheet"}, false},
      {TRole::Consultant, {"refresh", "card", "sheet"}, {""}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.role));
    Build(c.role);
    TStudentsPage& page = Main.Staff.Students;
    auto names = [](const TRgnToolBar& toolbar) {
      TNames found;
      for (int i = 0; i < toolbar.ButtonCount(); ++i) found.push_back(toolbar.ButtonAt(i)->Name);
      return found;
    };
    TNames students = names(*page.Students->ToolBar);
    if (page.CreateGroupButton) students.push_back(page.CreateGroupButton->Name);
    EXPECT_EQ(students, c.students);
    EXPECT_EQ(names(*page.Marks.Box->ToolBar), c.marks);  // the refresh button is unnamed there
    EXPECT_EQ(Main.Staff.Import.TestButton != nullptr, c.importPage);
    // The group label follows the last button, whichever it is.
    const auto& toolbar = *page.Students->ToolBar;
    EXPECT_EQ(page.GroupLabel->Left(), toolbar.ButtonAt(toolbar.ButtonCount() - 1)->Right() + 16);
  }
}

// The marks beside the students list are those of the highlighted student, through a click in
// the marks themselves and a refresh; with no one highlighted they are empty and ask for one.
TEST_F(StaffPagesDb, MarksPaneShowsTheHighlightedStudentOrAsksForOne) {
  int card = 0;
  TStaffHooks hooks;
  hooks.StudentCard = [&](Connection&, int accountId) { card = accountId; };
  Session.Role = TRole::Administrator;
  Main = BuildMainScreen(Screen, Session, {}, nullptr, nullptr, hooks);
  TStudentsPage& page = StudentsOfTestGroup();
  auto marksOf = [&] { return page.Marks.Box->OwnQuery->Active() ? page.Marks.Box->OwnQuery->RecordCount() : 0; };
  auto asksForAStudent = [&] {
    EXPECT_EQ(page.MarksLabel->Text(), "Предметы и оценки: выберите студента");
    EXPECT_EQ(marksOf(), 0);
  };
  asksForAStudent();
  Click(page.Students->Buttons[sbCard]);
  EXPECT_EQ(card, 0);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Выберите студента в списке."});

  ASSERT_TRUE(GoToRow(*page.Students, "id_account", kStudent));
  EXPECT_EQ(page.MarksLabel->Text(), "Предметы и оценки: Тестов Пётр Ильич");
  EXPECT_EQ(marksOf(), 4);
  const int chosen = page.Students->RecordList->SelectedRecNo();
  // The row's hint gives the ids that vesk-admin asks for.
  for (int i = 0; i < page.Students->RecordList->RowCount(); ++i) {
    if (page.Students->RecordList->Row(i)->RecNo() != chosen) continue;
    EXPECT_EQ(page.Students->RecordList->Row(i)->Hint, "id студента: 9001\nid группы: 9001");
  }
  ASSERT_TRUE(GoToRow(*page.Marks.Box, "id", 1));  // the focus goes into the marks
  Click(page.Students->Buttons[sbRefresh]);
  EXPECT_EQ(page.Students->RecordList->SelectedRecNo(), chosen);
  EXPECT_EQ(page.MarksLabel->Text(), "Предметы и оценки: Тестов Пётр Ильич");
  Click(page.Students->Buttons[sbCard]);
  EXPECT_EQ(card, kStudent);

  ChooseById(*page.GroupCombo, kOtherGroup);
  ChooseById(*page.GroupCombo, kGroup);
  asksForAStudent();
}

class StaffMarksDb : public StaffPagesDb {
 protected:
  // The director on the test student's marks, on the row of discipline-in-session 1 (test 1).
  TMarksBox& MarksOnFirstDiscipline() {
    Build(TRole::Director);
    TStudentsPage& page = StudentsOfTestGroup();
    EXPECT_TRUE(GoToRow(*page.Students, "id_account", kStudent));
    EXPECT_TRUE(GoToRow(*page.Marks.Box, "id", 1));
    return page.Marks;
  }
  void EditMarkTo(TMarksBox& marks, const std::string& text) {
    marks.Box->RecordList->OnRecordDblClick(nullptr, marks.Box->RecordList->CurrentRecNo());
    TVeskWindow* dialog = TopDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Caption(), "Оценка по предмету");
    static_cast<TRgnEdit*>(dialog->Body->FindByName("Mark"))->SetText(text);
    Click(dialog->OKButton);
  }
};

TEST_F(StaffMarksDb, ListShowsThePlanUpToTheCurrentSession) {
  TMarksBox& marks = MarksOnFirstDiscipline();
  // Session 1 of speciality 2: four disciplines; pass/fail kind shows "зачтено" for a pass.
  EXPECT_EQ(marks.Box->OwnQuery->RecordCount(), 4);
  Exec(Root, "insert into ravn.marks(mark, id_account, id_discipline_to) values (4, 9001, 2)");
  ReopenList(*marks.Box);
  ASSERT_TRUE(GoToRow(*marks.Box, "id", 2));
  EXPECT_EQ(CurrentText(*marks.Box, "mark_text"), "зачтено");
  EXPECT_EQ(marks.Box->ToolBar->ButtonCount(), 3);  // refresh, clear and the attempt sheet
}

TEST_F(StaffMarksDb, EditMarkStoresAMarkAndEmptyStoresNull) {
  TMarksBox& marks = MarksOnFirstDiscipline();
  struct {
    const char* typed;
    const char* stored;
    bool refused;
  } cases[] = {{"4", "4", false}, {" 5 ", "5", false}, {"7", "5", true},  {"1", "5", true},
               {"abc", "5", true}, {"", "NULL", false}, {"3", "3", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Answers("");
    EditMarkTo(marks, c.typed);
    EXPECT_EQ(Sql("select mark from ravn.marks where id_account = 9001 and id_discipline_to = 1"), c.stored);
    EXPECT_TRUE(Shown().empty());
    if (c.refused) {
      ASSERT_NE(TopDialog(), nullptr);  // kept open for a correction, the reason under the edit
      auto* problem = dynamic_cast<TRgnLabel*>(TopDialog()->Body->FindByName("Mark/problem"));
      ASSERT_NE(problem, nullptr);
      EXPECT_EQ(problem->Text(), "Число от 2 до 5; пустое поле убирает оценку.");
      Click(TopDialog()->CancelButton);
    }
    Screen.FlushClosed();
    EXPECT_EQ(TopDialog(), nullptr);
    ASSERT_TRUE(GoToRow(*marks.Box, "id", 1));
  }
}

TEST_F(StaffMarksDb, ClearTestingLeavesTheNextAttemptNumberOne) {
  Connection& db = Root;
  Exec(db, "insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (1, 9001, 1, now()), "
           "(1, 9001, 2, now())");
  Exec(db, "insert into ravn.test_quests_to(id_test_quests, id_account, try_num) select id, 9001, 2 from "
           "ravn.test_quests where id_test = 1 limit 3");
  Exec(db, "insert into ravn.marks(mark, id_account, id_discipline_to) values (3, 9001, 1)");
  // The answers of the cleared attempt stay, numbered 0 like its log row: the retake's attempt 2
  // must not find them as its own. Another test's answers keep their number.
  Exec(db, "insert into ravn.test_answers_from(id_answer, try_num, id_account, id_test_to) select a.id, 2, 9001, "
           "tt.id from ravn.test_to tt join ravn.test_quests q on q.id_test = tt.id_test join ravn.tq_answers a on "
           "a.id_quest = q.id where tt.id_test in (1, 2) and q.gr_num = 1");
  const std::string answersOfTest2 = Sql(
      "select count(*) from ravn.test_answers_from af join ravn.test_to tt on tt.id = af.id_test_to where "
      "af.id_account = 9001 and tt.id_test = 2 and af.try_num = 2");
  TMarksBox& marks = MarksOnFirstDiscipline();
  EXPECT_EQ(CurrentText(*marks.Box, "attempts"), "2");
  Answers("1");
  Click(marks.ClearButton);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Удалить информацию о тестировании\n\rпо предмету \"Высшая "
                                              "математика\"?\n\rОценка \"3\" тоже будет удалена."});
  EXPECT_EQ(Sql("select count(*) from ravn.test_quests_to where id_account = 9001"), "0");
  EXPECT_EQ(Sql("select count(*) from ravn.marks where id_account = 9001"), "0");
  EXPECT_EQ(Sql("select Max(try_num) + 1 from ravn.log_test_passing where id_account = 9001 and id_test = 1"), "1");
  EXPECT_EQ(Sql("select count(*) from ravn.test_answers_from af join ravn.test_to tt on tt.id = af.id_test_to where "
                "af.id_account = 9001 and tt.id_test = 1 and af.try_num <> 0"),
            "0");
  EXPECT_NE(Sql("select count(*) from ravn.test_answers_from af join ravn.test_to tt on tt.id = af.id_test_to where "
                "af.id_account = 9001 and tt.id_test = 1"),
            "0");
  EXPECT_EQ(Sql("select count(*) from ravn.test_answers_from af join ravn.test_to tt on tt.id = af.id_test_to where "
                "af.id_account = 9001 and tt.id_test = 2 and af.try_num = 2"),
            answersOfTest2);
  ASSERT_TRUE(GoToRow(*marks.Box, "id", 1));
  EXPECT_EQ(CurrentText(*marks.Box, "attempts"), "0");
  EXPECT_EQ(CurrentText(*marks.Box, "mark_text"), "");
}

// The mark goes with the testing, so the confirmation names it; a discipline without a test
// (plan row 3) has no testing to clear, and its mark, given by hand, stays without a question.
TEST_F(StaffMarksDb, ClearTestingTellsOfTheMarkAndSparesADisciplineWithoutATest) {
  struct {
    const char* id;
    int row;
    const char* mark;  // stored before, or nullptr
    const char* answer;
    const char* shown;
    const char* markAfter;
  } cases[] = {
      {"test, no mark", 1, nullptr, "1", "Удалить информацию о тестировании\n\rпо предмету \"Высшая математика\"?",
       "-"},
      {"test, mark, cancelled", 1, "4", "2",
       "Удалить информацию о тестировании\n\rпо предмету \"Высшая математика\"?\n\rОценка \"4\" тоже будет удалена.",
       "4"},
      {"no test, mark by hand", 3, "4", "",
       "По предмету \"История России\" нет теста: информации о тестировании нет, оценка остаётся.", "4"},
  };
  TMarksBox& marks = MarksOnFirstDiscipline();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Exec(Root, "delete from ravn.marks where id_account = 9001");
    if (c.mark)
      Exec(Root, std::string("insert into ravn.marks(mark, id_account, id_discipline_to) values (") +
                                       c.mark + ", 9001, " + std::to_string(c.row) + ")");
    ReopenList(*marks.Box);
    ASSERT_TRUE(GoToRow(*marks.Box, "id", c.row));
    Answers(c.answer);
    Click(marks.ClearButton);
    EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
    const std::string after = Sql("select coalesce(max(mark), '-') from ravn.marks where id_account = 9001 and "
                                  "id_discipline_to = " + std::to_string(c.row));
    EXPECT_EQ(after, c.markAfter);
  }
}

TEST_F(StaffMarksDb, FailedClearTestingRollsBackAllThreeWithoutAMessage) {
  Connection& db = Root;
  Exec(db, "insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (1, 9001, 1, now())");
  Exec(db, "insert into ravn.test_quests_to(id_test_quests, id_account, try_num) select id, 9001, 1 from "
           "ravn.test_quests where id_test = 1 limit 3");
  Exec(db, "insert into ravn.marks(mark, id_account, id_discipline_to) values (3, 9001, 1)");
  TMarksBox& marks = MarksOnFirstDiscipline();
  Refuse("before delete", "marks", "old.id_account = 9001");  // the last of the three statements
  Answers("1");
  Click(marks.ClearButton);
  EXPECT_EQ(Shown().size(), 1u);  // the confirmation only
  EXPECT_EQ(Sql("select count(*) from ravn.test_quests_to where id_account = 9001"), "3");
  EXPECT_EQ(Sql("select try_num from ravn.log_test_passing where id_account = 9001"), "1");
  EXPECT_EQ(Sql("select mark from ravn.marks where id_account = 9001"), "3");
}

TEST_F(StaffMarksDb, OnlyTheDirectorClearsAndEditsMarks) {
  Build(TRole::Administrator);
  TMarksBox& marks = StudentsOfTestGroup().Marks;
  EXPECT_EQ(marks.ClearButton, nullptr);
  EXPECT_FALSE(marks.Box->RecordList->OnRecordDblClick);
  EXPECT_EQ(marks.Box->ToolBar->ButtonCount(), 1);
}

class StaffDisciplinesDb : public StaffPagesDb {
 protected:
  // The plan of speciality 2 on discipline-in-session 4 ("Иностранный язык", session 1).
  TDisciplinesPage& OnPlanRow4() {
    Build(TRole::Methodologist);
    TDisciplinesPage& page = Main.Staff.Disciplines;
    ChooseById(*page.SpecialityCombo, 2);
    EXPECT_TRUE(GoToRow(*page.Plan, "id", 4));
    return page;
  }
  // A file of `size` bytes named `name` (CP1251) on disk in UTF-8; returns its path in CP1251,
  // as the dialog script gives it.
  std::string TempFile(const std::string& name, std::uintmax_t size) {
    const auto path = std::filesystem::temp_directory_path() / name;
    { std::ofstream(path, std::ios::binary) << std::string(std::min<std::uintmax_t>(size, 1000), 'x'); }
    std::filesystem::resize_file(path, size);
    Files.push_back(path);
    return path.string();
  }
  void TearDown() override {
    for (const auto& file : Files) std::filesystem::remove(file);
    StaffPagesDb::TearDown();
  }
  std::vector<std::filesystem::path> Files;
};

// A plan row whose kind of assessment the import did not know (stored as 0) is corrected in its
// dialog: the kind is asked for beside its input, then stored; the row stays the highlighted one.
// A consultant, who may not change the plan, gets the refresh button only.
TEST_F(StaffDisciplinesDb, APlanRowWithAnUnknownKindIsCorrectedInItsDialog) {
  const std::string kind = Sql("select id_mark_type from ravn.discipline_to where id = 4");
  Exec(Root, "update ravn.discipline_to set id_mark_type = 0 where id = 4");
  TDisciplinesPage& page = OnPlanRow4();
  Click(ActionButton(*page.Plan, "plan-edit"));
  TVeskWindow* dialog = TopDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Caption(), "Строка плана");
  auto& markType = *static_cast<TRgnComboBox*>(dialog->Body->FindByName("mark_type"));
  EXPECT_EQ(markType.SelectedId(), 0);
  EXPECT_EQ(static_cast<TRgnEdit*>(dialog->Body->FindByName("session"))->Text(), "1");
  PressOK();
  ASSERT_EQ(TopDialog(), dialog);
  EXPECT_EQ(static_cast<TRgnLabel*>(dialog->Body->FindByName("mark_type/problem"))->Text(), "Выберите вид оценки.");
  ChooseById(markType, 2);
  PressOK();
  EXPECT_EQ(TopDialog(), nullptr);
  EXPECT_EQ(Sql("select concat(id_mark_type, '|', session, '|', id_faculty) from ravn.discipline_to where id = 4"), "2|1|2");
  EXPECT_EQ(CurrentInt(*page.Plan, "id"), 4);
  Exec(Root, "update ravn.discipline_to set id_mark_type = " + kind + " where id = 4");

  Build(TRole::Consultant);
  EXPECT_EQ(Main.Staff.Disciplines.Plan ? Main.Staff.Disciplines.Plan->ToolBar->ButtonCount() : 1, 1);
}

TEST_F(StaffDisciplinesDb, ChangingTheSpecialityEmptiesTheLowerBoxes) {
  TDisciplinesPage& page = OnPlanRow4();
  // Refresh, then the methodist's corrections of the plan.
  std::vector<std::string> buttons;
  for (int i = 0; i < page.Plan->ToolBar->ButtonCount(); ++i) buttons.push_back(page.Plan->ToolBar->ButtonAt(i)->Name);
  EXPECT_EQ(buttons, (std::vector<std::string>{"", "plan-add", "plan-edit", "plan-delete"}));
  EXPECT_EQ(page.Tests->OwnQuery->RecordCount(), 0);
  ASSERT_TRUE(GoToRow(*page.Plan, "id", 1));
  EXPECT_EQ(page.Tests->OwnQuery->RecordCount(), 1);  // test 1 is attached to row 1
  ChooseById(*page.SpecialityCombo, 3);
  EXPECT_EQ(page.Tests->OwnQuery->RecordCount(), 0);
  EXPECT_EQ(page.Attachments->OwnQuery->RecordCount(), 0);
  // No plan row chosen in the new plan: adding a test asks for one instead of taking the row
  // the plan's query happens to stand on.
  ASSERT_GT(page.Plan->OwnQuery->RecordCount(), 0);
  TRgnObject* top = Screen.TopWindow();
  Click(page.Tests->Buttons[0]);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Выберите дисциплину в плане."});
  EXPECT_EQ(Screen.TopWindow(), top);
}

// Both lower lists follow the plan's current record, moved by the keys as by a click (row 1 has
// files and a test, row 4 none).
TEST_F(StaffDisciplinesDb, BothLowerListsFollowThePlanRow) {
  TDisciplinesPage& page = OnPlanRow4();
  TRgnDBRecordList& plan = *page.Plan->RecordList;
  for (const int row : {1, 4}) {
    SCOPED_TRACE(row);
    Query& query = *page.Plan->OwnQuery;
    for (int i = 1; i <= query.RecordCount(); ++i) {
      query.SetRecNo(i);
      if (query.FieldByName("id").AsInteger() != row) continue;
      plan.GotoRecord(i);
      ASSERT_TRUE(plan.OnCurrentChange);
      plan.OnCurrentChange(&plan);
      break;
    }
    const std::string where = " where id_discipline_to = " + std::to_string(row);
    EXPECT_EQ(std::to_string(page.Attachments->OwnQuery->RecordCount()),
              Sql("select count(*) from ravn.discipline_attach" + where));
    EXPECT_EQ(std::to_string(page.Tests->OwnQuery->RecordCount()), Sql("select count(*) from ravn.test_to" + where));
  }
}

TEST_F(StaffDisciplinesDb, AttachingATestTheRowHasIsRefusedAndDetachRemovesIt) {
  TDisciplinesPage& page = OnPlanRow4();
  Click(page.Tests->Buttons[0]);
  TVeskWindow* dialog = TopDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Caption(), "Выбор теста");
  PressOK();
  // Discipline 4 has no tests of its own: nothing to choose, nothing written, the dialog says so.
  ASSERT_EQ(TopDialog(), dialog);
  auto* problem = dynamic_cast<TRgnLabel*>(dialog->Body->FindByName("Test/problem"));
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->Text(), "У дисциплины нет тестов: сначала импортируйте тест.");
  Click(dialog->CancelButton);
  Screen.FlushClosed();
  EXPECT_EQ(Sql("select count(*) from ravn.test_to where id_discipline_to = 4"), "0");
  Exec(Root, "update ravn.tests set id_discipline = 4 where id = 9001");
  Click(page.Tests->Buttons[0]);
  PressOK();
  EXPECT_EQ(Sql("select count(*) from ravn.test_to where id_discipline_to = 4 and id_test = 9001"), "1");
  // The same test again would list the discipline twice to the students: refused in the dialog,
  // and by the store's one statement when another user attached it meanwhile.
  Click(page.Tests->Buttons[0]);
  dialog = TopDialog();
  PressOK();
  ASSERT_EQ(TopDialog(), dialog);
  problem = dynamic_cast<TRgnLabel*>(dialog->Body->FindByName("Test/problem"));
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->Text(), "Тест уже добавлен к дисциплине.");
  Click(dialog->CancelButton);
  Screen.FlushClosed();
  EXPECT_FALSE(TPlanStore(Session.MainConnection).AttachTest(4, kTest));
  EXPECT_EQ(Sql("select count(*) from ravn.test_to where id_discipline_to = 4 and id_test = 9001"), "1");
  EXPECT_EQ(page.Tests->OwnQuery->RecordCount(), 1);
  Click(page.Tests->Buttons[1]);  // no row of the reopened list chosen: nothing asked or removed
  EXPECT_TRUE(Shown().empty());
  page.Tests->RecordList->GotoRecord(1);
  Answers("2;1");
  Click(page.Tests->Buttons[1]);  // cancelled
  Click(page.Tests->Buttons[1]);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Удалить тест из списка?", "Удалить тест из списка?"}));
  EXPECT_EQ(page.Tests->OwnQuery->RecordCount(), 0);
}

TEST_F(StaffDisciplinesDb, AddFileStoresNameSizeAndBodyAndDeleteRemovesIt) {
  TDisciplinesPage& page = OnPlanRow4();
  Answers(TempFile("Задание №1.txt", 3000));
  Click(page.Attachments->Buttons[0]);
  EXPECT_EQ(Sql("select attach_name, attach_fname, attach_size, length(attach_body), attach_date = curdate() from "
                "ravn.discipline_attach where id_discipline_to = 4"),
            "|Задание №1.txt|3000|3000|1");
  ASSERT_EQ(page.Attachments->OwnQuery->RecordCount(), 1);
  EXPECT_EQ(CurrentText(*page.Attachments, "attach_size"), "");  // no row chosen yet
  page.Attachments->RecordList->GotoRecord(1);
  EXPECT_EQ(CurrentText(*page.Attachments, "attach_size"), "2,93");  // kilobytes, as the list shows them
  Answers("1");
  Click(page.Attachments->Buttons[1]);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Удалить выбранный файл?"});
  EXPECT_EQ(Sql("select count(*) from ravn.discipline_attach where id_discipline_to = 4"), "0");
  EXPECT_EQ(page.Attachments->OwnQuery->RecordCount(), 0);
}

TEST_F(StaffDisciplinesDb, FileLargerThanTheServerTakesIsRefusedNamingTheLimit) {
  TDisciplinesPage& page = OnPlanRow4();
  const long long limit = ServerPacketLimit(Session.MainConnection);
  ASSERT_GT(limit, 0);
  Answers(TempFile("big.bin", limit));
  Click(page.Attachments->Buttons[0]);
  EXPECT_EQ(Shown(), std::vector<std::string>{FileTooLargeMessage(limit)});
  EXPECT_EQ(Sql("select count(*) from ravn.discipline_attach where id_discipline_to = 4"), "0");
  EXPECT_EQ(FileTooLargeMessage(16 * 1024 * 1024),
            "Файл слишком большой: сервер принимает файлы размером не более 16 МБ.\rФайл не добавлен.");
}

TEST_F(StaffPagesDb, DeleteTestAsksAndMovesToTheFirstRow) {
  Build(TRole::Methodologist);
  TVeskDBRecordListBox& tests = *Main.Staff.Tests;
  // No test chosen yet (the list's query stands on the last row it loaded): nothing is asked.
  const std::string count = Sql("select count(*) from ravn.tests");
  Answers("1");
  Click(tests.Buttons[1]);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Выберите тест в списке."});
  EXPECT_EQ(Sql("select count(*) from ravn.tests"), count);
  ASSERT_TRUE(GoToRow(tests, "id", kTest));
  Answers("2");
  Click(tests.Buttons[1]);
  EXPECT_EQ(Sql("select count(*) from ravn.tests where id = 9001"), "1");
  Answers("1");
  Click(tests.Buttons[1]);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Удалить выбранный тест?"});
  EXPECT_EQ(Sql("select count(*) from ravn.tests where id = 9001"), "0");
  EXPECT_EQ(tests.RecordList->CurrentRecNo(), 1);
}

// "Дополнить текущий" adds to the test chosen in the list; with none chosen it says so and
// opens nothing, though the list's query stands on the last row it loaded.
// The loader checks everything before a save and shows every problem at once beside its input
// (the test as a whole in place of the reading's summary), the limits named; nothing is written.
TEST_F(StaffPagesDb, TheLoaderShowsEveryProblemAtOnceBesideItsInput) {
  Build(TRole::Methodologist);
  TVeskTestLoaderWnd& loader = OpenTestLoader(Screen, Session.MainConnection, 0, "", {});
  const std::string before = Sql("select count(*) from ravn.tests");
  TVeskTestConfigPanel& panel = *loader.Test->ConfigPanel;
  const auto problem = [&](TRgnContainer& where, const char* field) {
    auto* line = dynamic_cast<TRgnLabel*>(where.FindByName(std::string(field) + "/problem"));
    return line ? line->Text() : std::string("<none>");
  };
  Click(loader.OKButton);
  EXPECT_EQ(loader.ReportLabel->Text(), "Нет вопросов для сохранения: загрузите тест из файла.");
  EXPECT_EQ(problem(panel, "test_name"), "Введите название теста.");
  EXPECT_EQ(problem(panel, "qcount"), "Целое число от 1 до 1000.");
  EXPECT_EQ(problem(panel, "test_time"), "Целое число минут от 1 до 1440.");
  EXPECT_EQ(problem(*static_cast<TRgnContainer*>(loader.DisciplineCombo->ParentObject()), "discipline"),
            "Выберите дисциплину теста.");
  EXPECT_TRUE(Shown().empty());  // no message box one at a time
  // Corrected inputs lose their lines; a name over the column's 255 characters is named.
  panel.SetName(std::string(256, 'x'));
  panel.SetQCount(2);
  panel.SetTime(15);
  loader.DisciplineCombo->SetItemIndex(0);
  Click(loader.OKButton);
  EXPECT_EQ(problem(panel, "test_name"), "Не длиннее 255 знаков (сейчас 256).");
  EXPECT_EQ(problem(panel, "qcount"), "");
  EXPECT_EQ(problem(panel, "test_time"), "");
  EXPECT_EQ(Sql("select count(*) from ravn.tests"), before);
  EXPECT_EQ(Screen.TopWindow(), &loader);
}

TEST_F(StaffPagesDb, AppendingNeedsAChosenTestAndTakesThatOne) {
  Build(TRole::Methodologist);
  TVeskDBRecordListBox& tests = *Main.Staff.Tests;
  ASSERT_GT(tests.OwnQuery->RecordCount(), 1);
  const auto chooseAppend = [&] {
    Click(tests.Buttons[0]);
    auto* chooser = dynamic_cast<TRgnWindow*>(Screen.TopWindow());
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->Caption(), "Выберите действие");
    TRgnButton* append = nullptr;
    for (const auto& child : chooser->ChildList())
      if (auto* button = dynamic_cast<TRgnButton*>(child.get()); button && button->Caption() == "Дополнить текущий")
        append = button;
    Click(append);
    Screen.FlushClosed();
  };
  chooseAppend();
  EXPECT_EQ(Shown(), std::vector<std::string>{"Выберите тест в списке на странице \"Тесты\"."});
  auto* chooser = dynamic_cast<TRgnWindow*>(Screen.TopWindow());
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->Caption(), "Выберите действие");
  chooser->Close();
  Screen.FlushClosed();

  ASSERT_TRUE(GoToRow(tests, "id", kTest));
  // The query moved elsewhere (as loading rows moves it) does not change the test chosen.
  tests.OwnQuery->SetRecNo(tests.RecordList->SelectedRecNo() == 1 ? 2 : 1);
  chooseAppend();
  auto* loader = dynamic_cast<TVeskTestLoaderWnd*>(Screen.TopWindow());
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(loader->Caption(), "Дополнение теста \"Тест для удаления\"");
}

// The view shows the whole test; the director only looks, while what a methodist types into its
// header is saved (every problem told at once, nothing written until they are gone).
TEST_F(StaffPagesDb, ViewTestShowsTheWholeTestAndSavesTheHeaderTyped) {
  const auto view = [this](TRole role) {
    Build(role);
    TVeskDBRecordListBox& tests = *Main.Staff.Tests;
    EXPECT_TRUE(GoToRow(tests, "id", kTest));
    tests.RecordList->OnRecordDblClick(nullptr, tests.RecordList->CurrentRecNo());
    Screen.FlushClosed();
    return dynamic_cast<TVeskTestViewWnd*>(Screen.TopWindow());
  };
  TVeskTestViewWnd* looked = view(TRole::Director);
  ASSERT_NE(looked, nullptr);
  EXPECT_EQ(looked->Caption(), "Просмотр теста");
  EXPECT_FALSE(looked->OKButton->Visible());
  looked->Close();
  Screen.FlushClosed();

  Exec(Root, "insert into ravn.test_quests(id_test, qtext) values (9001, 'q1'), (9001, 'q2')");
  TVeskTestViewWnd* edited = view(TRole::Methodologist);
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->Test->QuestionCount(), 2);  // every question, not an attempt's set
  ASSERT_TRUE(edited->OKButton->Visible());
  EXPECT_EQ(edited->OKButton->Caption(), "Сохранить");
  TVeskTestConfigPanel& panel = *edited->Test->ConfigPanel;
  panel.SetName(std::string(256, 'x'));
  panel.SetQCount(3);
  PressOK();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "Тест не сохранён:\rНазвание теста: Не длиннее 255 знаков (сейчас 256)."
                        "\rКол-во вопросов на вариант: Целое число от 1 до 2 (вопросов в тесте).");
  EXPECT_EQ(Screen.TopWindow(), edited);
  panel.SetName("Тест исправлен");
  panel.SetNote("описание");
  panel.SetQCount(2);
  panel.SetTime(30);
  PressOK();
  EXPECT_EQ(Shown().back(), "Тест «Тест исправлен» сохранён, № 9001.");
  EXPECT_EQ(Sql("select concat(test_name, '|', test_note, '|', qcount, '|', test_time, '|', try_count) from ravn.tests "
                "where id = 9001"),
            "Тест исправлен|описание|2|30|3");
}

}  // namespace

// "Импорт оценок": a file chosen, what it holds shown and stored on OK; the same file again is
// refused as imported, a changed digit as damaged; a cancelled choice does nothing.
TEST_F(StaffPagesDb, ResultFilesAreImportedThroughTheImportPage) {
  Connection& db = Root;
  Exec(db, "insert into ravn.test_quests(id, id_test, qtext) values (9001, 9001, 'Вопрос')");
  Exec(db, "insert into ravn.tq_answers(id, id_quest, atext, is_true) values (9001, 9001, 'да', 1), (9002, 9001, 'нет', 0)");
  Exec(db, "insert into ravn.test_to(id, id_discipline_to, id_test) values (9001, 4, 9001)");
  Exec(db, "insert into ravn.test_quests_to(id_test_quests, id_account, try_num) values (9001, 9001, 1)");
  Exec(db, "insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (9001, 9001, 1, now())");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vesk-resimp-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // 9001, 9001, 1, answer 9001: a text of 21 characters, which the check value protects.
  const std::string body = "9001\r\n9001\r\n1\r\n9001\r\n";
  const std::string good = (dir / "9001_9001_1.veskres").string(), damaged = (dir / "damaged.veskres").string();
  std::ofstream(good, std::ios::binary) << body << PasswordHash(body) << "\r\n";
  std::string changed = body;
  changed[body.size() - 3] = '2';  // answer 9002: the check value no longer matches
  std::ofstream(damaged, std::ios::binary) << changed << PasswordHash(body) << "\r\n";
  Build(TRole::Administrator);

  Answers("cancel");
  Click(Main.Staff.Import.ResultsButton);
  EXPECT_TRUE(Shown().empty());

  Answers(good + ";OK");
  Click(Main.Staff.Import.ResultsButton);
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_NE(Shown()[0].find("учётная запись 9001, тест 9001, попытка 1, ответов 1, 100 баллов, оценка 5"), std::string::npos)
      << (Shown()[0]);
  EXPECT_NE(Shown()[1].find("принят"), std::string::npos) << (Shown()[1]);
  EXPECT_EQ(Sql("select mark from ravn.marks where id_account=9001 and id_discipline_to=4"), "5");
  EXPECT_EQ(Sql("select group_concat(id_answer) from ravn.test_answers_from where id_account=9001"), "9001");

  for (const auto& [file, verdict] : {std::pair{good, "уже импортирован"}, std::pair{damaged, "повреждён"}}) {
    SCOPED_TRACE(verdict);
    Answers(file);
    Click(Main.Staff.Import.ResultsButton);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(verdict), std::string::npos) << (Shown()[0]);
    EXPECT_EQ(Sql("select count(*) from ravn.test_answers_from where id_account=9001"), "1");
  }
  std::filesystem::remove_all(dir);
}

// Several files in one choice: one confirmation for the sound ones, then one summary naming each
// file. A copy of the same attempt passes the check beside its original but is refused when its
// turn to be stored comes; a damaged file and a missing one do not stop the others.
TEST_F(StaffPagesDb, SeveralResultFilesInOneChoiceGetOneSummary) {
  Connection& db = Root;
  Exec(db, "insert into ravn.test_quests(id, id_test, qtext) values (9001, 9001, 'Вопрос')");
  Exec(db, "insert into ravn.tq_answers(id, id_quest, atext, is_true) values (9001, 9001, 'да', 1), (9002, 9001, 'нет', 0)");
  Exec(db, "insert into ravn.test_to(id, id_discipline_to, id_test) values (9001, 4, 9001)");
  Exec(db, "insert into ravn.test_quests_to(id_test_quests, id_account, try_num) values (9001, 9001, 1)");
  Exec(db, "insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (9001, 9001, 1, now())");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vesk-resmany-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string body = "9001\r\n9001\r\n1\r\n9001\r\n";
  std::string changed = body;
  changed[body.size() - 3] = '2';
  const std::string good = (dir / "good.veskres").string(), copy = (dir / "copy.veskres").string(),
                    damaged = (dir / "damaged.veskres").string(), missing = (dir / "missing.veskres").string();
  for (const auto& [path, text] : {std::pair{good, body}, std::pair{copy, body}, std::pair{damaged, changed}})
    std::ofstream(path, std::ios::binary) << text << PasswordHash(body) << "\r\n";
  Build(TRole::Administrator);

  // Cancelling the confirmation stores nothing and shows nothing more.
  Answers((good + "|" + damaged) + ";Отмена");
  Click(Main.Staff.Import.ResultsButton);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Sql("select count(*) from ravn.test_answers_from where id_account=9001"), "0");

  Answers((good + "|" + copy + "|" + damaged + "|" + missing) + ";OK");
  Click(Main.Staff.Import.ResultsButton);
  ASSERT_EQ(Shown().size(), 2u);
  const std::string question = Shown()[0], summary = Shown()[1];
  for (const char* expected : {"Файл good.veskres: годен к импорту", "Файл copy.veskres: годен к импорту",
                               "Файл damaged.veskres не импортирован: повреждён", "Файл missing.veskres не импортирован"}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(question.find(expected), std::string::npos) << question;
  }
  for (const char* expected : {"Импорт оценок: файлов 4, принято 1.\r",
                               "Файл good.veskres принят: учётная запись 9001, тест 9001, попытка 1, ответов 1, 100 баллов, оценка 5",
                               "Файл copy.veskres не импортирован: уже импортирован",
                               "Файл damaged.veskres не импортирован: повреждён", "Файл missing.veskres не импортирован"}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(summary.find(expected), std::string::npos) << summary;
  }
  EXPECT_EQ(Sql("select mark from ravn.marks where id_account=9001 and id_discipline_to=4"), "5");
  EXPECT_EQ(Sql("select group_concat(id_answer) from ravn.test_answers_from where id_account=9001"), "9001");
  std::filesystem::remove_all(dir);
}
