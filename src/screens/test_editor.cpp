/*
 * Builds the modal editor of one test: a summary line with settings and regrade buttons, over a
 * list of the test's questions and a list of the answers of the current question, each list with
 * add, edit, delete, refresh and picture actions. One shared TEditorState, captured by every
 * callback, holds the database context, the settings last read and the three lists. Each action
 * reads the current row, writes through TTestsStore inside RunUserOperation, then reopens the
 * lists it changed and returns to the same row by id. Answers whose right flag changed are
 * collected in KeyChanged; a regrade is offered after each such change and again on OK.
 */
#include "screens/test_editor.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/tests_store.h"
#include "platform/image/bitmap.h"
#include "platform/text/regular_file.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "rgn/core/button.h"
#include "rgn/core/edit.h"
#include "rgn/core/label.h"
#include "rgn/widgets/check_box.h"
#include "screens/dialog_checks.h"
#include "screens/form_dialog.h"
#include "screens/list_panel.h"
#include "screens/staff_disciplines.h"
#include "screens/staff_tests.h"
#include "screens/vesk_window.h"

namespace {

constexpr TArgb kDialogColor = 0xFF404040;

// Shared by every button, list action and dialog callback of one editor through a shared_ptr, so
// it lives as long as any of those callbacks is still held.
struct TEditorState {
  // Holds the connection and screen behind Db() and Screen().
  TStaffContextPtr Context;
  int TestId = 0;
  // The test's settings as last read from the server. The Attempts field of this copy decides
  // whether a changed key offers a regrade.
  TTestSettings Settings;
  TVeskDBRecordListBox* Tests = nullptr;  // the page's list, read again after a settings change
  TVeskDBRecordListBox* Questions = nullptr;
  TVeskDBRecordListBox* Answers = nullptr;
  // The label at the top left, rewritten by ShowSummary after every read of the settings.
  TRgnLabel* Summary = nullptr;
  // Answers whose key changed since the last regrade from this editor: a key changed twice is
  // back as it was and leaves the set.
  std::set<int> KeyChanged;

