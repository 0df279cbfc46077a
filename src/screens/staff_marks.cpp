#include "screens/staff_marks.h"

#include <memory>

#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "platform/text/functions.h"
#include "rgn/core/edit.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "testing/vesk_window.h"

namespace {

constexpr const char* kMarksSql =
    "select dt.id, dt.session, d.dname, mt.mname, dt.project as project, tt.id_test, "
    "(select Max(try_num) from ravn.log_test_passing ltp where ltp.id_test=tt.id_test and "
    "ltp.id_account=gs.id_account) as PCnt, m.mark, case when dt.id_mark_type=1 and m.mark is not "
    "null and m.mark > 2 then 'зачтено' else m.mark end as str_mark from ravn.discipline_to dt left "
    "join ravn.test_to tt ON tt.id_discipline_to = dt.id left join ravn.disciplines d ON "
    "dt.id_discipline = d.id left join ravn.mark_types mt ON dt.id_mark_type = mt.id left join "
    "ravn.groups g ON dt.id_faculty = g.id_faculty left join ravn.group_struct gs ON g.id = "
    "gs.id_group left join ravn.marks m ON dt.id = m.id_discipline_to and "
    "m.id_account=gs.id_account where gs.id_account=:user_id1 and "
    "dt.session<=ravn.ses_num(:user_id2) order by dt.session";

// What each record of the marks list holds, for the end-to-end tests: "marks: list", then
// "marks: row <n> <id> <id_test> <attempts> <mark>" (NULL as "-"); they click row n as the
// widget "marks/row<n>". The query's cursor is put back afterwards: the handlers read the chosen
// row from it.
void LogMarks(TVeskDBRecordListBox& box) {
  DebugLog("marks: list");
  Query& query = *box.OwnQuery;
  if (!query.Active()) return;
  auto text = [&query](const char* field) {
    const TField value = query.FieldByName(field);
    return value.IsNull() ? std::string("-") : value.AsString();
  };
  const int before = query.RecNo();
  for (int n = 1; n <= query.RecordCount(); ++n) {
    query.SetRecNo(n);
    DebugLog("marks: row " + std::to_string(n) + " " + text("id") + " " + text("id_test") + " " + text("PCnt") +
             " " + text("mark"));
  }
  if (before > 0) query.SetRecNo(before);
}

// The student whose marks are shown, shared by the box's handlers.
struct TMarksState {
  TStaffContextPtr Context;
  TVeskDBRecordListBox* Box = nullptr;
  TRgnButton* ClearButton = nullptr;
  int AccountId = 0;
  std::string FullName;

