/*
 * Builds the staff tests page and the windows its actions open: a chooser between a new test and
 * more questions for the selected one, the view window of a whole test, and the regrade dialog.
 * The actions on one test and the double click read the row's "id" and "test_name" through
 * CurrentInt and CurrentText, each after SelectChosenRow has confirmed a chosen row. Writes go
 * through TTestsStore or the regrade functions inside RunUserOperation or a try block. After a
 * delete, a saved header or the loader's completion, the list passed in as `tests` is read again.
 * Saving a header, the regrade and hand editing are offered only to the administrator and the
 * methodologist.
 */
#include "screens/staff_tests.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "data/tests_store.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "rgn/core/screen.h"
#include "rgn/core/edit.h"
#include "rgn/core/label.h"
#include "rgn/widgets/busy_scope.h"
#include "screens/test_editor.h"
#include "screens/test_loader.h"
#include "screens/dialog_checks.h"
#include "screens/list_panel.h"
#include "testing/regrade.h"
#include "screens/test_windows.h"
#include "screens/vesk_window.h"

namespace {

// Opens the test loader for `testId`, which is 0 with an empty name when ChooseImport asks for a
// new test; the loader's callback reopens `tests`, when there is one, so the list picks up what
// was imported.
void OpenLoader(const TStaffContextPtr& context, TVeskDBRecordListBox* tests, int testId, const std::string& name) {
  // A failure while opening the loader is reported by RunUserOperation with the load notice.
  RunUserOperation(
      [&] {
        OpenTestLoader(*context->Screen, *context->Db, testId, name, [tests] {
          if (tests) ReopenList(*tests);
        });
      },
      TFailureNotice::Load);
}

// Deletes the chosen test after a confirmation; without a chosen row only a message is shown, and
// a failed delete returns before the list is touched.
void DeleteTest(TVeskDBRecordListBox& tests, Connection& db) {
  if (!SelectChosenRow(tests)) {
    ShowMessage("Выберите тест в списке.");
    return;
  }
  if (!Confirm("Удалить выбранный тест?")) return;
  const int id = CurrentInt(tests, "id");
  if (!RunUserOperation([&] { TTestsStore(db).DeleteTest(id); }, TFailureNotice::ErrorBox)) return;
  // Reopening moves to the first row because the deleted one is gone; when the reopen fails, the
  // cursor is left alone.
  if (ReopenList(tests)) tests.RecordList->GotoRecord(1);
}

}  // namespace

// Both buttons of the modal chooser lead to the same loader: "Новый тест" passes id 0, and
// "Дополнить текущий" passes the selected test's id and name.
void ChooseImport(const TStaffContextPtr& context, TVeskDBRecordListBox* tests) {
  auto owned = std::make_unique<TRgnWindow>(240, 132, 10, 10);
  TRgnWindow& chooser = *owned;
  chooser.SetCaption("Выберите действие");
  chooser.SetStyle(TRgnWindow::StyleModal);
  chooser.SetColor(0xFF404040);
  // Every button is 204 by 32 at x 18 with the same font and colours; only its top differs, and
  // the second is placed 8 below the first's bottom.
  auto addButton = [&chooser](int top, const std::string& caption) -> TRgnButton& {
    auto& button = chooser.Add<TRgnButton>(204, 32, 6, 14);
    button.SetPos(18, top);
    button.SetFontSize(12);
    button.SetFontColor(TWinColor(0xFFFFFF));
    button.SetColor(0xFF606080);
    button.SetCaption(caption);
    return button;
  };
  TRgnButton& fresh = addButton(40, "Новый тест");
  TRgnButton& more = addButton(fresh.Bottom() + 8, "Дополнить текущий");
  fresh.OnClick = [context, tests, &chooser](TRgnObject*) {
    chooser.Close();
    OpenLoader(context, tests, 0, "");
  };
  more.OnClick = [context, tests, &chooser](TRgnObject*) {
    // Adding questions needs a list and a chosen test; without them a message is shown and the
    // chooser stays open.
    if (!tests || !SelectChosenRow(*tests)) {
      ShowMessage("Выберите тест в списке на странице \"Тесты\".");
      return;
    }
    chooser.Close();
    OpenLoader(context, tests, CurrentInt(*tests, "id"), CurrentText(*tests, "test_name"));
  };
  ShowCentred(*context->Screen, std::move(owned));
}

