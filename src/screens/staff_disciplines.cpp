/*
 * Builds the staff disciplines page. The upper list shows the plan rows of the speciality chosen
 * in its tool bar. Two lower lists, attached files and attached tests, follow the plan row chosen
 * above. Every handler shares one TDisciplinesState through a shared_ptr captured by the list
 * actions and callbacks, which keeps the state alive as long as they are. Changes go through
 * TPlanStore inside RunUserOperation, after which the changed list is reopened; ServerPacketLimit
 * and FileTooLargeMessage provide the size check against the server's packet limit.
 */
#include "screens/staff_disciplines.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "data/faculties_store.h"
#include "data/plan_store.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "rgn/core/screen.h"
#include "rgn/core/edit.h"
#include "rgn/widgets/combo_box.h"
#include "screens/dialog_checks.h"
#include "screens/form_dialog.h"
#include "screens/list_panel.h"
#include "screens/test_windows.h"
#include "screens/vesk_window.h"

namespace {

// Bytes of a statement besides the file itself (its text and the other values).
constexpr long long kStatementOverhead = 4096;

// The state of one page: its context and the boxes it built, shared by all of that page's
// handlers.
struct TDisciplinesState {
  TStaffContextPtr Context;
  TDisciplinesPage Page;
  Connection& Db() const { return *Context->Db; }
  // The plan row chosen in the list (0: none), the list's query put on it.
  int PlanRow() const { return CurrentInt(*Page.Plan, "id"); }
};
using TState = std::shared_ptr<TDisciplinesState>;

void SelectSpeciality(const TState& state) {
  ReopenWith(*state->Page.Plan, TPlanStore::kFacultyParam, state->Page.SpecialityCombo->SelectedId());
  // Nothing is chosen in the new plan yet: the lower boxes wait for a click on a row.
  ReopenWith(*state->Page.Attachments, TPlanStore::kPlanRowParam, 0);
  ReopenWith(*state->Page.Tests, TPlanStore::kPlanRowParam, 0);
}

void AddFile(const TState& state) {
  const int planRow = state->PlanRow();
  // PlanRow is 0 whenever no row is chosen, which includes an empty plan, because that is
  // CurrentInt's fallback.
  if (planRow == 0) {
    ShowMessage("Выберите дисциплину в плане.");
    return;
  }
  const std::optional<std::string> file = Dialogs().OpenFile("Добавить файл", "Все файлы|*.*");
  if (!file) return;
  // The size is checked before the file is read: a file the server refuses is never loaded.
  const std::filesystem::path path(*file);
  std::error_code error;
  // The size lookup and the open are both attempted before either is checked, so a missing file
  // and an unreadable one get the same message.
  const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  if (error || !in) {
    ShowErrorBox("Не удалось открыть файл " + *file);
    return;
  }
  // An empty file stops here with its own message, and nothing is stored.
  if (fileSize == 0) {
    ShowMessage("Файл пуст: прикреплять нечего. Файл не добавлен.");
    return;
  }
  const std::string fileName = path.filename().string();
  TVeskDBRecordListBox& attached = *state->Page.Attachments;
  // Names are compared exactly against the rows the list currently holds. This walk moves the
  // list's query, but the store call below uses planRow, which was taken earlier.
  if (attached.OwnQuery && attached.OwnQuery->Active())
    for (int recNo = 1; recNo <= attached.OwnQuery->RecordCount(); ++recNo) {
      attached.OwnQuery->SetRecNo(recNo);
      if (attached.OwnQuery->FieldByName("attach_fname").AsString() == fileName) {
        ShowMessage("Файл с таким именем уже прикреплён к дисциплине. Файл не добавлен.");
        return;
      }
    }
  const long long limit = ServerPacketLimit(state->Db());
  // A limit of 0 means the limit could not be read, and then no size check is made. For example, a
  // limit of 1048576 refuses any file larger than 1044480 bytes, since 1044480 + 4096 = 1048576.
  if (limit > 0 && static_cast<long long>(fileSize) + kStatementOverhead > limit) {
    ShowMessage(FileTooLargeMessage(limit));
    return;
  }
  // Only at this point is the whole file read into memory.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool written = RunUserOperation(
      [&] { TPlanStore(state->Db()).AddAttachment(planRow, fileName, std::move(bytes)); }, TFailureNotice::ErrorBox);
  // The attachments list is reopened only after a successful write, keeping its record number.
  if (written) ReopenList(*state->Page.Attachments);
}

