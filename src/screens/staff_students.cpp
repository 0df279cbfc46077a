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
#include "screens/dialog_checks.h"
#include "testing/test_windows.h"

namespace {

constexpr TArgb kDialogColor = 0xFF404040;

struct TStudentsState {
  TStaffContextPtr Context;
  TStudentsPage Page;

  Connection& Db() const { return *Context->Db; }
  TRgnScreen& Screen() const { return *Context->Screen; }
  TVeskDBRecordListBox& Students() const { return *Page.Students; }

  // The marks follow the student the list stands on.
  void ShowMarks() const {
    Page.Marks.ShowStudent(CurrentInt(Students(), "id_account"), CurrentText(Students(), "Full_Name"));
  }
  void RefreshStudents() const {
    ReopenList(Students());
    ShowMarks();
  }
};
using TState = std::shared_ptr<TStudentsState>;

void SelectGroup(const TState& state) {
  ReopenWith(state->Students(), TAccountsStore::kGroupParam, state->Page.GroupCombo->SelectedId());
  state->ShowMarks();
}

TRgnLabel& AddBodyLabel(TVeskWindow& window, int left, int top, int width, const std::string& text) {
  auto label = std::make_unique<TRgnLabel>(width, 24);
  label->SetPos(left, top);
  label->FontRef().Size = 11;
  label->SetText(text);
  TRgnLabel& added = *label;
  window.Body->AddObject(std::move(label));
  return added;
}

// A modal dark dialog of the page, made before its widgets are laid out.
std::unique_ptr<TVeskWindow> PageDialog(int width, int height, const std::string& caption) {
  auto window = std::make_unique<TVeskWindow>(width, height, 10, 10);
  window->SetCaption(caption);
  window->SetStyle(TRgnWindow::StyleModal);
  window->SetColor(kDialogColor);
  return window;
}

void CreateGroup(const TState& state) {
  auto owned = std::make_unique<TVeskAddGroupWnd>(400, 240, 10, 10);
  TVeskAddGroupWnd& window = *owned;
  window.SpecialityCombo->SetListWidth(400);
  if (!RunUserOperation([&] { FillCombo(*window.SpecialityCombo, TFacultiesStore(state->Db()).Specialities()); },
                        TFailureNotice::Load))
    return;
  // Wrong input and a refused write keep the dialog open with what was typed.
  window.OnAccept = [state, &window, errors = std::make_shared<TFieldErrors>(*window.Body)](TRgnObject*) {
    const int speciality = window.SpecialityCombo->SelectedId();
    TNamedIds groups;
    if (!RunUserOperation([&] { groups = TFacultiesStore(state->Db()).Groups(); }, TFailureNotice::Load))
      return false;
    if (!errors->Show(CheckNewGroup(speciality, window.NameEdit->Text(), window.DateEdit->Text(), groups)))
      return false;
    const std::string name = TrimChars(window.NameEdit->Text(), " \t\r\n");
    if (!RunUserOperation(
            [&] { TFacultiesStore(state->Db()).CreateGroup(name, speciality, TrimChars(window.DateEdit->Text(), " ")); },
            TFailureNotice::Save))
      return false;
    // The group shown stays chosen; the new one is among the items now.
    TRgnComboBox& shownGroups = *state->Page.GroupCombo;
    const int shown = shownGroups.SelectedId();
    RunUserOperation(
        [&] {
          FillCombo(shownGroups, TFacultiesStore(state->Db()).Groups());
          shownGroups.SelectById(shown);
        },
        TFailureNotice::Load);
    ShowMessage("Группа \"" + name + "\" создана (" + window.SpecialityCombo->Text() + ").");
    return true;
  };
  ShowCentred(state->Screen(), std::move(owned));
}

void StartStudentImport(const TState& state) {
  {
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
  if (!HasCurrentRow(students)) return;
  const int accountId = CurrentInt(students, "id_account");
  auto owned = PageDialog(380, 200, "Перемещение студента");
  TVeskWindow& window = *owned;
  const int panelWidth = window.Body->Width();
  TRgnLabel& name = AddBodyLabel(window, 8, 16, panelWidth - 18, CurrentText(students, "Full_Name"));
  TRgnLabel& label = AddBodyLabel(window, 8, name.Bottom() + 8, 160, "Новая группа:");
  auto combo = std::make_unique<TRgnComboBox>(140, 24);
  combo->Name = "Group";
  combo->SetPos(label.Right() + 2, label.Top());
  combo->FontRef().Size = 11;
  combo->FontChanged();
  combo->SetListWidth(180);
  TRgnComboBox& group = *combo;
  window.Body->AddObject(std::move(combo));
  if (!RunUserOperation([&] { FillCombo(group, TFacultiesStore(state->Db()).Groups()); }, TFailureNotice::Load))
    return;
  const int fromGroup = CurrentInt(students, "id_group");
  group.SelectById(fromGroup);
  const std::string fullName = CurrentText(students, "Full_Name");
  window.OnAccept = [state, &group, accountId, fromGroup, fullName,
                     errors = std::make_shared<TFieldErrors>(*window.Body)](TRgnObject*) {
    const int toGroup = group.SelectedId();
    TFieldProblems problems;
    if (toGroup <= 0) problems.push_back({"Group", "Выберите группу."});
    else if (toGroup == fromGroup) problems.push_back({"Group", "Студент уже в этой группе."});
    if (!errors->Show(problems)) return false;
    if (!RunUserOperation([&] { TAccountsStore(state->Db()).MoveStudent(accountId, toGroup); },
                          TFailureNotice::Save))
      return false;
    state->RefreshStudents();
    ShowMessage(fullName + " переведён(а) в группу \"" + group.Text() + "\".");
    return true;
  };
  ShowCentred(state->Screen(), std::move(owned));
}

void ToggleLock(const TState& state) {
  TVeskDBRecordListBox& students = state->Students();
  if (!HasCurrentRow(students)) return;
  const int accountId = CurrentInt(students, "id_account");
  if (CurrentInt(students, "is_active") != 1) {
    RunUserOperation([&] { TAccountsStore(state->Db()).SetLock(accountId, false); }, TFailureNotice::Save);
    state->RefreshStudents();
    return;
  }
  auto owned = PageDialog(340, 200, "Блокировка пользователя");
  TVeskWindow& window = *owned;
  const int width = window.Body->Width() - 18;
  TRgnLabel& label = AddBodyLabel(window, 8, 16, width, "Причина блокировки:");
  auto edit = std::make_unique<TRgnEdit>(width, 24);
  edit->Name = "lock_cause";
  edit->SetPos(8, label.Bottom() + 4);
  edit->FontRef().Size = 11;
  TRgnEdit& cause = *edit;
  window.Body->AddObject(std::move(edit));
  window.OnAccept = [state, &cause, accountId](TRgnObject*) {
    if (!RunUserOperation([&] { TAccountsStore(state->Db()).SetLock(accountId, true, cause.Text()); },
                          TFailureNotice::Save))
      return false;
    state->RefreshStudents();
    return true;
  };
  ShowCentred(state->Screen(), std::move(owned));
  cause.SetFocus();
}

TRgnButton& AppendButton(TRgnToolBar& toolbar, const std::string& image, const std::string& hint) {
  auto& button = toolbar.AddNewButton<TRgnButton>(24, 24, 4, 4);
  button.SetColor(TVeskDBRecordListBox::kButtonColor);
  button.SetImageFile(ImgDir + image);
  button.SetHint(hint);
  return button;
}

}  // namespace

TStudentsPage BuildStudentsPage(TRgnContainer& page, const TStaffContextPtr& context) {
  auto state = std::make_shared<TStudentsState>();
  state->Context = context;
  TStudentsPage& built = state->Page;
  const int width = page.Width(), height = page.Height();

  TVeskDBRecordListBox& students =
      AddStaffListBox(page, TAccountsStore(*context->Db).StudentRows(), 4, 4, width - 8, height / 2 - 8, true);
  built.Students = &students;
  TRgnToolBar& toolbar = *students.ToolBar;
  TRgnButton& import = *students.Button(0);
  import.SetImageFile(ImgDir + "Btn/open_file.png");
  import.SetHint("Импорт списка студентов");
  import.OnClick = [state](TRgnObject*) { StartStudentImport(state); };
  TRgnButton& move = *students.Button(1);
  move.SetImageFile(ImgDir + "Btn/stu_move.png");
  move.SetHint("Перенести студента в другую\n\rгруппу");
  move.OnClick = [state](TRgnObject*) { MoveStudent(state); };
  toolbar.DeleteButton(2);  // no delete: the refresh button moves up to third
  AppendButton(toolbar, "Btn/lock.png", "Заблокировать/разблокировать\n\rстудента").OnClick =
      [state](TRgnObject*) { ToggleLock(state); };
  AppendButton(toolbar, "Btn/stu_rep.png", "Вывод в Excel карточки успеваемости\n\rстудента").OnClick =
      [state](TRgnObject*) {
        const int accountId = CurrentInt(state->Students(), "id_account");
        if (accountId != 0 && state->Context->Hooks.StudentCard) state->Context->Hooks.StudentCard(state->Db(), accountId);
      };
  AppendButton(toolbar, "Btn/grp_rep.png", "Вывод в Excel ведомости успеваемости\n\rтекущей группы").OnClick =
      [state](TRgnObject*) {
        const int groupId = state->Page.GroupCombo->SelectedId();
        if (groupId != 0 && state->Context->Hooks.GroupSheet) state->Context->Hooks.GroupSheet(state->Db(), groupId);
      };
  const int lastRight = toolbar.ButtonAt(toolbar.ButtonCount() - 1)->Right();

  auto& groupLabel = toolbar.Add<TRgnLabel>(80, 24);
  groupLabel.SetPos(lastRight + 16, 4);
  groupLabel.FontRef().Size = 11;
  groupLabel.SetLineAlignment(saCenter);
  groupLabel.SetText("Группа:");
  built.GroupLabel = &groupLabel;

  auto& groups = toolbar.Add<TRgnComboBox>(180, 24);
  groups.SetPos(groupLabel.Right() + 2, 4);
  groups.FontRef().Size = 11;
  groups.FontChanged();
  built.GroupCombo = &groups;

  auto& create = toolbar.Add<TRgnButton>(24, 24, 4, 4);
  create.SetBounds(groups.Right() + 4, (toolbar.Height() - toolbar.ButtonSize()) / 2, toolbar.ButtonSize(),
                   toolbar.ButtonSize());
  create.SetTabStop(false);
  create.SetColor(TVeskDBRecordListBox::kButtonColor);
  create.SetImageFile(ImgDir + "Btn/add.png");
  create.SetHint("Создать группу");
  create.OnClick = [state](TRgnObject*) { CreateGroup(state); };
  built.CreateGroupButton = &create;

  TRgnDBRecordList& list = *students.RecordList;
  list.AddColumn("id_account", "ID", 40);
  list.AddColumn("last_name", "Фамилия", 100);
  list.AddColumn("first_name", "Имя", 100);
  list.AddColumn("middle_name", "Отчество", 100);
  list.AddColumn("aname", "Логин", 80);
  list.AddColumn("is_active_str", "Доступ", 60);
  list.AddColumn("lock_cause", "Причина блокировки", 240);
  list.AddColumn("home_address", "Домашний адрес", 300);
  list.AddColumn("phones", "Контакты", 200);
  list.OnRecordClick = [state](TRgnObject*, int) { state->ShowMarks(); };
  list.OnCurrentChange = [state](TRgnObject*) { state->ShowMarks(); };

  auto& marksLabel = page.Add<TRgnLabel>(200, 28);
  marksLabel.SetPos(4, students.Bottom() + 16);
  marksLabel.FontRef().Size = 11;
  marksLabel.SetText("Предметы и оценки");
  built.MarksLabel = &marksLabel;
  built.Marks = BuildMarksBox(page, marksLabel.Bottom(), context);

  RunUserOperation([&] { FillCombo(groups, TFacultiesStore(*context->Db).Groups()); }, TFailureNotice::Load);
  groups.OnChange = [state](TRgnObject*) { SelectGroup(state); };
  if (groups.List->Count() > 0) groups.SetItemIndex(0);
  return built;
}