void ViewTest(const TStaffContextPtr& context, int testId, TVeskDBRecordListBox* tests) {
  std::unique_ptr<TVeskTestViewWnd> owned;
  {
    // The window is built and the test loaded under a busy notice; the block ends the notice
    // before the window is shown.
    TBusyScope busy(context->Screen, "Загрузка теста...", 240, 80, true);
    owned = std::make_unique<TVeskTestViewWnd>(800, 600, 10, 10);
    owned->Test->LoadTest(*context->Db, testId, 0, 0);
    // OK is hidden by default, so a role that may not save sees only the view.
    owned->OKButton->SetVisible(false);
  }
  DebugLog("tests: view " + std::to_string(testId) + " questions " + std::to_string(owned->Test->QuestionCount()));
  // What the administrator and the methodist type into the header (name, description,
  // questions per set, minutes) is saved by "Сохранить"; every problem is told at once.
  if (context->Role == TRole::Administrator || context->Role == TRole::Methodologist) {
    TVeskTestViewWnd& window = *owned;
    window.OKButton->SetCaption("Сохранить");
    window.OKButton->SetVisible(true);
    window.OnAccept = [context, testId, tests, &window](TRgnObject*) {
      // The settings are read again at the press: a test deleted meanwhile is caught, and the
      // fields not on the panel, such as Tries, come from the database.
      std::optional<TTestSettings> settings;
      if (!RunUserOperation([&] { settings = TTestsStore(*context->Db).Settings(testId); }, TFailureNotice::Load))
        return false;
      if (!settings) {
        ShowMessage("Тест не найден: его удалили. Обновите список.");
        return false;
      }
      TVeskTestConfigPanel& panel = *window.Test->ConfigPanel;
      TTestSettingsInput typed;
      // CheckTestSettings gets the typed name, questions per set and minutes as text, plus the
      // stored tries and the test's question count; it fills `typed` and returns the problems
      // found, each tied to a field key.
      const TFieldProblems problems =
          CheckTestSettings(panel.GetName(), panel.CountEdit->Text(), panel.TimeEdit->Text(),
                            std::to_string(settings->Tries), settings->QuestionCount, typed);
      if (!problems.empty()) {
        // Each problem's key maps to its caption, so with two problems the text is the heading
        // followed by two "\r"-separated lines such as "Время тестирования: <message>".
        static const std::map<std::string, std::string> captions = {
            {"test_name", "Название теста"}, {"qcount", "Кол-во вопросов на вариант"}, {"test_time", "Время тестирования"}};
        std::string text = "Тест не сохранён:";
        for (const TFieldProblem& problem : problems) text += "\r" + captions.at(problem.Field) + ": " + problem.Message;
        ShowMessage(text);
        return false;
      }
      // Only the name, note, questions per set and time are replaced; every other stored setting
      // is written back as it was read.
      settings->Name = typed.Name;
      settings->Note = panel.GetNote();
      settings->QCount = typed.QCount;
      settings->Time = typed.Time;
      if (!RunUserOperation([&] { TTestsStore(*context->Db).SaveSettings(testId, *settings); }, TFailureNotice::Save))
        return false;
      DebugLog("tests: settings " + std::to_string(testId) + " saved");
      ShowMessage("Тест «" + typed.Name + "» сохранён, № " + std::to_string(testId) + ".");
      // The list is reopened and moved to the saved test's row, so a renamed test stays selected.
      if (tests && ReopenList(*tests)) GotoRowWithId(*tests, testId);
      return true;
    };
  }
  // On top of the screen, it is the active window and takes the keys.
  ShowCentred(*context->Screen, std::move(owned));
}