void DeleteFile(const TState& state) {
  TVeskDBRecordListBox& box = *state->Page.Attachments;
  // SelectChosenRow requires a chosen row and also puts the query on it, so the id read below
  // belongs to that row.
  if (!SelectChosenRow(box) || !Confirm("Удалить выбранный файл?")) return;
  const int id = CurrentInt(box, "id");
  if (RunUserOperation([&] { TPlanStore(state->Db()).DeleteAttachment(id); }, TFailureNotice::ErrorBox))
    ReopenList(box);
}

void AttachTest(const TState& state) {
  const int planRow = state->PlanRow();
  if (planRow == 0) {
    ShowMessage("Выберите дисциплину в плане.");
    return;
  }
  auto owned = std::make_unique<TVeskAddTestWnd>(500, 240, 10, 10);
  TVeskAddTestWnd& window = *owned;
  window.SetStyle(TRgnWindow::StyleModal);
  // Only the tests of the chosen plan row's discipline are offered.
  const int disciplineId = CurrentInt(*state->Page.Plan, "id_discipline");
  if (!RunUserOperation(
          [&] { FillCombo(*window.TestCombo, TPlanStore(state->Db()).TestsOfDiscipline(disciplineId)); },
          TFailureNotice::Load))
    return;
  // The first test is preselected. With no tests the combo stays empty, and the check below then
  // asks for a test to be imported first.
  if (window.TestCombo->List()->Count() > 0) window.TestCombo->SetItemIndex(0);
  // The problems the check returns are keyed by this same name.
  window.TestCombo->Name = "Test";
  AcceptWhenChecked(
      window,
      [state, &window, planRow] {
        const int testId = window.TestCombo->SelectedId();
        if (testId == 0)
          return TFieldProblems{{"Test", window.TestCombo->List()->Count() == 0
                                             ? "У дисциплины нет тестов: сначала импортируйте тест."
                                             : "Выберите тест."}};
        // A test attached twice would show the discipline twice in the students' lists. A lookup
        // that fails is left to the attach, which tells its own failure.
        bool attached = false;
        // A test counts as already attached only when the lookup itself succeeded; a failed lookup
        // passes the check silently.
        if (RunUserOperation([&] { attached = TPlanStore(state->Db()).TestAttached(planRow, testId); },
                             TFailureNotice::Silent) &&
            attached)
          return TFieldProblems{{"Test", "Тест уже добавлен к дисциплине."}};
        return TFieldProblems{};
      },
      [state, &window, planRow] {
        const int testId = window.TestCombo->SelectedId();
        bool added = false;
        if (!RunUserOperation([&] { added = TPlanStore(state->Db()).AttachTest(planRow, testId); },
                              TFailureNotice::ErrorBox))
          return false;
        // A false result from AttachTest is reported as already attached. The window still closes
        // and the tests list is still reopened.
        if (!added) ShowMessage("Тест уже добавлен к дисциплине.");
        ReopenList(*state->Page.Tests);
        return true;
      });
  ShowCentred(*state->Context->Screen, std::move(owned));
}

void DetachTest(const TState& state) {
  TVeskDBRecordListBox& box = *state->Page.Tests;
  if (!SelectChosenRow(box) || !Confirm("Удалить тест из списка?")) return;
  const int id = CurrentInt(box, "id");
  if (RunUserOperation([&] { TPlanStore(state->Db()).DetachTest(id); }, TFailureNotice::ErrorBox))
    ReopenList(box);
}