  void Reload() {
    Query& query = *Box->OwnQuery;
    try {
      query.Close();
      query.SetIntegerParam("user_id1", AccountId);
      query.SetIntegerParam("user_id2", AccountId);
      query.Open();
    } catch (const std::exception& error) {
      ShowMessage("Ошибка при загрузке данных:\r" + std::string(error.what()));
    }
    LogMarks(*Box);
  }
  void Reopen() {
    ReopenList(*Box);
    LogMarks(*Box);
  }
};

// Removes what a retake must not meet: the drawn question sets of the test, the attempt
// numbers (set to 0, so the next attempt is number 1) and the mark. One transaction; a failure
// rolls it back without a message, and the list is re-read in both cases.
void ClearTesting(TMarksState& state) {
  if (state.AccountId == 0 || !HasCurrentRow(*state.Box)) return;
  const std::string discipline = CurrentText(*state.Box, "dname");
  if (!Confirm("Удалить информацию о тестировании\n\rпо предмету \"" + discipline + "\"?")) return;
  const int testId = CurrentInt(*state.Box, "id_test");
  const int disciplineTo = CurrentInt(*state.Box, "id");
  Connection& db = *state.Context->Db;
  try {
    Transaction transaction(db);
    Command command(db);
    command.SetSQL(
        "DELETE FROM ravn.test_quests_to WHERE id_account=:id_account and id_test_quests in ( select "
        "id from ravn.test_quests where id_test=:id_test)");
    command.SetIntegerParam("id_account", state.AccountId);
    command.SetIntegerParam("id_test", testId);
    command.Execute();
    command.SetSQL("UPDATE ravn.log_test_passing SET try_num=0 WHERE id_account=:id_account and id_test=:id_test");
    command.Execute();
    command.SetSQL("DELETE FROM ravn.marks WHERE id_account=:id_account and id_discipline_to=:id_discipline_to");
    command.SetIntegerParam("id_discipline_to", disciplineTo);
    command.Execute();
    transaction.Commit();
  } catch (const std::exception&) {
    // Rolled back by the transaction's destructor; the list below shows what is stored.
  }
  state.Reopen();
}

void EditMark(const std::shared_ptr<TMarksState>& state) {
  if (state->AccountId == 0 || !HasCurrentRow(*state->Box)) return;
  TRgnScreen& screen = *state->Context->Screen;
  auto owned = std::make_unique<TVeskWindow>(420, 240, 10, 10);
  TVeskWindow& window = *owned;
  window.SetCaption("Оценка по предмету");
  const int panelWidth = window.Body->Width();

  auto title = std::make_unique<TRgnLabel>(panelWidth - 18, 56);
  title->SetPos(8, 8);
  title->FontRef().Size = 11;
  title->SetText(state->FullName + "\n\r" + CurrentText(*state->Box, "dname"));
  const int titleBottom = title->Bottom();
  window.Body->AddObject(std::move(title));

  auto label = std::make_unique<TRgnLabel>(80, 24);
  label->SetPos(8, titleBottom + 8);
  label->FontRef().Size = 11;
  label->SetText("Оценка:");
  const int editLeft = label->Right() + 2, editTop = label->Top();
  window.Body->AddObject(std::move(label));

  auto edit = std::make_unique<TRgnEdit>(60, 26);
  edit->Name = "Mark";
  edit->SetPos(editLeft, editTop);
  edit->FontRef().Size = 11;
  const TField mark = state->Box->OwnQuery->FieldByName("mark");
  if (!mark.IsNull()) edit->SetText(mark.AsString());
  TRgnEdit& markEdit = *edit;
  window.Body->AddObject(std::move(edit));

  const int disciplineTo = CurrentInt(*state->Box, "id");
  // A mark outside the scale keeps the dialog open for a correction; a failed write closes it.
  window.OKButton->OnClick = [state, &window, &markEdit, disciplineTo](TRgnObject*) {
    const TMarkInput input = ParseMarkInput(markEdit.Text());
    if (!input.Valid) {
      ShowMessage(input.Error);
      return;
    }
    ExecuteInTransaction(
        *state->Context->Db,
        "INSERT INTO ravn.marks(mark, id_account, id_discipline_to) VALUES(:mark1, :id_account, "
        ":id_discipline_to) ON DUPLICATE KEY UPDATE mark=:mark2",
        [&](Command& command) {
          for (const char* name : {"mark1", "mark2"}) {
            if (input.Empty)
              command.SetNullParam(name, TDataType::Integer);
            else
              command.SetIntegerParam(name, input.Mark);
          }
          command.SetIntegerParam("id_account", state->AccountId);
          command.SetIntegerParam("id_discipline_to", disciplineTo);
        });
    state->Reopen();
    window.Close();
  };
  ShowCentred(screen, std::move(owned));
  markEdit.SetFocus();
}

}  // namespace

TMarkInput ParseMarkInput(const std::string& text) {
  const std::string trimmed = TrimChars(text, " \t\r\n");
  TMarkInput input;
  if (trimmed.empty()) {
    input.Valid = input.Empty = true;
    return input;
  }
  if (!TryStrToInt(trimmed, input.Mark) || input.Mark < 2 || input.Mark > 5) {
    input.Error = "Оценка должна быть числом от 2 до 5.\rОставьте поле пустым, чтобы убрать оценку.";
    return input;
  }
  input.Valid = true;
  return input;
}

TMarksBox BuildMarksBox(TRgnContainer& page, int top, const TStaffContextPtr& context) {
  TMarksBox built;
  auto state = std::make_shared<TMarksState>();
  state->Context = context;
  TVeskDBRecordListBox& box =
      AddStaffListBox(page, *context->Db, 4, top, page.Width() - 8, page.Height() - top - 16, true);
  state->Box = built.Box = &box;
  box.Name = "marks";
  // Only the refresh button stays.
  for (int i = 0; i < 3; ++i) box.ToolBar->DeleteButton(0);
  if (context->Role == TRole::Director) {
    auto& clear = box.ToolBar->AddNewButton<TRgnButton>(24, 24, 4, 4);
    clear.Name = "clear";
    clear.SetColor(TVeskDBRecordListBox::kButtonColor);
    clear.SetImageFile(ImgDir + "Btn/clear.png");
    clear.SetHint("Удалить информацию о тестировании\n\r(для пересдачи)");
    clear.OnClick = [state](TRgnObject*) { ClearTesting(*state); };
    built.ClearButton = state->ClearButton = &clear;
    box.RecordList->OnRecordDblClick = [state](TRgnObject*, int) { EditMark(state); };
  }
  Query& query = *box.OwnQuery;
  query.SetSQL(kMarksSql);
  TRgnDBRecordList& list = *box.RecordList;
  list.AddColumn("session", "Сессия", 60);
  list.AddColumn("dname", "Дисциплина", 420);
  list.AddColumn("pcnt", "Кол-во попыток", 60);
  list.AddColumn("mname", "Вид оценки", 70);
  list.AddColumn("project", "К/р", 30);
  list.AddColumn("str_mark", "Оценка", 60);
  built.ShowStudent = [state](int accountId, const std::string& fullName) {
    state->AccountId = accountId;
    state->FullName = fullName;
    state->Reload();
  };
  return built;
}