namespace {

// Shows what the regrade of `input` (its answers `fixed` named as corrected) changes and, when
// marks would change, writes them after the user agrees (one transaction; a failure is shown
// and nothing is written). `regraded` runs when the marks were written or none needed writing.
void RegradeTest(const TStaffContextPtr& context, int testId, const TRegradeInput& input, const std::vector<int>& fixed,
                 const std::function<void()>& regraded) {
  // Any exception from planning, the confirmation or the write ends in the one error message, and
  // `regraded` then does not run.
  try {
    const TRegradePlan plan = PlanRegrade(input.Rows, fixed, input.DisciplineOfTestTo, input.Marks);
    const std::vector<std::string> lines = RegradeLines(plan, input.Names);
    for (const std::string& line : lines) DebugLog("tests: regrade line " + line);
    // The message shows the last lines (the counts) and as many before them as fit.
    std::string text;
    const std::size_t shown = std::min<std::size_t>(lines.size(), 20);
    if (lines.size() > shown) text += "...\n\r";
    for (std::size_t i = lines.size() - shown; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() ? "\n\r" : "");
    DebugLog("tests: regrade " + std::to_string(testId) + " writes " + (plan.Writes() ? "yes" : "no"));
    // With no mark to change nothing is asked or written, yet `regraded` still runs.
    if (!plan.Writes()) {
      ShowMessage(text + "\n\rОценки менять не нужно.");
      if (regraded) regraded();
      return;
    }
    // Declining writes nothing and skips `regraded`.
    if (!Confirm(text + "\n\rЗаписать новые оценки?")) return;
    ApplyRegrade(*context->Db, plan);
    DebugLog("tests: regrade " + std::to_string(testId) + " written");
    ShowMessage("Оценки записаны.");
    if (regraded) regraded();
  } catch (const std::exception& error) {
    ShowMessage("Ошибка при пересчёте оценок:\r" + std::string(error.what()));
  }
}

// Joins the codes with single spaces for the edit: {3, 17} gives "3 17", and no codes give an
// empty string.
std::string CodesText(const std::vector<int>& codes) {
  std::string text;
  for (int code : codes) text += (text.empty() ? "" : " ") + std::to_string(code);
  return text;
}

}  // namespace

void AskRegrade(const TStaffContextPtr& context, int testId, const std::string& testName, const std::vector<int>& fixed,
                std::function<void()> regraded) {
  // The work is split between two handlers sharing `asked`: OnAccept checks the typed codes and
  // reads the regrade input, and OnOK runs RegradeTest with what OnAccept stored, dereferencing
  // *asked->Input, which only OnAccept fills.
  auto owned = std::make_unique<TVeskWindow>(460, 270, 10, 10);
  TVeskWindow& window = *owned;
  window.Name = "regradeAsk";
  window.SetCaption("Пересчёт оценок");
  // The label spans the body's width less 18, and the edit is placed 6 under the label's bottom
  // with the same width.
  auto label = std::make_unique<TRgnLabel>(window.Body->Width() - 18, 80);
  label->SetPos(8, 8);
  label->SetFontSize(10);
  label->SetText("Тест \"" + testName + "\".\n\rКоды ответов, чей ключ исправлен после попыток\n\r"
                 "(через пробел или запятую; пусто: ключи не менялись):");
  const int editTop = label->Bottom() + 6;
  window.Body->AddObject(std::move(label));
  auto edit = std::make_unique<TRgnEdit>(window.Body->Width() - 18, 26);
  // The edit's name "fixed" is the field key of every problem passed to errors->Show below.
  edit->Name = "fixed";
  edit->SetPos(8, editTop);
  edit->SetFontSize(11);
  edit->SetText(CodesText(fixed));
  TRgnEdit& codes = *edit;
  window.Body->AddObject(std::move(edit));
  // Codes that are not numbers or not answers of this test keep the dialog open with what was
  // typed and the problem under it; so does a failed read.
  struct TAsked {
    std::vector<int> Fixed;
    std::optional<TRegradeInput> Input;
  };
  // `asked` is held by shared pointer because both handlers are stored in the window and must see
  // the same values after this function returns.
  auto asked = std::make_shared<TAsked>();
  window.OnAccept = [context, testId, &codes, asked,
                     errors = std::make_shared<TFieldErrors>(*window.Body)](TRgnObject*) {
    // Text that is not a list of integers is refused before the database is read.
    const std::optional<std::vector<int>> ids = ParseAnswerIds(codes.Text());
    if (!ids) return errors->Show({{"fixed", "Коды: целые числа через пробел или запятую."}});
    try {
      // The busy notice lives only for the read; on an exception it is gone before the message
      // appears.
      TBusyScope busy(context->Screen, "Пересчёт оценок...", 240, 80, true);
      asked->Input = ReadRegradeInput(*context->Db, testId);
    } catch (const std::exception& error) {
      ShowMessage("Ошибка при пересчёте оценок:\r" + std::string(error.what()));
      return false;
    }
    if (!asked->Input) return errors->Show({{"fixed", "Тест не найден: его удалили. Обновите список."}});
    // Only the first foreign code is named: typing "12 99", where 99 is not an answer of this
    // test, names 99.
    if (const std::vector<int> foreign = ForeignAnswers(asked->Input->Rows, *ids); !foreign.empty())
      return errors->Show({{"fixed", "Ответ с кодом " + std::to_string(foreign.front()) + " не относится к этому тесту."}});
    asked->Fixed = *ids;
    // An empty problem list clears any problem shown before, and its result is the handler's
    // answer.
    return errors->Show({});
  };
  // `regraded` is moved into the handler, which outlives this call.
  window.OnOK = [context, testId, asked, regraded = std::move(regraded)](TRgnObject*) {
    RegradeTest(context, testId, *asked->Input, asked->Fixed, regraded);
  };
  ShowCentred(*context->Screen, std::move(owned));
  // Focus goes to the codes after the window is shown, so typing can start at once.
  codes.SetFocus();
}

