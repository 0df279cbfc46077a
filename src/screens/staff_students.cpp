/*
 * Builds the students page: a list of the students of the group chosen in a toolbar combo box,
 * actions that depend on the role, and the highlighted student's marks below the list. One shared
 * TStudentsState holds the context and the built widgets, and every handler captures it, so it
 * lives as long as they do. Choosing a group reopens the list with that group as its parameter and
 * then refreshes the marks. Each action that changes a student writes through a store inside
 * RunUserOperation and, when the write succeeds, reloads the list; the marks then follow the
 * highlighted row. The dialogs are modal windows: wrong input or a failed write returns false from
 * the accept step, which keeps the dialog open.
 */
#include "screens/staff_students.h"

#include <memory>

#include "data/accounts_store.h"
#include "data/faculties_store.h"
#include "platform/dialogs/dialogs.h"
#include "rgn/core/edit.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "platform/text/functions.h"
#include "rgn/widgets/combo_box.h"
#include "rgn/widgets/busy_scope.h"
#include "screens/form_dialog.h"
#include "screens/list_panel.h"
#include "screens/test_windows.h"
#include "session/random.h"
#include "testing/student_import.h"
#include "platform/text/debug_log.h"

namespace {

// Background colour of every dialog made by PageDialog.
constexpr TArgb kDialogColor = 0xFF404040;

// Page is the same object that BuildStudentsPage fills through a reference, so the handlers see
// its widget pointers once building ends.
struct TStudentsState {
  TStaffContextPtr Context;
  TStudentsPage Page;

  // These helpers dereference the context's pointers without checks; BuildStaffPages sets both
  // pointers before any page is built.
  Connection& Db() const { return *Context->Db; }
  TRgnScreen& Screen() const { return *Context->Screen; }
  TVeskDBRecordListBox& Students() const { return *Page.Students; }

