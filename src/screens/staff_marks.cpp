#include "screens/staff_marks.h"

#include <memory>
#include <optional>
#include <vector>

#include "data/marks_store.h"
#include "data/stored_attempts_store.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "platform/text/functions.h"
#include "rgn/core/edit.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "screens/form_dialog.h"
#include "screens/list_panel.h"
#include "screens/vesk_window.h"

namespace {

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
    DebugLog("marks: row " + std::to_string(n) + " " + text("id") + " " + text("id_test") + " " + text("attempts") +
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
    RunUserOperation(
        [&] {
          query.Close();
          TMarksStore::ForStudent(query, AccountId);
          query.Open();
        },
        TFailureNotice::Load);
    LogMarks(*Box);
  }
  void Reopen() {
    ReopenList(*Box);
    LogMarks(*Box);
  }
};

// Removes what a retake must not meet (TMarksStore::ClearTesting), the mark included: the
// confirmation names the mark when there is one. A discipline without a test has no testing to
// clear, and its mark was given by hand: nothing is removed. A failure leaves everything as it
// was without a message; the list is re-read in both cases and shows what is stored.
void ClearTesting(TMarksState& state) {
  if (state.AccountId == 0 || !SelectChosenRow(*state.Box)) return;
  const std::string discipline = CurrentText(*state.Box, "dname");
  const int testId = CurrentInt(*state.Box, "id_test");
  if (testId == 0) {
    ShowMessage("По предмету \"" + discipline + "\" нет теста: информации о тестировании нет, оценка остаётся.");
    return;
  }
  std::string question = "Удалить информацию о тестировании\n\rпо предмету \"" + discipline + "\"?";
  const std::string mark = CurrentText(*state.Box, "mark_text");
  if (!mark.empty()) question += "\n\rОценка \"" + mark + "\" тоже будет удалена.";
  if (!Confirm(question)) return;
  const int disciplineTo = CurrentInt(*state.Box, "id");
  RunUserOperation([&] { TMarksStore(*state.Context->Db).ClearTesting(state.AccountId, testId, disciplineTo); },
                   TFailureNotice::Silent);
  state.Reopen();
}

// The sheet of an attempt of the discipline's test, for an appeal: with one attempt at once,
// with several the director picks one (buttons "try<n>" in the window "attempts").
void ChooseAttemptSheet(const std::shared_ptr<TMarksState>& state) {
  if (state->AccountId == 0 || !SelectChosenRow(*state->Box)) return;
  const int testId = CurrentInt(*state->Box, "id_test");
  std::vector<TAttemptStart> attempts;
  if (testId > 0 &&
      !RunUserOperation([&] { attempts = TStoredAttemptsStore(*state->Context->Db).AttemptsOf(state->AccountId, testId); },
                        TFailureNotice::Load))
    return;
  if (attempts.empty()) {
    ShowMessage("Студент не начинал тест по этому предмету.");
    return;
  }
  if (!state->Context->Hooks.AttemptSheet) {
    ShowMessage(kNotAvailable);
    return;
  }
  const int accountId = state->AccountId;
  auto sheet = [context = state->Context, accountId, testId](int tryNum) {
    context->Hooks.AttemptSheet(*context->Db, accountId, testId, tryNum);
  };
  if (attempts.size() == 1) {
    sheet(attempts.front().TryNum);
    return;
  }
  const int rowHeight = 34;
  auto owned = std::make_unique<TRgnWindow>(360, 56 + rowHeight * int(attempts.size()), 10, 10);
  TRgnWindow& chooser = *owned;
  chooser.Name = "attempts";
  chooser.SetCaption("Лист какой попытки?");
  chooser.SetStyle(TRgnWindow::StyleModal);
  chooser.SetColor(0xFF404040);
  int top = 40;
  for (const TAttemptStart& attempt : attempts) {
    auto& button = chooser.Add<TRgnButton>(324, rowHeight - 6, 6, 14);
    button.Name = "try" + std::to_string(attempt.TryNum);
    button.SetPos(18, top);
    button.SetFontSize(11);
    button.SetFontColor(TWinColor(0xFFFFFF));
    button.SetColor(0xFF606080);
    button.SetCaption("Попытка " + std::to_string(attempt.TryNum) + ", " + attempt.Started +
                      (attempt.Finished ? "" : ", ответов нет"));
    button.OnClick = [sheet, &chooser, tryNum = attempt.TryNum](TRgnObject*) {
      chooser.Close();
      sheet(tryNum);
    };
    top += rowHeight;
  }
  ShowCentred(*state->Context->Screen, std::move(owned));
}