// The discipline-in-session of the row, for a look: nothing is written when it closes.
void ShowPlanRow(const TState& state) {
  TVeskDBRecordListBox& plan = *state->Page.Plan;
  if (!SelectChosenRow(plan)) return;
  auto owned = std::make_unique<TVeskPlanRowWnd>(500, 240, 10, 10);
  TVeskPlanRowWnd& window = *owned;
  window.SetStyle(TRgnWindow::StyleModal);
  // Both combos are filled before anything is selected in them, because SelectById can only pick
  // an item that is already in the list.
  const bool filled = RunUserOperation(
      [&] {
        FillCombo(*window.SpecialityCombo, TFacultiesStore(state->Db()).Specialities());
        FillCombo(*window.DisciplineCombo, TPlanStore(state->Db()).Disciplines());
      },
      TFailureNotice::Load);
  if (!filled) return;
  window.SpecialityCombo->SelectById(CurrentInt(plan, "id_faculty"));
  window.DisciplineCombo->SelectById(CurrentInt(plan, "id_discipline"));
  window.SessionEdit->SetText(CurrentText(plan, "session"));
  ShowCentred(*state->Context->Screen, std::move(owned));
}

// A plan row corrected (editing) or a new one, chosen from the lists the server knows; the row
// is then the highlighted one of its speciality's plan.
void SavePlanRow(const TState& state, bool editing) {
  TVeskDBRecordListBox& plan = *state->Page.Plan;
  if (editing && !SelectChosenRow(plan)) {
    ShowMessage("Выберите дисциплину в плане.");
    return;
  }
  // A new row goes to the store with id 0.
  const int rowId = editing ? CurrentInt(plan, "id") : 0;
  auto owned = std::make_unique<TVeskWindow>(620, 360, 10, 10);
  TVeskWindow& window = *owned;
  window.Name = "planRow";
  window.OKButton->Name = "ok";  // a focused combo box keeps Enter for its list
  window.SetCaption(editing ? "Строка плана" : "Новая строка плана");
  window.SetStyle(TRgnWindow::StyleModal);
  window.SetColor(0xFF404040);
  TFormRows rows(window, 16, 160);
  TRgnComboBox& speciality = rows.AddCombo("speciality", "Специальность:", 420, 460);
  TRgnComboBox& discipline = rows.AddCombo("discipline", "Дисциплина:", 420, 460);
  TRgnEdit& session = rows.AddEdit("session", "Номер сессии:", 60);
  TRgnComboBox& markType = rows.AddCombo("mark_type", "Вид оценки:", 200, 220);
  TRgnEdit& project = rows.AddEdit("project", "Курсовая (+):", 60);
  if (!RunUserOperation(
          [&] {
            FillCombo(speciality, TFacultiesStore(state->Db()).Specialities());
            FillCombo(discipline, TPlanStore(state->Db()).Disciplines());
            FillCombo(markType, TPlanStore(state->Db()).MarkTypes());
          },
          TFailureNotice::Load))
    return;
  // A value the lists do not hold (an import's unknown kind of assessment, stored as 0) stays
  // unchosen, to be chosen: the combo box would take its first item for it.
  const auto selectKnown = [](TRgnComboBox& combo, int id) {
    for (int i = 0; i < combo.List()->Count(); ++i)
      if (combo.List()->ItemAt(i)->Id == id) combo.SelectById(id);
  };
  if (editing) {
    selectKnown(speciality, CurrentInt(plan, "id_faculty"));
    selectKnown(discipline, CurrentInt(plan, "id_discipline"));
    session.SetText(CurrentText(plan, "session"));
    selectKnown(markType, CurrentInt(plan, "id_mark_type"));
    project.SetText(CurrentText(plan, "project"));
  } else {
    // A new row starts with the speciality currently shown on the page.
    selectKnown(speciality, state->Page.SpecialityCombo->SelectedId());
  }
  // The same int is passed to CheckPlanRow and later saved as the row's session number; the save
  // callback never reads the session edit's text itself.
  auto number = std::make_shared<int>(0);
  AcceptWhenChecked(
      window,
      [&speciality, &discipline, &session, &markType, &project, number] {
        return CheckPlanRow(speciality.SelectedId(), discipline.SelectedId(), markType.SelectedId(), session.Text(),
                            project.Text(), *number);
      },
      [state, &speciality, &discipline, &markType, &project, number, rowId] {
        // The project text is saved with its spaces trimmed.
        const TPlanStore::TPlanRowInput row{rowId, speciality.SelectedId(), *number, discipline.SelectedId(),
                                            markType.SelectedId(), TrimChars(project.Text(), " ")};
        int id = 0;
        if (!RunUserOperation([&] { id = TPlanStore(state->Db()).SavePlanRow(row); }, TFailureNotice::Save))
          return false;
        DebugLog("plan: row " + std::to_string(id) + " saved");
        TRgnComboBox& shown = *state->Page.SpecialityCombo;
        // For a row saved under another speciality, the page's combo is moved to that speciality;
        // otherwise the plan shown is simply reopened.
        if (shown.SelectedId() != row.SpecialityId) {
          shown.SelectById(row.SpecialityId);
        } else {
          ReopenList(*state->Page.Plan);
        }
        // GotoRowWithId looks for the saved row in whichever plan is now shown, and returns false
        // without a message when the row is absent.
        GotoRowWithId(*state->Page.Plan, id);
        return true;
      });
  ShowCentred(*state->Context->Screen, std::move(owned));
}

