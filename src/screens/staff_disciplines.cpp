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
#include "testing/test_windows.h"

namespace {

// Bytes of a statement besides the file itself (its text and the other values).
constexpr long long kStatementOverhead = 4096;

struct TDisciplinesState {
  TStaffContextPtr Context;
  TDisciplinesPage Page;
  Connection& Db() const { return *Context->Db; }
  // The plan row chosen in the list (0: none), the list's query put on it.
  int PlanRow() const { return GoToChosenRow(*Page.Plan) ? CurrentInt(*Page.Plan, "id") : 0; }

  // The lower boxes show the plan row the list stands on (none: empty).
  void ShowPlanRow() const {
    const int row = PlanRow();
    ReopenWith(*Page.Attachments, TPlanStore::kPlanRowParam, row);
    ReopenWith(*Page.Tests, TPlanStore::kPlanRowParam, row);
  }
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
  if (!HasCurrentRow(box) || !Confirm("Удалить выбранный файл?")) return;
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
  if (window.TestCombo->List->Count() > 0) window.TestCombo->SetItemIndex(0);
  window.TestCombo->Name = "Test";
  AcceptWhenChecked(
      window,
      [state, &window, planRow] {
        const int testId = window.TestCombo->SelectedId();
        if (testId == 0)
          return TFieldProblems{{"Test", window.TestCombo->List->Count() == 0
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
  if (!HasCurrentRow(box) || !Confirm("Удалить тест из списка?")) return;
  const int id = CurrentInt(box, "id");
  if (RunUserOperation([&] { TPlanStore(state->Db()).DetachTest(id); }, TFailureNotice::ErrorBox))
    ReopenList(box);
}

// The discipline-in-session of the row, for a look: nothing is written when it closes.
void ShowPlanRow(const TState& state) {
  TVeskDBRecordListBox& plan = *state->Page.Plan;
  if (!HasCurrentRow(plan)) return;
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

// The standard tool bar without its second button; the first two get hints and actions.
void TwoActionToolbar(TVeskDBRecordListBox& box, const std::string& firstHint, const std::string& secondHint,
                      TNotifyEvent first, TNotifyEvent second) {
  box.ToolBar->DeleteButton(1);
  box.Button(0)->SetHint(firstHint);
  box.Button(0)->OnClick = std::move(first);
  box.Button(1)->SetHint(secondHint);
  box.Button(1)->OnClick = std::move(second);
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
  TVeskDBRecordListBox& plan = AddStaffListBox(page, store.PlanRows(), 4, 4, width - 8, height / 2 - 8, true);
  built.Plan = &plan;
  // Add, edit and delete have no action on the plan: only refresh is offered.
  for (int i = 0; i < 3; ++i) plan.ToolBar->DeleteButton(0);
  TRgnToolBar& toolbar = *plan.ToolBar;
  auto& speciality = toolbar.Add<TRgnComboBox>(480, toolbar.Height() - 8);
  speciality.SetPos(toolbar.ButtonAt(toolbar.ButtonCount() - 1)->Right() + 16, 4);
  speciality.FontRef().Size = 11;
  speciality.FontChanged();
  built.SpecialityCombo = &speciality;
  plan.RecordList->AddColumn("dname", "Дисциплина", 480);
  plan.RecordList->HintFields = {{"id_discipline", 0, "id дисциплины"}, {"id_faculty", 0, "id специальности"}};
  plan.RecordList->AddColumn("session", "Сессия", 60);
  plan.RecordList->AddColumn("mname", "Оценка", 60);
  plan.RecordList->AddColumn("project", "К/р", 30);
  plan.RecordList->OnRecordClick = [state](TRgnObject*, int) { state->ShowPlanRow(); };
  plan.RecordList->OnCurrentChange = [state](TRgnObject*) { state->ShowPlanRow(); };
  plan.RecordList->OnRecordDblClick = [state](TRgnObject*, int) { ShowPlanRow(state); };

  const int lowerTop = plan.Bottom() + 8;
  const int lowerHeight = height - plan.Bottom() - 12;
  TVeskDBRecordListBox& attachments =
      AddStaffListBox(page, store.AttachmentRows(), 4, lowerTop, width / 2 - 8, lowerHeight, true);
  built.Attachments = &attachments;
  TwoActionToolbar(attachments, "Добавить файл", "Удалить файл", [state](TRgnObject*) { AddFile(state); },
                   [state](TRgnObject*) { DeleteFile(state); });
  attachments.RecordList->AddColumn("attach_fname", "Имя файла", 250);
  attachments.RecordList->AddColumn("attach_size", "Размер (КБ)", 80);
  attachments.RecordList->AddColumn("attach_date", "Дата изменения", 120);

  TVeskDBRecordListBox& tests =
      AddStaffListBox(page, store.PlanTestRows(), attachments.Right() + 8, lowerTop, width / 2 - 8, lowerHeight, true);
  built.Tests = &tests;
  TwoActionToolbar(tests, "Добавить тест", "Убрать тест", [state](TRgnObject*) { AttachTest(state); },
                   [state](TRgnObject*) { DetachTest(state); });
  tests.RecordList->AddColumn("test_name", "Название теста", 280);
  tests.RecordList->HintFields = {{"id_test", 0, "id теста"}};
  tests.RecordList->AddColumn("question_count", "Всего вопр.", 100);
  tests.RecordList->AddColumn("qcount", "Вопр. на вариант", 120);
  tests.RecordList->AddColumn("test_time", "Время тестирования", 140);

  RunUserOperation([&] { FillCombo(speciality, TFacultiesStore(db).Specialities()); }, TFailureNotice::Load);
  speciality.OnChange = [state](TRgnObject*) { SelectSpeciality(state); };
  if (speciality.List->Count() > 0)
    speciality.SetItemIndex(0);
  else
    SelectSpeciality(state);
  return built;
}