void EditMark(const std::shared_ptr<TMarksState>& state) {
  if (state->AccountId == 0 || !SelectChosenRow(*state->Box)) return;
  TRgnScreen& screen = *state->Context->Screen;
  auto owned = std::make_unique<TVeskWindow>(420, 240, 10, 10);
  TVeskWindow& window = *owned;
  window.SetCaption("Оценка по предмету");
  const int panelWidth = window.Body->Width();

  auto title = std::make_unique<TRgnLabel>(panelWidth - 18, 56);
  title->SetPos(8, 8);
  title->SetFontSize(11);
  title->SetText(state->FullName + "\n\r" + CurrentText(*state->Box, "dname"));
  const int titleBottom = title->Bottom();
  window.Body->AddObject(std::move(title));

  auto label = std::make_unique<TRgnLabel>(80, 24);
  label->SetPos(8, titleBottom + 8);
  label->SetFontSize(11);
  label->SetText("Оценка:");
  const int editLeft = label->Right() + 2, editTop = label->Top();
  window.Body->AddObject(std::move(label));

  auto edit = std::make_unique<TRgnEdit>(60, 26);
  edit->Name = "Mark";
  edit->SetPos(editLeft, editTop);
  edit->SetFontSize(11);
  const TField mark = state->Box->OwnQuery->FieldByName("mark");
  if (!mark.IsNull()) edit->SetText(mark.AsString());
  TRgnEdit& markEdit = *edit;
  window.Body->AddObject(std::move(edit));

  const int disciplineTo = CurrentInt(*state->Box, "id");
  // A mark outside the scale and a refused write keep the dialog open for a correction.
  AcceptWhenChecked(
      window,
      [&markEdit] {
        const TMarkInput input = ParseMarkInput(markEdit.Text());
        return input.Valid ? TFieldProblems{} : TFieldProblems{{"Mark", input.Error}};
      },
      [state, &markEdit, disciplineTo] {
        const TMarkInput input = ParseMarkInput(markEdit.Text());
        const std::optional<int> mark = input.Empty ? std::nullopt : std::optional<int>(input.Mark);
        const bool saved = RunUserOperation(
            [&] {
              TMarksStore(*state->Context->Db).SetMark(state->AccountId, disciplineTo, mark, TMarkWrite::Replace);
            },
            TFailureNotice::Save);
        state->Reopen();
        return saved;
      });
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
    input.Error = "Число от 2 до 5; пустое поле убирает оценку.";
    return input;
  }
  input.Valid = true;
  return input;
}

TMarksBox BuildMarksBox(TRgnContainer& page, int top, const TStaffContextPtr& context,
                        TVeskDBRecordListBox& students, std::function<void()> followStudents) {
  TMarksBox built;
  auto state = std::make_shared<TMarksState>();
  state->Context = context;
  // Only the refresh button of the standard ones; the director clears a discipline's testing
  // (a retake), prints the sheet of an attempt (an appeal) and edits a mark by a double click.
  std::vector<TListAction> actions = {RefreshAction()};
  TListHandler editMark;
  if (context->Role == TRole::Director) {
    actions.push_back(OwnAction("clear", "Btn/clear.png", "Удалить информацию о тестировании\n\r(для пересдачи)",
                                [state](TVeskDBRecordListBox&) { ClearTesting(*state); }));
    actions.push_back(OwnAction("sheet", "Btn/stu_rep.png", "Лист попытки теста\n\r(для апелляции)",
                                [state](TVeskDBRecordListBox&) { ChooseAttemptSheet(state); }));
    editMark = [state](TVeskDBRecordListBox&) { EditMark(state); };
  }
  TVeskDBRecordListBox& box =
      AddListPanel(page, {.Name = "marks",
                          .Rows = TMarksStore(*context->Db).StaffMarkRows(),
                          .Top = top,
                          .Width = page.Width() - 8,
                          .Height = page.Height() - top - 16,
                          .Columns = {{"session", "Сессия", 60},
                                      {"dname", "Дисциплина", 420},
                                      {"attempts", "Кол-во попыток", 60},
                                      {"mname", "Вид оценки", 70},
                                      {"project", "К/р", 30},
                                      {"mark_text", "Оценка", 60}},
                          .HintFields = {{"id_test", "id теста"}},
                          .Actions = std::move(actions),
                          .Master = &students,
                          .Follow = [follow = std::move(followStudents)](TVeskDBRecordListBox&) { follow(); },
                          .OnOpenRecord = std::move(editMark),
                          .OpenNow = false});
  state->Box = built.Box = &box;
  built.ClearButton = state->ClearButton = ActionButton(box, "clear");
  built.ShowStudent = [state](int accountId, const std::string& fullName) {
    state->AccountId = accountId;
    state->FullName = fullName;
    state->Reload();
  };
  return built;
}