TVeskDBRecordListBox& BuildTestsPage(TRgnContainer& page, const TStaffContextPtr& context) {
  // Add, delete, refresh and analysis are given to every role that sees the page; regrade and edit
  // are appended only for the administrator and the methodologist, so the tool-bar order differs
  // by role.
  std::vector<TListAction> actions = {
      AddAction("Добавление нового теста, либо\n\rдополнение существующего",
                [context](TVeskDBRecordListBox& tests) { ChooseImport(context, &tests); }),
      DeleteAction("Удаление теста", [context](TVeskDBRecordListBox& tests) { DeleteTest(tests, *context->Db); }),
      RefreshAction(),
      // The item analysis for everyone who sees the page; the regrade for those who may change marks.
      OwnAction("analysis", "Btn/grp_rep.png", "Анализ теста",
                [context](TVeskDBRecordListBox& tests) {
                  if (!SelectChosenRow(tests)) return;
                  // The analysis comes through an optional hook; when it is not set, the user is
                  // told it is not available.
                  if (!context->Hooks.ItemAnalysis) {
                    ShowMessage(kNotAvailable);
                    return;
                  }
                  context->Hooks.ItemAnalysis(*context->Db, CurrentInt(tests, "id"));
                }),
  };
  if (context->Role == TRole::Administrator || context->Role == TRole::Methodologist)
    actions.push_back(
        OwnAction("regrade", "Btn/edit.png", "Пересчитать оценки", [context](TVeskDBRecordListBox& tests) {
          // A regrade started from the page has no codes filled in and no callback after writing.
          if (SelectChosenRow(tests)) AskRegrade(context, CurrentInt(tests, "id"), CurrentText(tests, "test_name"));
        }));
  // Correcting a test by hand: the same roles as its regrade, which a key change leads to.
  if (context->Role == TRole::Administrator || context->Role == TRole::Methodologist) {
    TListAction edit = EditAction("Правка теста: настройки, вопросы,\n\rответы и верные ответы", [context](TVeskDBRecordListBox& tests) {
      if (!SelectChosenRow(tests)) {
        ShowMessage("Выберите тест в списке.");
        return;
      }
      EditTest(context, CurrentInt(tests, "id"), &tests);
    });
    edit.Name = "edit";
    actions.push_back(std::move(edit));
  }
  return AddListPanel(page, {.Name = "tests",
                             .Rows = TTestsStore(*context->Db).TestRows(),
                             .Width = page.Width() - 8,
                             .Height = page.Height() - 8,
                             .Columns = {{"test_name", "Название теста", 400},
                                         {"question_count", "Всего вопр.", 100},
                                         {"qcount", "Вопр. на вариант", 140},
                                         {"test_time", "Длит-ть теста (минут)", 180}},
                             .HintFields = {{"id", "id теста"}, {"id_discipline", "id дисциплины"}},
                             .Actions = std::move(actions),
                             .OnOpenRecord = [context](TVeskDBRecordListBox& tests) {
                               // The double click passes this list to the view, so a saved header
                               // reloads it.
                               if (SelectChosenRow(tests)) ViewTest(context, CurrentInt(tests, "id"), &tests);
                             }});
}
