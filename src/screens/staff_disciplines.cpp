#include "screens/staff_disciplines.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/encoding.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/combo_box.h"
#include "testing/test_windows.h"

namespace {

constexpr const char* kPlanSql =
    "SELECT dt.id, dt.id_faculty, dt.id_discipline, f.fname, d.dname, dt.`session`, mt.mname as mname, "
    "dt.project as project FROM ravn.discipline_to dt left join ravn.faculties f on dt.id_faculty = f.id "
    "left join ravn.disciplines d on dt.id_discipline = d.id left join mark_types mt on dt.id_mark_type = "
    "mt.id WHERE dt.id_faculty=:id_faculty ORDER BY f.fname, dt.`session`, d.dname";
constexpr const char* kAttachmentsSql =
    "SELECT id, attach_name, attach_fname, Round(attach_size/1024, 2) as attach_size, attach_date FROM "
    "ravn.discipline_attach WHERE id_discipline_to=:id_discipline_to";
constexpr const char* kTestsSql =
    "SELECT tt.`id`,tt.`id_discipline_to`,tt.`id_test`,t.`test_name`,t.`test_note`,t.`qcount`,"
    "t.`test_time`,t.`try_count`, (select Count(*) from ravn.test_quests where id_test=t.id) as C FROM "
    "`ravn`.`test_to` tt left join `ravn`.`tests` t on tt.id_test = t.id WHERE "
    "tt.`id_discipline_to`=:id_discipline_to";
// Bytes of a statement besides the file itself (its text and the other values).
constexpr long long kStatementOverhead = 4096;

struct TDisciplinesState {
  TStaffContextPtr Context;
  TDisciplinesPage Page;
  Connection& Db() const { return *Context->Db; }
  int PlanRow() const { return CurrentInt(*Page.Plan, "id"); }

