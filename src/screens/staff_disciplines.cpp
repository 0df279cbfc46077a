#include "screens/staff_disciplines.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "data/faculties_store.h"
#include "data/plan_store.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/encoding.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/combo_box.h"
#include "screens/form_dialog.h"
#include "screens/list_panel.h"
#include "screens/test_windows.h"

namespace {

// Bytes of a statement besides the file itself (its text and the other values).
constexpr long long kStatementOverhead = 4096;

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
  if (planRow == 0) {
    ShowMessage("Выберите дисциплину в плане.");
    return;
  }
  const std::optional<std::string> file = Dialogs().OpenFile("Добавить файл", "Все файлы|*.*");
  if (!file) return;
  // The size is checked before the file is read: a file the server refuses is never loaded.
  const std::filesystem::path path(*file);
  std::error_code error;
  const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  if (error || !in) {
    ShowErrorBox("Не удалось открыть файл " + *file);
    return;
  }
  const long long limit = ServerPacketLimit(state->Db());
  if (limit > 0 && static_cast<long long>(fileSize) + kStatementOverhead > limit) {
    ShowMessage(FileTooLargeMessage(limit));
    return;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string name = std::filesystem::path(*file).filename().string();
  const bool written = RunUserOperation(
      [&] { TPlanStore(state->Db()).AddAttachment(planRow, name, std::move(bytes)); }, TFailureNotice::ErrorBox);
  if (written) ReopenList(*state->Page.Attachments);
}

void DeleteFile(const TState& state) {
  TVeskDBRecordListBox& box = *state->Page.Attachments;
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
  const int disciplineId = CurrentInt(*state->Page.Plan, "id_discipline");
  if (!RunUserOperation(
          [&] { FillCombo(*window.TestCombo, TPlanStore(state->Db()).TestsOfDiscipline(disciplineId)); },
          TFailureNotice::Load))
    return;
  if (window.TestCombo->List()->Count() > 0) window.TestCombo->SetItemIndex(0);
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

}  // namespace

long long ServerPacketLimit(Connection& db) {
  try {
    return TPlanStore(db).PacketLimit();
  } catch (const std::exception&) {
    return 0;
  }
}

std::string FileTooLargeMessage(long long limit) {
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
  // Add, edit and delete have no action on the plan: only refresh is offered. The plan is read
  // once a speciality is chosen.
  TVeskDBRecordListBox& plan = AddListPanel(
      page, {.Rows = store.PlanRows(),
             .Width = width - 8,
             .Height = height / 2 - 8,
             .Columns = {{"dname", "Дисциплина", 480}, {"session", "Сессия", 60}, {"mname", "Оценка", 60},
                         {"project", "К/р", 30}},
             .HintFields = {{"id_discipline", "id дисциплины"}, {"id_faculty", "id специальности"}},
             .Actions = {RefreshAction()},
             .OnOpenRecord = [state](TVeskDBRecordListBox&) { ShowPlanRow(state); },
             .OpenNow = false});
  built.Plan = &plan;
  TRgnToolBar& toolbar = *plan.ToolBar;
  auto& speciality = toolbar.Add<TRgnComboBox>(480, toolbar.Height() - 8);
  speciality.SetPos(ToolBarEnd(plan) + 16, 4);
  speciality.SetFontSize(11);
  built.SpecialityCombo = &speciality;

  // The lower boxes show the plan row the list stands on (none: empty).
  const int lowerTop = plan.Bottom() + 8;
  const int lowerHeight = height - plan.Bottom() - 12;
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

  RunUserOperation([&] { FillCombo(speciality, TFacultiesStore(db).Specialities()); }, TFailureNotice::Load);
  speciality.OnChange = [state](TRgnObject*) { SelectSpeciality(state); };
  if (speciality.List()->Count() > 0)
    speciality.SetItemIndex(0);
  else
    SelectSpeciality(state);
  return built;
}