  Connection& Db() const { return *Context->Db; }
  TRgnScreen& Screen() const { return *Context->Screen; }
};
using TState = std::shared_ptr<TEditorState>;

// Joins the ids in ascending set order with ", ". For example, {12, 3} gives "3, 12", and an empty
// set gives an empty string.
std::string CodesList(const std::set<int>& codes) {
  std::string text;
  for (int code : codes) text += (text.empty() ? "" : ", ") + std::to_string(code);
  return text;
}

void ShowSummary(const TState& state) {
  const TTestSettings& s = state->Settings;
  state->Summary->SetText("«" + s.Name + "»: вопросов " + std::to_string(s.QuestionCount) + ", в варианте " +
                          std::to_string(s.QCount) + ", " + std::to_string(s.Time) + " мин., попыток " +
                          std::to_string(s.Tries) + "; попыток в журнале: " + std::to_string(s.Attempts));
}

// Reads the settings again (the question count follows the deletes); false when that failed.
bool ReadSettings(const TState& state) {
  // Stays empty when the store finds no test with this id, which is told apart from a failed
  // query.
  std::optional<TTestSettings> settings;
  if (!RunUserOperation([&] { settings = TTestsStore(state->Db()).Settings(state->TestId); }, TFailureNotice::Load))
    return false;
  // The query ran but returned no row, so the test was deleted by someone else. The settings and
  // summary keep their old values.
  if (!settings) {
    ShowMessage("Тест не найден: его удалили. Обновите список.");
    return false;
  }
  state->Settings = *settings;
  ShowSummary(state);
  return true;
}

// The regrade with every noted answer; once it ran, they are forgotten.
void OfferRegrade(const TState& state) {
  // Takes a snapshot of the noted ids at the moment the regrade is offered.
  std::vector<int> fixed(state->KeyChanged.begin(), state->KeyChanged.end());
  AskRegrade(state->Context, state->TestId, state->Settings.Name, fixed, [state, fixed] {
    // Erases only the snapshot ids, so an answer whose key changes after the regrade was offered
    // stays noted for the next one.
    for (int id : fixed) state->KeyChanged.erase(id);
  });
}

// Every sub-dialog of the editor (settings, question, answer) gets the same modal style and colour
// from here. Only the size, caption and script name differ.
std::unique_ptr<TVeskWindow> EditorDialog(int width, int height, const std::string& caption, const std::string& name) {
  auto window = std::make_unique<TVeskWindow>(width, height, 10, 10);
  window->Name = name;
  window->SetCaption(caption);
  window->SetStyle(TRgnWindow::StyleModal);
  window->SetColor(kDialogColor);
  // Enter on a focused check box toggles it: the scripts press OK by its name.
  window->OKButton->Name = "ok";
  return window;
}

void EditSettings(const TState& state) {
  auto owned = EditorDialog(520, 300, "Настройки теста", "testSettings");
  TVeskWindow& window = *owned;
  // The second argument is the label column width: 190 fits the longest caption here ("Вопросов в
  // варианте:").
  TFormRows rows(window, 12, 190);
  TRgnEdit& name = rows.AddEdit("test_name", "Название:", 0);
  TRgnEdit& qcount = rows.AddEdit("qcount", "Вопросов в варианте:", 80);
  TRgnEdit& minutes = rows.AddEdit("test_time", "Длительность, минут:", 80);
  TRgnEdit& tries = rows.AddEdit("try_count", "Число попыток:", 80);
  const TTestSettings& now = state->Settings;
  name.SetText(now.Name);
  qcount.SetText(std::to_string(now.QCount));
  minutes.SetText(std::to_string(now.Time));
  tries.SetText(std::to_string(now.Tries));
  // Filled by CheckTestSettings in the check lambda and read by the save lambda. Sharing it lets
  // the save use exactly the values that passed the check without parsing the edits again.
  auto typed = std::make_shared<TTestSettingsInput>();
  AcceptWhenChecked(
      window,
      [state, &name, &qcount, &minutes, &tries, typed] {
        return CheckTestSettings(name.Text(), qcount.Text(), minutes.Text(), tries.Text(),
                                 state->Settings.QuestionCount, *typed);
      },
      [state, typed] {
        // Copies the settings read last and overwrites only the four edited fields, so
        // QuestionCount and Attempts go to SaveSettings unchanged.
        TTestSettings settings = state->Settings;
        settings.Name = typed->Name;
        settings.QCount = typed->QCount;
        settings.Time = typed->Time;
        settings.Tries = typed->Tries;
        if (!RunUserOperation([&] { TTestsStore(state->Db()).SaveSettings(state->TestId, settings); },
                              TFailureNotice::Save))
          return false;
        DebugLog("tests: settings " + std::to_string(state->TestId) + " saved");
        // Reads the settings back from the server, so the summary shows what was stored, not what
        // was typed.
        ReadSettings(state);
        // The page's tests list shows these settings too. It is reopened and returned to this
        // test's row only when one was given and the reopen succeeded.
        if (state->Tests && ReopenList(*state->Tests)) GotoRowWithId(*state->Tests, state->TestId);
        return true;
      });
  ShowCentred(state->Screen(), std::move(owned));
}

// The dialog of a question's or an answer's text (`what`: "вопроса", "ответа"), with the
// answer's "Верный ответ" box when `right` is given. `save` writes what was checked.
void EditItem(const TState& state, const std::string& caption, const std::string& text, int pictures,
              std::optional<bool> right, std::function<bool(const std::string& stored, bool right)> save) {
  // Takes 40 extra pixels of height for the "Верный ответ" box, which exists only when `right`
  // holds a value (answers, not questions).
  auto owned = EditorDialog(720, right ? 250 : 210, caption, "testItem");
  TVeskWindow& window = *owned;
  TFormRows rows(window, 12, 0);
  // When the text holds pictures, the hint names the marker standing in for each one and how many
  // there are. CheckItemText below gets the same count.
  if (pictures > 0)
    rows.AddText("Рисунки стоят на местах " + std::string(kPictureMark) + ": оставьте их (" +
                     std::to_string(pictures) + ").",
                 4);
  else
    rows.AddText("Текст:", 4);
  TRgnEdit& edit = rows.AddEdit("text", "", 0);
  // The edit shows ShownItemText of the stored text, and the save receives StoredItemText of what
  // was typed, so the conversion runs both ways around the dialog.
  edit.SetText(ShownItemText(text));
  TRgnCheckBox* box = nullptr;
  if (right) {
    auto check = std::make_unique<TRgnCheckBox>(240, 24);
    check->Name = "is_true";
    // Placed 18 pixels under the text edit, inside the extra height reserved above.
    check->SetPos(8, edit.Bottom() + 18);
    check->SetBoxSize(16);
    check->SetColor(0xFFFFFFFF);
    check->SetFontSize(11);
    check->SetCaption("Верный ответ");
    check->SetChecked(*right);
    box = check.get();
    window.Body->AddObject(std::move(check));
  }
  AcceptWhenChecked(
      window, [&edit, pictures] { return CheckItemText("text", edit.Text(), pictures); },
      [&edit, box, save = std::move(save)] { return save(StoredItemText(edit.Text()), box && box->Checked()); });
  ShowCentred(state->Screen(), std::move(owned));
  // Focus is set after ShowCentred, once the dialog is on the screen.
  edit.SetFocus();
}

void EditQuestion(const TState& state) {
  TVeskDBRecordListBox& questions = *state->Questions;
  // Stops with a message when no row is chosen. Otherwise the chosen row is made current, so the
  // CurrentInt and CurrentText reads below take that row.
  if (!SelectChosenRow(questions)) {
    ShowMessage("Выберите вопрос в списке.");
    return;
  }
  const int id = CurrentInt(questions, "id");
  // Passes std::nullopt for `right`, so the dialog has no check box and the bool given to the save
  // lambda is ignored.
  EditItem(state, "Вопрос № " + std::to_string(id), CurrentText(questions, "qtext"), CurrentInt(questions, "pictures"),
           std::nullopt, [state, id](const std::string& text, bool) {
             if (!RunUserOperation([&] { TTestsStore(state->Db()).SaveQuestionText(id, text); }, TFailureNotice::Save))
               return false;
             DebugLog("tests: question " + std::to_string(id) + " saved");
             // Reopening moves the list cursor, so the row is found again by its id. That id comes
             // from the row, not from a list position.
             if (ReopenList(*state->Questions)) GotoRowWithId(*state->Questions, id);
             return true;
           });
}

void AddQuestion(const TState& state) {
  auto owned = EditorDialog(720, 250, "Новый вопрос", "testItem");
  TVeskWindow& window = *owned;
  TFormRows rows(window, 12, 0);
  rows.AddText("Текст (ответы добавьте после):", 4);
  TRgnEdit& edit = rows.AddEdit("text", "", 0);
  // A second form block, 16 pixels under the text, with a wider 330-pixel label column for the
  // long group caption.
  TFormRows groupRow(window, edit.Bottom() + 16, 330);
  TRgnEdit& group = groupRow.AddEdit("gr_num", "Группа (в вариант идёт один вопрос группы):", 80);
  // Group 0 is the default offered.
  group.SetText("0");
  // Filled by CheckQuestionGroup with the parsed group number and then passed to AddQuestion, the
  // same way `typed` works in EditSettings.
  auto number = std::make_shared<int>(0);
  AcceptWhenChecked(
      window,
      [&edit, &group, number] {
        TFieldProblems problems = CheckItemText("text", edit.Text(), 0);
        // Both checks run, and their problems are shown together.
        for (TFieldProblem& problem : CheckQuestionGroup(group.Text(), *number)) problems.push_back(problem);
        return problems;
      },
      [state, &edit, number] {
        int id = 0;
        const std::string text = StoredItemText(edit.Text());
        if (!RunUserOperation([&] { id = TTestsStore(state->Db()).AddQuestion(state->TestId, text, *number); },
                              TFailureNotice::Save))
          return false;
        DebugLog("tests: question " + std::to_string(id) + " added");
        if (ReopenList(*state->Questions)) GotoRowWithId(*state->Questions, id);
        // The new question has no answers yet. The answers list is pointed at its id explicitly,
        // because the new row was selected in code.
        ReopenWith(*state->Answers, TTestsStore::kQuestionParam, id);
        // Adding a question changes QuestionCount, so the settings and summary are read again, and
        // the tests list is reopened.
        ReadSettings(state);
        if (state->Tests) ReopenList(*state->Tests);
        return true;
      });
  ShowCentred(state->Screen(), std::move(owned));
  edit.SetFocus();
}

void DeleteQuestion(const TState& state) {
  TVeskDBRecordListBox& questions = *state->Questions;
  if (!SelectChosenRow(questions)) {
    ShowMessage("Выберите вопрос в списке.");
    return;
  }
  const int id = CurrentInt(questions, "id");
  // Nothing is written unless the user confirms.
  if (!Confirm("Удалить вопрос № " + std::to_string(id) + " с его ответами?")) return;
  // The server refuses to delete a question used in attempts. That failure is shown in an error
  // box, and the lists stay as they were.
  if (!RunUserOperation([&] { TTestsStore(state->Db()).DeleteQuestion(id); }, TFailureNotice::ErrorBox)) return;
  DebugLog("tests: question " + std::to_string(id) + " deleted");
  ReopenList(questions);
  // After the reopen, the current question is whatever row the list landed on, so the answers are
  // reloaded for that row's id.
  ReopenWith(*state->Answers, TTestsStore::kQuestionParam, CurrentInt(questions, "id"));
  // A delete lowers QuestionCount, so the settings are read again here, as after an add.
  ReadSettings(state);
  if (state->Tests) ReopenList(*state->Tests);
}

// After an answer's key changed: the regrade offered at once when students took the test.
void KeyChanged(const TState& state, int answerId) {
  // Toggles the id in the set. For example, answer 7 flipped once gives {7}; flipped back gives
  // {}, which matches the key the grades were computed with.
  if (!state->KeyChanged.insert(answerId).second) state->KeyChanged.erase(answerId);
  DebugLog("tests: key changed " + CodesList(state->KeyChanged));
  // Asks nothing when every change has been undone, or when Attempts is 0 and so no grade exists
  // to recompute.
  if (state->KeyChanged.empty() || state->Settings.Attempts == 0) return;
  if (Confirm("Ключ изменён (ответы с кодами " + CodesList(state->KeyChanged) +
              "). Студенты уже проходили этот тест.\n\rПересчитать их оценки сейчас?"))
    OfferRegrade(state);
}

void EditAnswer(const TState& state, bool fresh) {
  TVeskDBRecordListBox& answers = *state->Answers;
  // Reads the current question even when adding. A question id of 0 stops both paths.
  const int questionId = CurrentInt(*state->Questions, "id");
  if (questionId == 0) {
    ShowMessage("Выберите вопрос в списке.");
    return;
  }
  if (fresh) {
    // A new answer starts with empty text, no pictures and the box unchecked.
    EditItem(state, "Новый ответ на вопрос № " + std::to_string(questionId), "", 0, false,
             [state, questionId](const std::string& text, bool right) {
               int id = 0;
               if (!RunUserOperation([&] { id = TTestsStore(state->Db()).AddAnswer(questionId, text, right); },
                                     TFailureNotice::Save))
                 return false;
               DebugLog("tests: answer " + std::to_string(id) + " added");
               if (ReopenList(*state->Answers)) GotoRowWithId(*state->Answers, id);
               // The questions list is reopened as well, because its answer counts and
               // right-answer counts change with each answer.
               if (ReopenList(*state->Questions)) GotoRowWithId(*state->Questions, questionId);
               return true;
             });
    return;
  }
  if (!SelectChosenRow(answers)) {
    ShowMessage("Выберите ответ в списке.");
    return;
  }
  const int id = CurrentInt(answers, "id");
  EditItem(state, "Ответ № " + std::to_string(id), CurrentText(answers, "atext"), CurrentInt(answers, "pictures"),
           CurrentInt(answers, "is_true") == 1, [state, id, questionId](const std::string& text, bool right) {
             bool changed = false;
             // SaveAnswer reports whether the right flag actually changed. Only then is the answer
             // noted, so editing the text alone offers no regrade.
             if (!RunUserOperation([&] { changed = TTestsStore(state->Db()).SaveAnswer(id, text, right); },
                                   TFailureNotice::Save))
               return false;
             DebugLog("tests: answer " + std::to_string(id) + " saved");
             if (ReopenList(*state->Answers)) GotoRowWithId(*state->Answers, id);
             if (ReopenList(*state->Questions)) GotoRowWithId(*state->Questions, questionId);
             if (changed) KeyChanged(state, id);
             return true;
           });
}

void DeleteAnswer(const TState& state) {
  TVeskDBRecordListBox& answers = *state->Answers;
  if (!SelectChosenRow(answers)) {
    ShowMessage("Выберите ответ в списке.");
    return;
  }
  const int id = CurrentInt(answers, "id");
  if (!Confirm("Удалить ответ № " + std::to_string(id) + "?")) return;
  if (!RunUserOperation([&] { TTestsStore(state->Db()).DeleteAnswer(id); }, TFailureNotice::ErrorBox)) return;
  DebugLog("tests: answer " + std::to_string(id) + " deleted");
  // Drops the id from the set, so neither the regrade offers nor the OK prompt name an answer that
  // no longer exists.
  state->KeyChanged.erase(id);
  ReopenList(answers);
  // Read before the questions list is reopened, so the reopen can return to the same question.
  const int questionId = CurrentInt(*state->Questions, "id");
  if (ReopenList(*state->Questions)) GotoRowWithId(*state->Questions, questionId);
}

// The largest picture taken from a file: what the server takes in one statement, less room for
// the rest of it, and never more than 16 MB.
constexpr std::uint64_t kPictureCap = 16u << 20;
// Bytes left free in the server's packet for the rest of the statement around the picture.
constexpr long long kStatementRoom = 4096;

// A picture from a file put at the end of the chosen question's or answer's text.
void AddPicture(const TState& state, TTestsStore::TItemKind kind) {
  const bool question = kind == TTestsStore::TItemKind::Question;
  TVeskDBRecordListBox& list = question ? *state->Questions : *state->Answers;
  if (!SelectChosenRow(list)) {
    ShowMessage(question ? "Выберите вопрос в списке." : "Выберите ответ в списке.");
    return;
  }
  const int id = CurrentInt(list, "id");
  const std::optional<std::string> file =
      Dialogs().OpenFile("Рисунок", "Рисунки (PNG, JPEG, BMP, GIF)|*.png;*.jpg;*.jpeg;*.bmp;*.gif");
  if (!file) return;
  // Asks the server for its packet limit, so the cap follows the server's limit.
  const long long packet = ServerPacketLimit(state->Db());
  std::uint64_t cap = kPictureCap;
  // The cap is lowered only when the limit leaves room for the statement. For example, a
  // 4,194,304-byte limit gives a cap of 4,190,208 bytes, which the message below shows as 4092 KB.
  // A limit of 4096 bytes or less keeps the 16 MB cap.
  if (packet > kStatementRoom) cap = std::min<std::uint64_t>(cap, std::uint64_t(packet - kStatementRoom));
  // Reads at most `cap` bytes. A larger file comes back with the TooLarge status, not with
  // truncated bytes.
  TFileBytes read = ReadRegularFile(*file, cap);
  if (read.Status == TReadStatus::TooLarge) {
    ShowMessage("Рисунок не добавлен: файл больше " + std::to_string(cap / 1024) + " КБ.");
    return;
  }
  if (read.Status != TReadStatus::Ok) {
    ShowMessage("Рисунок не добавлен: " + ReadStatusText(read.Status) + ".");
    return;
  }
  // What a student's screen could not show is not stored.
  TBitmap decoded;
  // Decoding is only a check: the bitmap is discarded, and the raw file bytes are stored.
  if (!decoded.LoadFromMemory(read.Bytes.data(), read.Bytes.size())) {
    ShowMessage("Рисунок не добавлен: файл не PNG, JPEG, BMP или GIF, либо повреждён.");
    return;
  }
  // The bytes are moved into the store call, so read.Bytes is not used after this line.
  if (!RunUserOperation([&] { TTestsStore(state->Db()).AddPicture(kind, id, std::move(read.Bytes)); },
                        TFailureNotice::ErrorBox))
    return;
  DebugLog("tests: picture added to " + std::string(question ? "question " : "answer ") + std::to_string(id));
  if (ReopenList(list)) GotoRowWithId(list, id);
}

void RemovePictures(const TState& state, TTestsStore::TItemKind kind) {
  const bool question = kind == TTestsStore::TItemKind::Question;
  TVeskDBRecordListBox& list = question ? *state->Questions : *state->Answers;
  if (!SelectChosenRow(list)) {
    ShowMessage(question ? "Выберите вопрос в списке." : "Выберите ответ в списке.");
    return;
  }
  const int id = CurrentInt(list, "id");
  // The pictures column of the current row decides whether there is anything to remove, before
  // anything is asked.
  if (CurrentInt(list, "pictures") == 0) {
    ShowMessage("Рисунков нет.");
    return;
  }
  if (!Confirm("Убрать все рисунки из текста?")) return;
  if (!RunUserOperation([&] { TTestsStore(state->Db()).RemovePictures(kind, id); }, TFailureNotice::ErrorBox)) return;
  DebugLog("tests: pictures removed from " + std::string(question ? "question " : "answer ") + std::to_string(id));
  if (ReopenList(list)) GotoRowWithId(list, id);
}

// Returns a copy of the action with a name set, for the list actions whose buttons are reached by
// name.
TListAction Named(TListAction action, const std::string& name) {
  action.Name = name;
  return action;
}

// Puts a 150-pixel button with its right edge at `right` on the body's top row. The body takes
// ownership, so a reference is returned for positioning the next button and wiring OnClick.
TRgnButton& AddTopButton(TVeskWindow& window, int right, const std::string& name, const std::string& caption) {
  auto button = std::make_unique<TRgnButton>(150, 26, 4, 4);
  button->Name = name;
  button->SetPos(right - 150, 4);
  button->SetFontSize(10);
  button->SetCaption(caption);
  TRgnButton& added = *button;
  window.Body->AddObject(std::move(button));
  return added;
}

}  // namespace