void DeletePlanRow(const TState& state) {
  TVeskDBRecordListBox& plan = *state->Page.Plan;
  if (!SelectChosenRow(plan)) {
    ShowMessage("Выберите дисциплину в плане.");
    return;
  }
  const int id = CurrentInt(plan, "id");
  if (!Confirm("Удалить из плана «" + CurrentText(plan, "dname") + "», сессия " + CurrentText(plan, "session") +
               ", с её файлами и тестами?"))
    return;
  if (!RunUserOperation([&] { TPlanStore(state->Db()).DeletePlanRow(id); }, TFailureNotice::ErrorBox)) return;
  DebugLog("plan: row " + std::to_string(id) + " deleted");
  ReopenList(plan);
  // The confirmation says the row's files and tests go with it, so both lower lists are reset to
  // plan row 0.
  ReopenWith(*state->Page.Attachments, TPlanStore::kPlanRowParam, 0);
  ReopenWith(*state->Page.Tests, TPlanStore::kPlanRowParam, 0);
}

}  // namespace

// Any failure to read the limit yields 0, which AddFile treats as no limit.
long long ServerPacketLimit(Connection& db) {
  try {
    return TPlanStore(db).PacketLimit();
  } catch (const std::exception&) {
    return 0;
  }
}

std::string FileTooLargeMessage(long long limit) {
  // For example, a limit of 16777216 gives kb 16384, an exact multiple of 1024, so "16 МБ". A
  // limit of 1000000 gives kb 976 (rounded down), so "976 КБ".
  const long long kb = limit / 1024;
  const std::string size = kb >= 1024 && kb % 1024 == 0 ? std::to_string(kb / 1024) + " МБ" : std::to_string(kb) + " КБ";
  return "Файл слишком большой: сервер принимает файлы размером не более " + size +
         ".\rФайл не добавлен.";
}