  // The account of the highlighted student, the query put on that record; 0 when none is.
  int ChosenStudent() const {
    // The selected row is read from the list widget, not from the query. Zero is returned when
    // nothing is selected, when SelectChosenRow fails, or when the row number is past the end
    // after a reopen shrank the list. Otherwise the query is put on that row, and callers rely on
    // this: after StudentToActOn they read Full_Name, id_group and other fields with CurrentText
    // and CurrentInt.
    const int recNo = Students().RecordList->SelectedRecNo();
    if (recNo <= 0 || !SelectChosenRow(Students()) || recNo > Students().OwnQuery->RecordCount()) return 0;
    Students().OwnQuery->SetRecNo(recNo);
    return CurrentInt(Students(), "id_account");
  }
  // The same, and when no student is highlighted the user is asked to choose one.
  int StudentToActOn() const {
    const int accountId = ChosenStudent();
    if (accountId == 0) ShowMessage("Выберите студента в списке.");
    return accountId;
  }
  // The marks are those of the highlighted student, named over them; none when no one is.
  void ShowMarks() const {
    // With no student, account 0 and an empty name are passed, which empties the marks box.
    const int accountId = ChosenStudent();
    const std::string fullName = accountId ? CurrentText(Students(), "Full_Name") : std::string();
    Page.MarksLabel->SetText(accountId ? "Предметы и оценки: " + fullName : "Предметы и оценки: выберите студента");
    Page.Marks.ShowStudent(accountId, fullName);
  }
  // The list is reopened first, so the marks belong to whatever row is highlighted after the
  // reopen.
  void RefreshStudents() const {
    ReopenList(Students());
    ShowMarks();
  }
};
using TState = std::shared_ptr<TStudentsState>;

// The log line lets the end-to-end tests see which group id was shown; 0 means nothing is selected
// in the combo.
void SelectGroup(const TState& state) {
  const int groupId = state->Page.GroupCombo->SelectedId();
  DebugLog("students: group " + std::to_string(groupId) + " shown");
  ReopenWith(state->Students(), TAccountsStore::kGroupParam, groupId);
  state->ShowMarks();
}

// A modal dark dialog of the page, made before its widgets are laid out.
std::unique_ptr<TVeskWindow> PageDialog(int width, int height, const std::string& caption) {
  // The window is returned before anything is added to it; the caller adds its rows and then hands
  // it to ShowCentred.
  auto window = std::make_unique<TVeskWindow>(width, height, 10, 10);
  window->SetCaption(caption);
  window->SetStyle(TRgnWindow::StyleModal);
  window->SetColor(kDialogColor);
  return window;
}

// If the specialities cannot be loaded, the function returns before ShowCentred and the window is
// discarded unseen.
void CreateGroup(const TState& state) {
  auto owned = std::make_unique<TVeskAddGroupWnd>(400, 240, 10, 10);
  TVeskAddGroupWnd& window = *owned;
  window.SpecialityCombo->SetListWidth(400);
  if (!RunUserOperation([&] { FillCombo(*window.SpecialityCombo, TFacultiesStore(state->Db()).Specialities()); },
                        TFailureNotice::Load))
    return;
  // Wrong input and a refused write keep the dialog open with what was typed.
  AcceptWhenChecked(
      window,
      [state, &window] {
        // The groups are read again on every OK, so the check also sees groups created in the
        // meantime. A failed read is reported against the name field and keeps the dialog open.
        TNamedIds groups;
        if (!RunUserOperation([&] { groups = TFacultiesStore(state->Db()).Groups(); }, TFailureNotice::Load))
          return TFieldProblems{{"GName", "Список групп не прочитан: нажмите ОК ещё раз."}};
        return CheckNewGroup(window.SpecialityCombo->SelectedId(), window.NameEdit->Text(), window.DateEdit->Text(),
                             groups);
      },
      [state, &window] {
        const int speciality = window.SpecialityCombo->SelectedId();
        // The name is saved trimmed, so the search for the new id below compares it in the same
        // form.
        const std::string name = TrimChars(window.NameEdit->Text(), " \t\r\n");
        const std::string date = TrimChars(window.DateEdit->Text(), " ");
        if (!RunUserOperation([&] { TFacultiesStore(state->Db()).CreateGroup(name, speciality, date); },
                              TFailureNotice::Save))
          return false;
        // The new group is the one shown, ready for its students (the name is not taken: the
        // check above and the server's key see to it).
        TRgnComboBox& shownGroups = *state->Page.GroupCombo;
        // The previous selection is remembered so it can be restored if the new group is not found
        // after the refill.
        const int shown = shownGroups.SelectedId();
        int created = 0;
        // The result is not checked: the group already exists, so the dialog still closes. If the
        // refill fails, created stays 0 and the group shown before is selected again.
        RunUserOperation(
            [&] {
              const TNamedIds groups = TFacultiesStore(state->Db()).Groups();
              FillCombo(shownGroups, groups);
              // If several groups had the same name, the last match would win; the name check and
              // the server's key keep the name unique.
              for (const TNamedId& group : groups)
                if (group.Name == name) created = group.Id;
            },
            TFailureNotice::Load);
        shownGroups.SelectById(created ? created : shown);
        SelectGroup(state);
        DebugLog("students: group " + std::to_string(created) + " created");
        // The speciality's text is read while the dialog still exists; the window is released only
        // after accept returns.
        ShowMessage("Группа \"" + name + "\" создана (" + window.SpecialityCombo->Text() + ").");
        return true;
      });
  ShowCentred(state->Screen(), std::move(owned));
}

void StartStudentImport(const TState& state) {
  {
    // The inner block ends the busy indicator before the refresh, so the reloaded list is not
    // drawn under it.
    TBusyScope busy(&state->Screen(), "Загрузка данных...", 160, 40, true);
    if (state->Context->Hooks.ImportStudents)
      state->Context->Hooks.ImportStudents(state->Db());
    else
      ShowMessage(kNotAvailable);
  }
  state->RefreshStudents();
}

void MoveStudent(const TState& state) {
  TVeskDBRecordListBox& students = state->Students();
  // StudentToActOn also puts the query on the student's row, so Full_Name and id_group below are
  // read from that row.
  const int accountId = state->StudentToActOn();
  if (accountId == 0) return;
  auto owned = PageDialog(380, 200, "Перемещение студента");
  TVeskWindow& window = *owned;
  TFormRows rows(window, 16, 160);
  const std::string fullName = CurrentText(students, "Full_Name");
  rows.AddText(fullName);
  TRgnComboBox& group = rows.AddCombo("Group", "Новая группа:", 140, 180);
  // A failed group load drops the dialog before it is shown.
  if (!RunUserOperation([&] { FillCombo(group, TFacultiesStore(state->Db()).Groups()); }, TFailureNotice::Load))
    return;
  const int fromGroup = CurrentInt(students, "id_group");
  // The combo starts on the student's current group, which the check then refuses as the same
  // group.
  group.SelectById(fromGroup);
  AcceptWhenChecked(
      window,
      [&group, fromGroup] {
        if (group.SelectedId() <= 0) return TFieldProblems{{"Group", "Выберите группу."}};
        if (group.SelectedId() == fromGroup) return TFieldProblems{{"Group", "Студент уже в этой группе."}};
        return TFieldProblems{};
      },
      [state, &group, accountId, fullName] {
        if (!RunUserOperation([&] { TAccountsStore(state->Db()).MoveStudent(accountId, group.SelectedId()); },
                              TFailureNotice::Save))
          return false;
        // The list is read for the group shown on the page, so after the refresh the moved student
        // no longer appears in it.
        state->RefreshStudents();
        ShowMessage(fullName + " переведён(а) в группу \"" + group.Text() + "\".");
        return true;
      });
  ShowCentred(state->Screen(), std::move(owned));
}

void ToggleLock(const TState& state) {
  TVeskDBRecordListBox& students = state->Students();
  const int accountId = state->StudentToActOn();
  if (accountId == 0) return;
  // An inactive student (is_active not 1) is unlocked at once, with no dialog and no confirmation.
  // The list is refreshed whether or not the write succeeded.
  if (CurrentInt(students, "is_active") != 1) {
    RunUserOperation([&] { TAccountsStore(state->Db()).SetLock(accountId, false); }, TFailureNotice::Save);
    state->RefreshStudents();
    return;
  }
  auto owned = PageDialog(340, 200, "Блокировка пользователя");
  TVeskWindow& window = *owned;
  TFormRows rows(window, 16, 0);
  rows.AddText("Причина блокировки:", 4);
  // The field name lock_cause is the key that CheckLockCause reports a problem under.
  TRgnEdit& cause = rows.AddEdit("lock_cause", "", 0);
  // Any reason that fits its column, an empty one too, may be stored.
  AcceptWhenChecked(window, [&cause] { return CheckLockCause(cause.Text()); },
                    [state, &cause, accountId] {
                      if (!RunUserOperation(
                              [&] { TAccountsStore(state->Db()).SetLock(accountId, true, cause.Text()); },
                              TFailureNotice::Save))
                        return false;
                      state->RefreshStudents();
                      return true;
                    });
  ShowCentred(state->Screen(), std::move(owned));
  // Focus is set after ShowCentred, once the window is on the screen.
  cause.SetFocus();
}

// The group chosen on the page becomes `groupId` (when it is another) and the student the
// highlighted row of its list.
void ShowStudent(const TState& state, int groupId, int accountId) {
  TRgnComboBox& groups = *state->Page.GroupCombo;
  // Another group is loaded into the combo fresh, since a new group may not be listed yet;
  // selecting it reopens the list. For the same group, a refresh is enough.
  if (groups.SelectedId() != groupId) {
    RunUserOperation([&] { FillCombo(groups, TFacultiesStore(state->Db()).Groups()); }, TFailureNotice::Load);
    groups.SelectById(groupId);
    SelectGroup(state);
  } else {
    state->RefreshStudents();
  }
  // The marks are updated only when the account is found in the reopened list.
  if (GotoRowWithId(state->Students(), accountId, "id_account")) state->ShowMarks();
}

// The login and the password, shown this once, and the slip to print on request.
void TellAccess(const TState& state, const std::string& heading, const std::string& student, const std::string& group,
                const std::string& login, const std::string& password) {
  // Only the login is logged, never the password.
  DebugLog("students: access " + login);
  // The confirmation also displays the credentials: any answer closes it, and only a yes prints
  // the slip. This function does not store the password anywhere.
  if (!Confirm(heading + "\rЛогин: " + login + "\rПароль: " + password +
               "\rПароль показан один раз: запишите его или выведите памятку.\rВывести памятку для печати?"))
    return;
  if (state->Context->Hooks.AccessSlip)
    state->Context->Hooks.AccessSlip(student, group, login, password);
  else
    ShowMessage(kNotAvailable);
}

// The dialog of one student's personal data; `group` is there for a new student only.
struct TStudentForm {
  TRgnEdit* FullName = nullptr;
  TRgnComboBox* Group = nullptr;
  TRgnEdit* Address = nullptr;
  TRgnEdit* Phones = nullptr;
};
// The row names are the keys that the checks report problems under; for example, AddStudent
// reports "group" for a missing group.
TStudentForm AddStudentRows(TVeskWindow& window, bool withGroup) {
  TFormRows rows(window, 16, 150);
  TStudentForm form;
  form.FullName = &rows.AddEdit("full_name", "ФИО:", 0);
  if (withGroup) form.Group = &rows.AddCombo("group", "Группа:", 180, 220);
  form.Address = &rows.AddEdit("home_address", "Домашний адрес:", 0);
  form.Phones = &rows.AddEdit("phones", "Контакты:", 0);
  return form;
}

// Words are joined with one space each, with none before the first: {"A","B","C"} gives "A B C",
// and an empty vector gives "".
std::string JoinedName(const std::vector<std::string>& words) {
  std::string name;
  for (const std::string& word : words) name += (name.empty() ? "" : " ") + word;
  return name;
}

// The words vector is shared by the check and the accept step. CheckStudentInput receives it
// together with the name text, and the accept step reads the words from it, so the check has to
// run first on the same text.
void AddStudent(const TState& state) {
  auto owned = PageDialog(560, 300, "Новый студент");
  TVeskWindow& window = *owned;
  window.Name = "studentNew";
  const TStudentForm form = AddStudentRows(window, true);
  if (!RunUserOperation([&] { FillCombo(*form.Group, TFacultiesStore(state->Db()).Groups()); }, TFailureNotice::Load))
    return;
  // The group shown on the page is chosen in advance in the dialog's own combo.
  form.Group->SelectById(state->Page.GroupCombo->SelectedId());
  auto words = std::make_shared<std::vector<std::string>>();
  AcceptWhenChecked(
      window,
      [form, words] {
        TFieldProblems problems = CheckStudentInput(form.FullName->Text(), form.Address->Text(), form.Phones->Text(), *words);
        // The group problem is appended to the others, so all of them are reported together.
        if (form.Group->SelectedId() <= 0) problems.push_back({"group", "Выберите группу."});
        return problems;
      },
      [state, form, words] {
        const int groupId = form.Group->SelectedId();
        const std::string groupName = form.Group->Text();
        TEnrolledStudent enrolled;
        if (!RunUserOperation(
                [&] {
                  // A generator seeded from the clock is made for each enrolment.
                  TRandom random = TRandom::FromClock();
                  enrolled = EnrolStudent(state->Db(), *words, groupId, TrimChars(form.Address->Text(), " "),
                                          TrimChars(form.Phones->Text(), " "), random);
                },
                TFailureNotice::Save))
          return false;
        DebugLog("students: enrolled " + std::to_string(enrolled.AccountId));
        // The page switches to the new student's group and highlights the student before the
        // credentials are shown.
        ShowStudent(state, groupId, enrolled.AccountId);
        // The name is rebuilt from the checked words, so any extra spaces the user typed are
        // dropped.
        const std::string name = JoinedName(*words);
        TellAccess(state, "Студент «" + name + "» зачислен в группу «" + groupName + "».", name, groupName,
                   enrolled.Login, enrolled.Password);
        return true;
      });
  ShowCentred(state->Screen(), std::move(owned));
}

void EditStudent(const TState& state) {
  TVeskDBRecordListBox& students = state->Students();
  const int accountId = state->StudentToActOn();
  if (accountId == 0) return;
  auto owned = PageDialog(560, 260, "Данные студента");
  TVeskWindow& window = *owned;
  window.Name = "studentData";
  const TStudentForm form = AddStudentRows(window, false);
  // The name field starts as last, first and middle name, in the same order the accept step maps
  // the words back.
  form.FullName->SetText(JoinedName(NameWords(CurrentText(students, "last_name") + " " +
                                              CurrentText(students, "first_name") + " " +
                                              CurrentText(students, "middle_name"))));
  form.Address->SetText(CurrentText(students, "home_address"));
  form.Phones->SetText(CurrentText(students, "phones"));
  // The group is read now, while the query is on this student, so ShowStudent can return to it
  // after the save.
  const int groupId = CurrentInt(students, "id_group");
  auto words = std::make_shared<std::vector<std::string>>();
  AcceptWhenChecked(
      window,
      [form, words] { return CheckStudentInput(form.FullName->Text(), form.Address->Text(), form.Phones->Text(), *words); },
      [state, form, words, accountId, groupId] {
        // The first word becomes the last name and the second the first name. With only two words
        // the middle name is stored empty, and words after the third are not stored.
        const TAccountsStore::TPersonalData data{(*words)[0], (*words)[1], words->size() > 2 ? (*words)[2] : "",
                                                 TrimChars(form.Address->Text(), " "),
                                                 TrimChars(form.Phones->Text(), " ")};
        if (!RunUserOperation([&] { TAccountsStore(state->Db()).UpdateStudentData(accountId, data); },
                              TFailureNotice::Save))
          return false;
        DebugLog("students: data " + std::to_string(accountId) + " saved");
        // The list is reopened on the same group and the edited student is highlighted again, so
        // the row shows the saved data.
        ShowStudent(state, groupId, accountId);
        return true;
      });
  ShowCentred(state->Screen(), std::move(owned));
}

void GiveNewPassword(const TState& state) {
  TVeskDBRecordListBox& students = state->Students();
  const int accountId = state->StudentToActOn();
  if (accountId == 0) return;
  // Login and name are read right after StudentToActOn has put the query on the chosen row.
  const std::string login = CurrentText(students, "aname");
  const std::string name = JoinedName(NameWords(CurrentText(students, "Full_Name")));
  if (!Confirm("Выдать студенту " + name + " (логин " + login + ") новый пароль?\rСтарый пароль перестанет действовать."))
    return;
  std::string password;
  if (!RunUserOperation(
          [&] {
            TRandom random = TRandom::FromClock();
            // NewPasswordFor generates the password and stores it for the login. The plain text is
            // held only long enough to be shown in TellAccess.
            password = NewPasswordFor(state->Db(), login, random);
          },
          TFailureNotice::Save))
    return;
  // The group name comes from the combo, which shows the group of the listed and highlighted
  // student.
  TellAccess(state, "Студенту " + name + " выдан новый пароль.", name, state->Page.GroupCombo->Text(), login, password);
}

}  // namespace