void EditTest(const TStaffContextPtr& context, int testId, TVeskDBRecordListBox* tests) {
  // From here on, every callback holds this shared_ptr. The state is freed only when the window
  // and all its actions drop their copies.
  auto state = std::make_shared<TEditorState>();
  state->Context = context;
  state->TestId = testId;
  state->Tests = tests;
  std::optional<TTestSettings> settings;
  // The settings are read before any window is built, so a failed query or a deleted test opens
  // nothing.
  if (!RunUserOperation([&] { settings = TTestsStore(*context->Db).Settings(testId); }, TFailureNotice::Load)) return;
  if (!settings) {
    ShowMessage("Тест не найден: его удалили. Обновите список.");
    return;
  }
  state->Settings = *settings;

  auto owned = std::make_unique<TVeskWindow>(900, 660, 10, 10);
  TVeskWindow& window = *owned;
  window.Name = "testEditor";
  window.SetCaption("Правка теста");
  // OK is the only button left on the editor. Its OnOK handler runs the last regrade check.
  window.CancelButton->SetVisible(false);
  TRgnScrollBox& body = *window.Body;
  const int width = body.Width();

  TRgnButton& regrade = AddTopButton(window, width - 8, "regrade", "Пересчитать оценки");
  // Placed 8 pixels left of the regrade button. The summary then takes all the width from the left
  // edge to 16 pixels short of this button.
  TRgnButton& settingsButton = AddTopButton(window, regrade.Left() - 8, "settings", "Настройки...");
  auto summary = std::make_unique<TRgnLabel>(settingsButton.Left() - 16, 26);
  summary->Name = "summary";
  summary->SetPos(8, 4);
  summary->SetFontSize(10);
  summary->SetLineAlignment(saCenter);
  state->Summary = summary.get();
  body.AddObject(std::move(summary));
  ShowSummary(state);
  settingsButton.OnClick = [state](TRgnObject*) { EditSettings(state); };
  regrade.OnClick = [state](TRgnObject*) { OfferRegrade(state); };

  // Both lists start 36 pixels down, below the summary and buttons, and share the rest of the body
  // with 8 pixels to spare.
  const int listsTop = 36, listsHeight = body.Height() - listsTop - 8;
  auto questionRows = TTestsStore(*context->Db).QuestionRows();
  // The questions query is bound to this test once. The answers query is rebound each time the
  // current question changes.
  questionRows->Sql().SetIntegerParam(TTestsStore::kTestParam, testId);
  TVeskDBRecordListBox& questions = AddListPanel(
      body, {.Name = "questions",
             .Rows = std::move(questionRows),
             .Top = listsTop,
             .Width = width - 8,
             .Height = listsHeight * 11 / 20,
             .Columns = {{"id", "Код", 70},
                         {"shown", "Вопрос", 530},
                         {"answers", "Ответов", 80},
                         {"right", "Верных", 70},
                         {"used", "В попытках", 100}},
             .Actions = {Named(AddAction("Новый вопрос", [state](auto&) { AddQuestion(state); }), "add"),
                         Named(EditAction("Изменить текст вопроса", [state](auto&) { EditQuestion(state); }), "edit"),
                         Named(DeleteAction("Удалить вопрос, который не попадал в попытки",
                                            [state](auto&) { DeleteQuestion(state); }),
                               "delete"),
                         RefreshAction("refresh"),
                         OwnAction("picture", "Btn/open_file.png", "Добавить рисунок из файла в конец текста",
                                   [state](auto&) { AddPicture(state, TTestsStore::TItemKind::Question); }),
                         OwnAction("no-pictures", "Btn/clear.png", "Убрать рисунки вопроса",
                                   [state](auto&) { RemovePictures(state, TTestsStore::TItemKind::Question); })},
             .OnOpenRecord = [state](auto&) { EditQuestion(state); }});
  state->Questions = &questions;
  auto answerRows = TTestsStore(*context->Db).AnswerRows();
  // Starts bound to question 0, so the answers list is empty until a question is selected below or
  // by Follow.
  answerRows->Sql().SetIntegerParam(TTestsStore::kQuestionParam, 0);
  state->Answers = &AddListPanel(
      body, {.Name = "answers",
             .Rows = std::move(answerRows),
             .Top = questions.Bottom() + 6,
             .Width = width - 8,
             .Height = body.Height() - questions.Bottom() - 14,
             .Columns = {{"id", "Код", 70}, {"shown", "Ответ", 600}, {"is_true", "Верный", 80}, {"used", "В попытках", 100}},
             .Actions = {Named(AddAction("Новый ответ (вопрос не попадал в попытки)",
                                         [state](auto&) { EditAnswer(state, true); }),
                               "add"),
                         Named(EditAction("Изменить ответ: текст и верный ли он",
                                          [state](auto&) { EditAnswer(state, false); }),
                               "edit"),
                         Named(DeleteAction("Удалить ответ, который не был в попытках",
                                            [state](auto&) { DeleteAnswer(state); }),
                               "delete"),
                         RefreshAction("refresh"),
                         OwnAction("picture", "Btn/open_file.png", "Добавить рисунок из файла в конец текста",
                                   [state](auto&) { AddPicture(state, TTestsStore::TItemKind::Answer); }),
                         OwnAction("no-pictures", "Btn/clear.png", "Убрать рисунки ответа",
                                   [state](auto&) { RemovePictures(state, TTestsStore::TItemKind::Answer); })},
             .Master = &questions,
             .Follow = ReopenWithMasterField(questions, TTestsStore::kQuestionParam, "id"),
             .OnOpenRecord = [state](auto&) { EditAnswer(state, false); }});
  // Closing with keys changed and not regraded asks once more.
  window.OnOK = [state](TRgnObject*) {
    // Same condition as in KeyChanged: there is nothing to ask without noted keys or without
    // attempts.
    if (state->KeyChanged.empty() || state->Settings.Attempts == 0) return;
    if (Confirm("Ключи ответов с кодами " + CodesList(state->KeyChanged) +
                " изменены, оценки не пересчитаны.\n\rПересчитать их сейчас?"))
      OfferRegrade(state);
  };
  DebugLog("tests: editor " + std::to_string(testId) + " questions " + std::to_string(state->Settings.QuestionCount));
  // The window is shown first. Only then is the first question selected and its answers loaded.
  ShowCentred(*context->Screen, std::move(owned));
  // Runs only when the questions query exists and returned rows. With no questions, the answers
  // stay bound to 0 and empty.
  if (questions.OwnQuery && questions.OwnQuery->RecordCount() > 0) {
    questions.RecordList->GotoRecord(1);
    ReopenWith(*state->Answers, TTestsStore::kQuestionParam, CurrentInt(questions, "id"));
  }
}