TDisciplinesPage BuildDisciplinesPage(TRgnContainer& page, const TStaffContextPtr& context) {
  auto state = std::make_shared<TDisciplinesState>();
  state->Context = context;
  TDisciplinesPage& built = state->Page;
  const int width = page.Width(), height = page.Height();
  Connection& db = *context->Db;

  const TPlanStore store(db);
  // The administrator and the methodist correct the plan (as they import it); everyone
  // refreshes it. The plan is read once a speciality is chosen.
  const bool edits = context->Role == TRole::Administrator || context->Role == TRole::Methodologist;
  std::vector<TListAction> planActions = {RefreshAction()};
  if (edits) {
    // Copies the action, sets its Name and returns the copy, so the three editing actions carry
    // fixed names.
    const auto named = [](TListAction action, const char* name) {
      action.Name = name;
      return action;
    };
    planActions.push_back(named(AddAction("Новая строка плана", [state](TVeskDBRecordListBox&) { SavePlanRow(state, false); }),
                                "plan-add"));
    planActions.push_back(named(EditAction("Исправить строку плана", [state](TVeskDBRecordListBox&) { SavePlanRow(state, true); }),
                                "plan-edit"));
    planActions.push_back(named(DeleteAction("Удалить строку плана (без оценок и попыток)",
                                             [state](TVeskDBRecordListBox&) { DeletePlanRow(state); }),
                                "plan-delete"));
  }
  // With OpenNow false the plan query stays closed until a speciality is selected at the end of
  // this function.
  TVeskDBRecordListBox& plan = AddListPanel(
      page, {.Name = "plan",
             .Rows = store.PlanRows(),
             .Width = width - 8,
             .Height = height / 2 - 8,
             .Columns = {{"dname", "Дисциплина", 480}, {"session", "Сессия", 60}, {"mname", "Оценка", 60},
                         {"project", "К/р", 30}},
             .HintFields = {{"id_discipline", "id дисциплины"}, {"id_faculty", "id специальности"}},
             .Actions = std::move(planActions),
             .OnOpenRecord = [state, edits](TVeskDBRecordListBox&) {
               if (edits) SavePlanRow(state, true);
               else ShowPlanRow(state);
             },
             .OpenNow = false});
  built.Plan = &plan;
  TRgnToolBar& toolbar = *plan.ToolBar;
  auto& speciality = toolbar.Add<TRgnComboBox>(480, toolbar.Height() - 8);
  // The speciality combo sits in the plan's tool bar, just after its buttons.
  speciality.SetPos(ToolBarEnd(plan) + 16, 4);
  speciality.SetFontSize(11);
  built.SpecialityCombo = &speciality;

  // The lower boxes show the plan row the list stands on (none: empty).
  const int lowerTop = plan.Bottom() + 8;
  // Both lower lists share the height left under the plan, minus margins.
  const int lowerHeight = height - plan.Bottom() - 12;
  // Given to both lower lists as Follow, with the plan as their Master. It reopens the list on the
  // chosen plan row, or on 0 when none is chosen.
  const TListHandler followPlan = [state](TVeskDBRecordListBox& detail) {
    ReopenWith(detail, TPlanStore::kPlanRowParam, state->PlanRow());
  };
  built.Attachments = &AddListPanel(
      page, {.Rows = store.AttachmentRows(),
             .Left = 4,
             .Top = lowerTop,
             .Width = width / 2 - 8,
             .Height = lowerHeight,
             .Columns = {{"attach_fname", "Имя файла", 250},
                         {"attach_size", "Размер (КБ)", 80},
                         {"attach_date", "Дата изменения", 120}},
             .Actions = {AddAction("Добавить файл", [state](TVeskDBRecordListBox&) { AddFile(state); }),
                         DeleteAction("Удалить файл", [state](TVeskDBRecordListBox&) { DeleteFile(state); }),
                         RefreshAction()},
             .Master = &plan,
             .Follow = followPlan,
             .OpenNow = false});
  built.Tests = &AddListPanel(
      page, {.Rows = store.PlanTestRows(),
             .Left = built.Attachments->Right() + 8,
             .Top = lowerTop,
             .Width = width / 2 - 8,
             .Height = lowerHeight,
             .Columns = {{"test_name", "Название теста", 280},
                         {"question_count", "Всего вопр.", 100},
                         {"qcount", "Вопр. на вариант", 120},
                         {"test_time", "Время тестирования", 140}},
             .HintFields = {{"id_test", "id теста"}},
             .Actions = {AddAction("Добавить тест", [state](TVeskDBRecordListBox&) { AttachTest(state); }),
                         DeleteAction("Убрать тест", [state](TVeskDBRecordListBox&) { DetachTest(state); }),
                         RefreshAction()},
             .Master = &plan,
             .Follow = followPlan,
             .OpenNow = false});

  // If the specialities fail to load, the failure is shown and the page is still built, with an
  // empty combo.
  RunUserOperation([&] { FillCombo(speciality, TFacultiesStore(db).Specialities()); }, TFailureNotice::Load);
  // The handler is set before the first item is chosen. When there are no specialities,
  // SelectSpeciality is called directly, so the lower lists are still reset to row 0.
  speciality.OnChange = [state](TRgnObject*) { SelectSpeciality(state); };
  if (speciality.List()->Count() > 0)
    speciality.SetItemIndex(0);
  else
    SelectSpeciality(state);
  return built;
}
