/*
 * Builds the staff page that watches exam attempts, with group and test filters, a "running only"
 * box, a counts label and, for some roles, actions on the highlighted attempt. One shared
 * TExamState holds the context and the page's widget pointers. Each action and filter handler
 * keeps it alive by capturing it, while the refresh timer holds it only weakly. Before each read
 * the filter is written into the list's own query. RefreshExamPage then reads the rows again, puts
 * the highlight back on the same attempt and recounts the states. Each action first takes the
 * highlighted row from the query and checks its Ended flag before calling TExamStore.
 */
#include "screens/staff_exam.h"

#include <memory>
#include <string>

#include "data/exam_store.h"
#include "data/faculties_store.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "platform/text/functions.h"
#include "rgn/core/edit.h"
#include "rgn/core/label.h"
#include "rgn/widgets/check_box.h"
#include "rgn/widgets/combo_box.h"
#include "rgn/widgets/toolbar.h"
#include "screens/form_dialog.h"
#include "screens/list_panel.h"
#include "screens/test_windows.h"

namespace {

// Shared by every closure of the page, so it lives as long as any handler or action that holds it.
struct TExamState {
  TStaffContextPtr Context;
  TExamPage Page;

  Connection& Db() const { return *Context->Db; }
  TVeskDBRecordListBox& Attempts() const { return *Page.Attempts; }
  // Id 0, the first item that FillFilters puts in each combo, stands for all groups or all tests.
  TExamFilter Filter() const {
    return {Page.GroupCombo->SelectedId(), Page.TestCombo->SelectedId(), Page.RunningOnly->Checked()};
  }
};
using TState = std::shared_ptr<TExamState>;

// The highlighted attempt's row of the list's query, put on it; nullopt when none is.
std::optional<TExamRow> ChosenAttempt(const TExamState& state) {
  TVeskDBRecordListBox& box = state.Attempts();
  const int recNo = box.RecordList->SelectedRecNo();
  // Record numbers start at 1, so 0 or less means nothing is highlighted. The other checks keep
  // SetRecNo within 1..RecordCount of an open query.
  if (recNo <= 0 || !box.OwnQuery || !box.OwnQuery->Active() || recNo > box.OwnQuery->RecordCount()) return std::nullopt;
  // Moving the query's cursor is what makes RowOf read the highlighted row, and the cursor is left
  // there.
  box.OwnQuery->SetRecNo(recNo);
  return TExamStore::RowOf(*box.OwnQuery);
}

// Every action starts here, so a missing highlight always tells the user to pick an attempt and
// the action then stops.
std::optional<TExamRow> AttemptToActOn(const TExamState& state) {
  std::optional<TExamRow> row = ChosenAttempt(state);
  if (!row) ShowMessage("Выберите попытку в списке.");
  return row;
}

std::string AttemptName(const TExamRow& row) {
  return row.Student + ", тест \"" + row.TestName + "\", попытка №" + std::to_string(row.TryNum);
}

// The page's filter goes into the list's query and the rows are read again.
void ApplyFilter(const TState& state) {
  TExamStore::SetFilter(*state->Attempts().OwnQuery, state->Filter());
  RefreshExamPage(state->Page);
}

void Extend(const TState& state) {
  const std::optional<TExamRow> row = AttemptToActOn(*state);
  if (!row) return;
  if (row->Ended) {
    ShowMessage("Попытка уже завершена: время не добавляется.");
    return;
  }
  // Moving the unique_ptr into ShowCentred moves ownership, not the window, so the window and
  // minutes references stay usable afterwards.
  auto owned = std::make_unique<TVeskWindow>(460, 220, 10, 10);
  TVeskWindow& window = *owned;
  window.SetCaption("Добавить время");
  window.SetStyle(TRgnWindow::StyleModal);
  window.SetColor(0xFF404040);
  TFormRows rows(window, 16, 200);
  rows.AddText(row->Student, 0);
  rows.AddText("тест \"" + row->TestName + "\", попытка №" + std::to_string(row->TryNum));
  TRgnEdit& minutes = rows.AddEdit("minutes", "Добавить минут (1–240):", 60);
  // The id is copied by value so that the accept handler does not depend on the local row.
  const int logId = row->LogId;
  AcceptWhenChecked(
      window,
      [&minutes] {
        int value = 0;
        // The trimmed text must parse and lie within 1..240: " 30 " passes, while "0", "300" or
        // "abc" give the field problem.
        if (!TryStrToInt(TrimChars(minutes.Text(), " "), value) || value < 1 || value > 240)
          return TFieldProblems{{"minutes", "Введите число минут от 1 до 240."}};
        return TFieldProblems{};
      },
      [state, &minutes, logId] {
        // Parses the same trimmed text again, now that the check above has allowed it.
        const int value = StrToIntDef(TrimChars(minutes.Text(), " "), 0);
        int left = 0;
        // When the store call fails, the handler returns false before anything is logged,
        // refreshed or shown.
        if (!RunUserOperation([&] { left = TExamStore(state->Db()).Extend(logId, value); }, TFailureNotice::Save))
          return false;
        DebugLog("exam: attempt " + std::to_string(logId) + " extended by " + std::to_string(value));
        RefreshExamPage(state->Page);
        // left is split by 60 into a whole part and a two-digit remainder, so 125 is shown as
        // "2:05" and 600 as "10:00".
        ShowMessage("Добавлено " + std::to_string(value) + PluralForm(value, " минута; минуты; минут") +
                    ". Осталось " + std::to_string(left / 60) + ":" + (left % 60 < 10 ? "0" : "") +
                    std::to_string(left % 60) + ".");
        return true;
      });
  ShowCentred(*state->Context->Screen, std::move(owned));
  minutes.SetFocus();
}

void FinishNow(const TState& state) {
  const std::optional<TExamRow> row = AttemptToActOn(*state);
  if (!row) return;
  if (row->Ended) {
    ShowMessage("Попытка уже завершена.");
    return;
  }
  // The prompt shows how many answers the server holds out of the set size, because only those are
  // scored.
  if (!Confirm("Завершить попытку сейчас?\n\r" + AttemptName(*row) +
               ".\n\rБудут засчитаны ответы, сохранённые на сервере (" + std::to_string(row->Answered) + " из " +
               std::to_string(row->SetSize) + ")."))
    return;
  TServerResult result;
  // Score and mark are shown only when the call succeeds.
  if (RunUserOperation([&] { result = TExamStore(state->Db()).FinishNow(row->LogId); }, TFailureNotice::Save)) {
    DebugLog("exam: attempt " + std::to_string(row->LogId) + " finished by staff");
    ShowMessage("Попытка завершена: " + std::to_string(result.Score) + PluralForm(result.Score, " балл; балла; баллов") +
                ", оценка " + std::to_string(result.Mark) + ".");
  }
  // The refresh runs whether or not the call succeeded, so the row shows the server's current
  // state either way.
  RefreshExamPage(state->Page);
}

void AllowNewTry(const TState& state) {
  const std::optional<TExamRow> row = AttemptToActOn(*state);
  if (!row) return;
  // A new try is allowed only for an attempt that has already ended; a running one must be
  // finished first.
  if (!row->Ended) {
    ShowMessage("Попытка ещё идёт: сначала завершите её.");
    return;
  }
  if (!Confirm("Разрешить новую попытку?\n\r" + AttemptName(*row) +
               ".\n\rИнформация о тестировании по этому тесту и оценка по дисциплине будут удалены (как для пересдачи)."))
    return;
  if (RunUserOperation([&] { TExamStore(state->Db()).AllowNewTry(row->LogId); }, TFailureNotice::Save))
    DebugLog("exam: attempt " + std::to_string(row->LogId) + " cleared for a new try");
  RefreshExamPage(state->Page);
}

// A dialog is open: the rows stay as they are under it (an action asks about the row it shows).
bool ModalWindowShown(TRgnScreen& screen) {
  for (const auto& object : screen.Windows())
    if (const TRgnWindow* window = object->AsWindow(); window && window->Style() == TRgnWindow::StyleModal) return true;
  return false;
}

void FillFilters(const TState& state) {
  TRgnComboBox& groups = *state->Page.GroupCombo;
  TRgnComboBox& tests = *state->Page.TestCombo;
  TNamedIds groupItems{{0, "Все группы"}}, testItems{{0, "Все тесты"}};
  // The result is ignored: on a failed load each combo is still filled, with just its "all" item.
  RunUserOperation(
      [&] {
        for (const TNamedId& item : TFacultiesStore(state->Db()).Groups()) groupItems.push_back(item);
        for (const TNamedId& item : TExamStore(state->Db()).Tests()) testItems.push_back(item);
      },
      TFailureNotice::Load);
  FillCombo(groups, groupItems);
  FillCombo(tests, testItems);
  // Index 0 selects the "all" items, which matches the filter that BuildExamPage sets next.
  groups.SetItemIndex(0);
  tests.SetItemIndex(0);
}

}  // namespace