  // The lower boxes show the plan row the list stands on (none: empty).
  void ShowPlanRow() const {
    const int row = PlanRow();
    ReopenWith(*Page.Attachments, "id_discipline_to", row);
    ReopenWith(*Page.Tests, "id_discipline_to", row);
  }
};
using TState = std::shared_ptr<TDisciplinesState>;

void SelectSpeciality(const TState& state) {
  ReopenWith(*state->Page.Plan, "id_faculty", state->Page.SpecialityCombo->SelectedId());
  // Nothing is chosen in the new plan yet: the lower boxes wait for a click on a row.
  ReopenWith(*state->Page.Attachments, "id_discipline_to", 0);
  ReopenWith(*state->Page.Tests, "id_discipline_to", 0);
}

// Runs a delete or an attach; an error goes to the platform's error box and the list stays.
bool RunWrite(const std::function<void()>& write) {
  try {
    write();
    return true;
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
    return false;
  }
}

void DeleteInTransaction(Connection& db, const std::string& sql, int id) {
  Transaction transaction(db);
  Command command(db);
  command.SetSQL(sql);
  command.SetIntegerParam("id", id);
  command.Execute();
  transaction.Commit();
}

void AddFile(const TState& state) {
  const int planRow = state->PlanRow();
  if (planRow == 0) return;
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
  const long long size = static_cast<long long>(bytes.size());
  const std::string name = std::filesystem::path(*file).filename().string();
  const bool written = RunWrite([&] {
    Command command(state->Db());
    command.SetSQL(
        "INSERT INTO `ravn`.`discipline_attach`(`id_discipline_to`,`attach_name`,`attach_fname`,"
        "`attach_size`,`attach_body`,`attach_date`) VALUES(:id_discipline_to, :attach_name, "
        ":attach_fname, :attach_size, :attach_body, curdate())");
    command.SetIntegerParam("id_discipline_to", planRow);
    command.SetStringParam("attach_name", "");
    command.SetStringParam("attach_fname", name);
    command.SetIntegerParam("attach_size", size);
    command.SetBlobParam("attach_body", std::move(bytes));
    command.Execute();
  });
  if (written) ReopenList(*state->Page.Attachments);
}

void DeleteFile(const TState& state) {
  TVeskDBRecordListBox& box = *state->Page.Attachments;
  if (!HasCurrentRow(box) || !Confirm("Удалить выбранный файл?")) return;
  const int id = CurrentInt(box, "id");
  if (RunWrite([&] { DeleteInTransaction(state->Db(), "DELETE FROM `ravn`.`discipline_attach` WHERE id=:id", id); }))
    ReopenList(box);
}

void AttachTest(const TState& state) {
  const int planRow = state->PlanRow();
  if (planRow == 0) return;
  auto owned = std::make_unique<TVeskAddTestWnd>(500, 240, 10, 10);
  TVeskAddTestWnd& window = *owned;
  window.SetStyle(TRgnWindow::StyleModal);
  try {
    Query query(state->Db());
    query.SetSQL("select id, test_name from ravn.tests where id_discipline=:id_discipline");
    query.SetIntegerParam("id_discipline", CurrentInt(*state->Page.Plan, "id_discipline"));
    query.Open();
    for (; !query.Eof(); query.Next())
      window.TestCombo->List->AddItem(query.FieldByName("id").AsInteger(), query.FieldByName("test_name").AsString());
  } catch (const std::exception& error) {
    ShowMessage("Ошибка при загрузке данных:\r" + std::string(error.what()));
    return;
  }
  if (window.TestCombo->List->Count() > 0) window.TestCombo->SetItemIndex(0);
  window.OKButton->OnClick = [state, &window, planRow](TRgnObject*) {
    const int testId = window.TestCombo->SelectedId();
    if (testId != 0) {
      const bool written = RunWrite([&] {
        Command command(state->Db());
        command.SetSQL("INSERT INTO ravn.test_to(id_discipline_to, id_test) VALUES(:id_dis_to, :id_test)");
        command.SetIntegerParam("id_dis_to", planRow);
        command.SetIntegerParam("id_test", testId);
        command.Execute();
      });
      if (!written) return;
    }
    window.Close();
    ReopenList(*state->Page.Tests);
  };
  ShowCentred(*state->Context->Screen, std::move(owned));
}

void DetachTest(const TState& state) {
  TVeskDBRecordListBox& box = *state->Page.Tests;
  if (!HasCurrentRow(box) || !Confirm("Удалить тест из списка?")) return;
  const int id = CurrentInt(box, "id");
  if (RunWrite([&] { DeleteInTransaction(state->Db(), "DELETE FROM `ravn`.`test_to` WHERE id=:id", id); }))
    ReopenList(box);
}

// The discipline-in-session of the row, for a look: nothing is written when it closes.
void ShowPlanRow(const TState& state) {
  TVeskDBRecordListBox& plan = *state->Page.Plan;
  if (!HasCurrentRow(plan)) return;
  auto owned = std::make_unique<TVeskDisOnSesWnd>(500, 240, 10, 10);
  TVeskDisOnSesWnd& window = *owned;
  window.SetStyle(TRgnWindow::StyleModal);
  try {
    FillCombo(*window.SpecialityCombo, state->Db(), "select id, fname from ravn.faculties where not id_parent is null",
              "id", "fname");
    FillCombo(*window.DisciplineCombo, state->Db(), "select id, dname from ravn.disciplines order by dname", "id",
              "dname");
  } catch (const std::exception& error) {
    ShowMessage("Ошибка при загрузке данных:\r" + std::string(error.what()));
    return;
  }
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
    Query query(db);
    query.SetSQL("select @@max_allowed_packet as packet");
    query.Open();
    return query.FieldByName("packet").AsLargeInt();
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

  TVeskDBRecordListBox& plan = AddStaffListBox(page, db, 4, 4, width - 8, height / 2 - 8, true);
  built.Plan = &plan;
  // Add, edit and delete have no action on the plan: only refresh is offered.
  for (int i = 0; i < 3; ++i) plan.ToolBar->DeleteButton(0);
  TRgnToolBar& toolbar = *plan.ToolBar;
  auto& speciality = toolbar.Add<TRgnComboBox>(480, toolbar.Height() - 8);
  speciality.SetPos(toolbar.ButtonAt(toolbar.ButtonCount() - 1)->Right() + 16, 4);
  speciality.FontRef().Size = 11;
  speciality.FontChanged();
  built.SpecialityCombo = &speciality;
  plan.OwnQuery->SetSQL(kPlanSql);
  plan.RecordList->AddColumn("dname", "Дисциплина", 480);
  plan.RecordList->AddColumn("session", "Сессия", 60);
  plan.RecordList->AddColumn("mname", "Оценка", 60);
  plan.RecordList->AddColumn("project", "К/р", 30);
  plan.RecordList->OnRecordClick = [state](TRgnObject*, int) { state->ShowPlanRow(); };
  plan.RecordList->OnCurrentChange = [state](TRgnObject*) { state->ShowPlanRow(); };
  plan.RecordList->OnRecordDblClick = [state](TRgnObject*, int) { ShowPlanRow(state); };

  const int lowerTop = plan.Bottom() + 8;
  const int lowerHeight = height - plan.Bottom() - 12;
  TVeskDBRecordListBox& attachments = AddStaffListBox(page, db, 4, lowerTop, width / 2 - 8, lowerHeight, true);
  built.Attachments = &attachments;
  TwoActionToolbar(attachments, "Добавить файл", "Удалить файл", [state](TRgnObject*) { AddFile(state); },
                   [state](TRgnObject*) { DeleteFile(state); });
  attachments.OwnQuery->SetSQL(kAttachmentsSql);
  attachments.RecordList->AddColumn("attach_fname", "Имя файла", 250);
  attachments.RecordList->AddColumn("attach_size", "Размер (КБ)", 80);
  attachments.RecordList->AddColumn("attach_date", "Дата изменения", 120);

  TVeskDBRecordListBox& tests =
      AddStaffListBox(page, db, attachments.Right() + 8, lowerTop, width / 2 - 8, lowerHeight, true);
  built.Tests = &tests;
  TwoActionToolbar(tests, "Добавить тест", "Убрать тест", [state](TRgnObject*) { AttachTest(state); },
                   [state](TRgnObject*) { DetachTest(state); });
  tests.OwnQuery->SetSQL(kTestsSql);
  tests.RecordList->AddColumn("test_name", "Название теста", 280);
  tests.RecordList->AddColumn("C", "Всего вопр.", 100);
  tests.RecordList->AddColumn("qcount", "Вопр. на вариант", 120);
  tests.RecordList->AddColumn("test_time", "Время тестирования", 140);

  try {
    FillCombo(speciality, db, "SELECT id, fname FROM ravn.faculties where id_parent is not null order by id_parent, fname",
              "id", "fname");
  } catch (const std::exception& error) {
    ShowMessage("Ошибка при загрузке данных:\r" + std::string(error.what()));
  }
  speciality.OnChange = [state](TRgnObject*) { SelectSpeciality(state); };
  if (speciality.List->Count() > 0)
    speciality.SetItemIndex(0);
  else
    SelectSpeciality(state);
  return built;
}