bool ChangesStudents(TRole role) {
  // Any other role gets only the refresh button and the two reports.
  return role == TRole::Administrator || role == TRole::Methodologist || role == TRole::Director;
}

TStudentsPage BuildStudentsPage(TRgnContainer& page, const TStaffContextPtr& context) {
  auto state = std::make_shared<TStudentsState>();
  state->Context = context;
  // The build writes into state->Page through this reference, and the function returns a copy of
  // it.
  TStudentsPage& built = state->Page;
  const int width = page.Width(), height = page.Height();

  // A role that changes students imports and moves them (no delete) and blocks them; every role
  // refreshes the list and prints the two reports.
  const bool changes = ChangesStudents(context->Role);
  std::vector<TListAction> actions;
  if (changes) {
    actions.push_back(OwnAction("import", "Btn/open_file.png", "Импорт списка студентов",
                                [state](TVeskDBRecordListBox&) { StartStudentImport(state); }));
    actions.push_back(OwnAction("move", "Btn/stu_move.png", "Перенести студента в другую\n\rгруппу",
                                [state](TVeskDBRecordListBox&) { MoveStudent(state); }));
  }
  // The action buttons appear in the order they are pushed, so refresh sits between the move and
  // lock buttons.
  actions.push_back(RefreshAction("refresh"));
  if (changes)
    actions.push_back(OwnAction("lock", "Btn/lock.png", "Заблокировать/разблокировать\n\rстудента",
                                [state](TVeskDBRecordListBox&) { ToggleLock(state); }));
  actions.push_back(OwnAction("card", "Btn/stu_rep.png", "Вывод в Excel карточки успеваемости\n\rстудента",
                              [state](TVeskDBRecordListBox&) {
                                // A missing report hook makes this button do nothing silently,
                                // unlike the import button, which shows kNotAvailable.
                                const int accountId = state->StudentToActOn();
                                if (accountId != 0 && state->Context->Hooks.StudentCard)
                                  state->Context->Hooks.StudentCard(state->Db(), accountId);
                              }));
  actions.push_back(OwnAction("sheet", "Btn/grp_rep.png", "Вывод в Excel ведомости успеваемости\n\rтекущей группы",
                              [state](TVeskDBRecordListBox&) {
                                // The group sheet uses the group chosen in the combo, not the
                                // highlighted student; with group 0 nothing happens.
                                const int groupId = state->Page.GroupCombo->SelectedId();
                                if (groupId != 0 && state->Context->Hooks.GroupSheet)
                                  state->Context->Hooks.GroupSheet(state->Db(), groupId);
                              }));
  // One student by hand: the administrator enrols and gives passwords, as the lists do.
  if (context->Role == TRole::Administrator)
    actions.push_back(OwnAction("add", "Btn/add.png", "Новый студент: логин и пароль\n\rпо правилам импорта",
                                [state](TVeskDBRecordListBox&) { AddStudent(state); }));
  if (changes)
    actions.push_back(OwnAction("edit", "Btn/edit.png", "Изменить данные студента",
                                [state](TVeskDBRecordListBox&) { EditStudent(state); }));
  if (context->Role == TRole::Administrator)
    actions.push_back(OwnAction("password", "Btn/clear.png", "Выдать студенту новый пароль",
                                [state](TVeskDBRecordListBox&) { GiveNewPassword(state); }));
  // The list is read once a group is chosen.
  TVeskDBRecordListBox& students = AddListPanel(
      page, {.Rows = TAccountsStore(*context->Db).StudentRows(),
             .Width = width - 8,
             .Height = height / 2 - 8,
             .Columns = {{"id_account", "ID", 40},
                         {"last_name", "Фамилия", 100},
                         {"first_name", "Имя", 100},
                         {"middle_name", "Отчество", 100},
                         {"aname", "Логин", 80},
                         {"is_active_str", "Доступ", 60},
                         {"lock_cause", "Причина блокировки", 240},
                         {"home_address", "Домашний адрес", 300},
                         {"phones", "Контакты", 200}},
             // The ids vesk-admin asks for.
             .HintFields = {{"id_account", "id студента"}, {"id_group", "id группы"}},
             .Actions = std::move(actions),
             .OpenNow = false});
  // Students is set before any handler can run, because the action lambdas read it through
  // state->Page.
  built.Students = &students;
  TRgnToolBar& toolbar = *students.ToolBar;

  auto& groupLabel = toolbar.Add<TRgnLabel>(80, 24);
  // The group controls go after the last action button in the toolbar, 16 pixels further on.
  groupLabel.SetPos(ToolBarEnd(students) + 16, 4);
  groupLabel.SetFontSize(11);
  groupLabel.SetLineAlignment(saCenter);
  groupLabel.SetText("Группа:");
  built.GroupLabel = &groupLabel;

  auto& groups = toolbar.Add<TRgnComboBox>(180, 24);
  groups.Name = "students-group";
  groups.SetPos(groupLabel.Right() + 2, 4);
  groups.SetFontSize(11);
  built.GroupCombo = &groups;

  if (changes) {
    auto& create = toolbar.Add<TRgnButton>(24, 24, 4, 4);
    create.Name = "create-group";
    // The 24 by 24 size given to Add is replaced by the toolbar's button size, centred vertically
    // in the toolbar.
    create.SetBounds(groups.Right() + 4, (toolbar.Height() - toolbar.ButtonSize()) / 2, toolbar.ButtonSize(),
                     toolbar.ButtonSize());
    create.SetTabStop(false);
    create.SetColor(TVeskDBRecordListBox::kButtonColor);
    create.SetImageFile(ImgDir + "Btn/add.png");
    create.SetHint("Создать группу");
    create.OnClick = [state](TRgnObject*) { CreateGroup(state); };
    built.CreateGroupButton = &create;
  }

  // The marks under the list are those of the highlighted student.
  auto& marksLabel = page.Add<TRgnLabel>(width - 8, 28);
  marksLabel.SetPos(4, students.Bottom() + 16);
  marksLabel.SetFontSize(11);
  marksLabel.SetText("Предметы и оценки");
  built.MarksLabel = &marksLabel;
  // The marks box calls ShowMarks when the students list's current record moves, so the marks
  // follow the highlight.
  built.Marks = BuildMarksBox(page, marksLabel.Bottom(), context, students, [state] { state->ShowMarks(); });

  // OnChange is attached only after the combo is filled. With no groups nothing gets selected, and
  // the list, built with OpenNow false, stays unread.
  RunUserOperation([&] { FillCombo(groups, TFacultiesStore(*context->Db).Groups()); }, TFailureNotice::Load);
  groups.OnChange = [state](TRgnObject*) { SelectGroup(state); };
  if (groups.List()->Count() > 0) groups.SetItemIndex(0);
  return built;
}