bool ActsOnAttempts(TRole role) {
  return role == TRole::Administrator || role == TRole::Methodologist || role == TRole::Director;
}

// The old highlight is read through the query before the reload, because after the reload the same
// record number may hold another attempt.
bool RefreshExamPage(const TExamPage& page) {
  TVeskDBRecordListBox& box = *page.Attempts;
  TRgnDBRecordList& list = *box.RecordList;
  Query& query = *box.OwnQuery;
  // The highlighted attempt, by its id: rows come and go above it between two readings.
  int chosenLog = 0;
  if (const int recNo = list.SelectedRecNo(); query.Active() && recNo > 0 && recNo <= query.RecordCount()) {
    query.SetRecNo(recNo);
    chosenLog = query.FieldByName("id_log").AsInteger();
  }
  // When the read fails, the highlight and the cursor are left alone and the counts label carries
  // the message.
  if (!list.Reload(true)) {
    DebugLog("exam: rows not read: " + list.LoadFailure());
    page.Counts->SetText("Нет связи с сервером: список не обновлён.");
    return false;
  }
  std::vector<TExamRow> rows;
  int chosenRecNo = 0;
  // The cursor is saved and put back, so walking every row does not leave it on the last one.
  const int current = query.RecNo();
  // For example, attempt 42 was record 3, and two rows have since come in above it. The scan finds
  // it at record 5, so the list goes to 5 and selects it.
  for (int r = 1; r <= query.RecordCount(); ++r) {
    query.SetRecNo(r);
    rows.push_back(TExamStore::RowOf(query));
    if (chosenLog != 0 && rows.back().LogId == chosenLog) chosenRecNo = r;
  }
  if (current > 0) query.SetRecNo(current);
  // The list moves only when the attempt's place has changed.
  if (chosenRecNo > 0 && chosenRecNo != list.SelectedRecNo()) {
    list.GotoRecord(chosenRecNo);
    list.Select(chosenRecNo);
  }
  // The counts cover only the rows that the current filter let through.
  const TExamCounts counts = CountStates(rows);
  page.Counts->SetText("Идут: " + std::to_string(counts.Running) + "   Завершены: " + std::to_string(counts.Finished) +
                       "   Нет связи: " + std::to_string(counts.Silent));
  return true;
}

TExamPage BuildExamPage(TRgnContainer& page, const TStaffContextPtr& context) {
  auto state = std::make_shared<TExamState>();
  state->Context = context;
  TExamPage& built = state->Page;
  const int width = page.Width(), height = page.Height();

  std::vector<TListAction> actions;
  // Other roles get only the refresh button.
  if (ActsOnAttempts(context->Role)) {
    actions.push_back(OwnAction("extend", "Btn/add.png", "Добавить время\n\rвыбранной попытке",
                                [state](TVeskDBRecordListBox&) { Extend(state); }));
    actions.push_back(OwnAction("finish", "Btn/sys_quit.png", "Завершить попытку сейчас\n\r(засчитать сохранённые ответы)",
                                [state](TVeskDBRecordListBox&) { FinishNow(state); }));
    actions.push_back(OwnAction("new-try", "Btn/clear.png", "Разрешить новую попытку\n\r(как для пересдачи)",
                                [state](TVeskDBRecordListBox&) { AllowNewTry(state); }));
  }
  actions.push_back(OwnAction("refresh", "Btn/refresh.png", "Обновить список",
                              [state](TVeskDBRecordListBox&) { RefreshExamPage(state->Page); }));
  const int listTop = 40;
  // The list is not opened when built. It is first read at the end of this function, after the
  // real filter has been set into its query.
  TVeskDBRecordListBox& attempts = AddListPanel(
      page, {.Name = "exam",
             .Rows = TExamStore(*context->Db).StatusRows({}),
             .Top = listTop,
             .Width = width - 8,
             .Height = height - listTop - 4,
             .Columns = {{"student", "Студент", 170},
                         {"gname", "Группа", 60},
                         {"test_name", "Тест", 140},
                         {"try_num", "№", 26},
                         {"state", "Состояние", 86},
                         {"time_left", "Осталось", 66},
                         {"answers", "Ответы", 60},
                         {"last_seen", "Связь", 64},
                         {"result", "Балл / оценка", 96},
                         {"focus", "Уходы из теста", 110},
                         {"started", "Начало", 116}},
             .HintFields = {{"id_account", "id студента"}, {"id_test", "id теста"}},
             .Actions = std::move(actions),
             .OpenNow = false});
  built.Attempts = &attempts;

  // The filters and the counts stand above the list: each filter a caption and its list.
  const auto addFilter = [&page](int left, const char* caption, int captionWidth, const char* name,
                                 int width) -> TRgnComboBox& {
    auto& label = page.Add<TRgnLabel>(captionWidth, 24);
    label.SetPos(left, 8);
    label.SetFontSize(11);
    label.SetLineAlignment(saCenter);
    label.SetText(caption);
    auto& combo = page.Add<TRgnComboBox>(width, 24);
    combo.Name = name;
    combo.SetPos(label.Right() + 2, 8);
    combo.SetFontSize(11);
    return combo;
  };
  auto& groups = addFilter(8, "Группа:", 60, "exam-group", 150);
  built.GroupCombo = &groups;
  // The test filter starts 12 px right of the group combo.
  auto& tests = addFilter(groups.Right() + 12, "Тест:", 44, "exam-test", 230);
  tests.SetListWidth(360);
  built.TestCombo = &tests;

  auto& running = page.Add<TRgnCheckBox>(150, 24);
  running.Name = "exam-running";
  running.SetPos(tests.Right() + 12, 8);
  running.SetFontSize(11);
  running.SetCaption("Только идущие");
  running.SetChecked(true);
  built.RunningOnly = &running;

  // The counts stand in the tool bar, right of its buttons.
  TRgnToolBar& toolbar = *attempts.ToolBar;
  // The label fills the tool bar from 16 px past the last button to 8 px short of the bar's right
  // edge.
  auto& counts = toolbar.Add<TRgnLabel>(toolbar.Width() - ToolBarEnd(attempts) - 24, 24);
  counts.Name = "exam-counts";
  counts.SetPos(ToolBarEnd(attempts) + 16, 4);
  counts.SetFontSize(11);
  counts.SetLineAlignment(saCenter);
  built.Counts = &counts;

  // The OnChange handlers are assigned only after the combos are filled and the filter is set, so
  // filling them cannot call ApplyFilter.
  FillFilters(state);
  TExamStore::SetFilter(*attempts.OwnQuery, state->Filter());
  groups.OnChange = [state](TRgnObject*) { ApplyFilter(state); };
  tests.OnChange = [state](TRgnObject*) { ApplyFilter(state); };
  running.OnChange = [state](TRgnObject*) { ApplyFilter(state); };

  // Read again every few seconds while the page is in sight and no dialog is open.
  built.Refresh = std::make_shared<TTimer>();
  built.Refresh->SetInterval(kExamRefreshSeconds * 1000);
  // The state owns the timer: the timer holds it weakly, or neither would ever go.
  TRgnContainer* shown = &page;
  built.Refresh->OnTimer = [weak = std::weak_ptr<TExamState>(state), shown] {
    const auto state = weak.lock();
    // Once the state is gone, lock gives null and the tick does nothing.
    if (state && shown->Visible() && !ModalWindowShown(*state->Context->Screen)) RefreshExamPage(state->Page);
  };
  // The timer is started before the first read; ticks then keep reading every kExamRefreshSeconds.
  built.Refresh->SetEnabled(true);
  RefreshExamPage(built);
  return built;
}
