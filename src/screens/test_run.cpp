/*
 * Runs one student's attempt at a test: StartTest checks the attempt rules, builds the question
 * set and opens a modal test view whose OK button and time-out both lead to FinishTest. FinishTest
 * scores the attempt, saves a passing mark and the marked answers, and writes a result file when
 * either save fails. TestWindow, windowLife_ and finished_ are the shared state: Running() is true
 * only while the window is still listed and alive and the attempt has not ended, and every entry
 * point checks it first. DisToId and TestToId are set by StartTest and read by FinishTest.
 */
#include "screens/test_run.h"

#include <exception>

#include "platform/db/command.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "rgn/core/screen.h"
#include "screens/info_window.h"
#include "screens/result_file.h"
#include "testing/question_set.h"
#include "testing/test_windows.h"

namespace {

void Warning(const std::string& text) {
  Dialogs().Message(TDialogKind::Warning, "Предупреждение", text, OkButtons());
}

void Error(const std::string& text) {
  Dialogs().Message(TDialogKind::Error, "Ошибка", text, OkButtons());
}

bool Confirmed(const std::string& text) {
  return Dialogs().Message(TDialogKind::Question, "Подтверждение", text, OkCancelButtons()) == mrOk;
}

}  // namespace

// Builds one multi-row INSERT with a numbered answer parameter per row; for three answers the
// VALUES list is "(:id_answer0, ...),(:id_answer1, ...),(:id_answer2, ...)", and the other three
// parameters are shared by all rows.
void SaveAnswers(Connection& connection, const std::vector<int>& answerIds, int tryNum,
                 int accountId, int testToId) {
  // No answers marked: nothing is sent, and the caller still counts this as saved.
  if (answerIds.empty()) return;
  std::string sql = "INSERT INTO ravn.test_answers_from(id_answer, try_num, id_account, id_test_to) VALUES";
  for (std::size_t i = 0; i < answerIds.size(); ++i)
    sql += std::string(i ? "," : "") + "(:id_answer" + std::to_string(i) + ", :try_num, :id_account, :id_test_to)";
  // One statement: run again whole when the server refuses it under load.
  RunTransaction(connection, [&] {
    Command insert(connection);
    insert.SetSQL(sql);
    for (std::size_t i = 0; i < answerIds.size(); ++i)
      insert.SetIntegerParam("id_answer" + std::to_string(i), answerIds[i]);
    insert.SetIntegerParam("try_num", tryNum);
    insert.SetIntegerParam("id_account", accountId);
    insert.SetIntegerParam("id_test_to", testToId);
    insert.Execute();
  });
}

void SaveMark(Connection& connection, int mark, int accountId, int disciplineToId) {
  RunTransaction(connection, [&] {
    Command insert(connection);
    insert.SetSQL("INSERT INTO ravn.marks(mark, id_account, id_discipline_to) VALUES(:mark, :id_account, :id_discipline_to)");
    insert.SetIntegerParam("mark", mark);
    insert.SetIntegerParam("id_account", accountId);
    insert.SetIntegerParam("id_discipline_to", disciplineToId);
    insert.Execute();
  });
}

// The "\r" pieces break the dialog text into lines; PluralForm picks one of the three ";
// "-separated forms of the word for `score`.
std::string FinalMessage(int score, int mark) {
  return "Тестирование завершено.\rВам удалось набрать " + std::to_string(score) +
         PluralForm(score, " балл; балла; баллов") + " из 100 возможных" +
         ", что эквивалентно оценке \"" + std::to_string(mark) + "\".\r" +
         "Можете посмотреть результаты тестирования.\rПо окончании просмотра просто закройте окно с тестом.";
}

TTestRun::TTestRun(TSession& session, TRgnScreen& screen, std::string programDir)
    : Session(session), Screen(screen), ProgramDir(std::move(programDir)) {}

TTestRun::~TTestRun() {
  // The window belongs to the screen; it must not call back into a run that is gone.
  if (TestWindow && !windowLife_.expired()) {
    TestWindow->Test->OnTimeOut = nullptr;
    TestWindow->OKButton->OnClick = nullptr;
    TestWindow->OnClose = nullptr;
  }
}

// finished_ keeps a finished attempt from being finished twice, while its window stays open for
// the student to look at the results.
bool TTestRun::Running() const { return TestWindow && !windowLife_.expired() && !finished_; }

void TTestRun::StartTest(const TTestRow& row, bool checkMark) {
  // One attempt at a time: the window is modal, but a scripted or late double click may come.
  if (Running()) return;
  // Stored before any check, so a start that is refused still leaves them pointing at this row.
  DisToId = row.DisToId;
  TestToId = row.Id;
  try {
    if (!Session.CheckConnection()) return;
    if (checkMark && CurrentDisciplineHasMark && CurrentDisciplineHasMark()) {
      Warning("У Вас уже есть оценка по данному предмету.\rДля пересдачи обратитесь в ВЕСК.");
      return;
    }
    // The number of the attempt about to start; one above kMaxTries means every allowed attempt
    // has been used.
    const int tryNum = NextTryNumber(Session.MainConnection, row.TestId, Session.AccountId);
    if (tryNum > kMaxTries) {
      Error("Вы использовали все попытки. Обратитесь в ВЕСК.");
      return;
    }
    if (!Confirmed("Начать тестирование?\nПопытка №" + std::to_string(tryNum) +
                   " из 3.\nПотребуется некоторое время для загрузки теста..."))
      return;

    auto window = std::make_unique<TVeskTestViewWnd>(860, 600, 10, 10);
    window->TryNum = tryNum;
    // Centred: on a 1280 x 1024 screen the 860 x 600 window gets left (1280 - 860) / 2 = 210 and
    // top 212.
    window->Left = (Screen.Width() - window->Width()) / 2;
    window->Top = (Screen.Height() - window->Height()) / 2;
    window->SetCaption("Выполнение теста");
    window->Test->SetTestingMode(true);
    window->CancelButton->SetVisible(false);
    window->OKButton->SetCaption("Завершить тест");
    // Cancel is hidden, so OK is widened to end where Cancel ends and takes both places.
    window->OKButton->SetWidth(window->CancelButton->Right() - window->OKButton->Left);
    window->SetStyle(TRgnWindow::StyleModal);
    // Closing the window would lose the attempt's answers: it closes only after the end.
    if (window->CloseButton) window->CloseButton->SetVisible(false);

    TInfoWindow loading(Screen, 240, 80, "Загрузка теста...", true);
    int built = -1;
    try {
      // Any negative result, or an exception (which leaves built at -1), counts as a failed set.
      built = BuildQuestionSet(Session.MainConnection, row.TestId, Session.AccountId);
    } catch (const std::exception& error) {
      DebugLog(std::string("test: question set failed: ") + error.what());
    }
    if (built < 0) {
      // Lets the session look at the link after the failure before the message is shown.
      Session.CheckConnection();
      loading.Close();
      Error("Возникла ошибка при формировании набора вопросов.\n\rПопробуйте загрузить тест ещё раз.");
      return;
    }
    if (!window->Test->LoadTest(Session.MainConnection, row.TestId, tryNum, Session.AccountId)) {
      Session.CheckConnection();
      loading.Close();
      Error("Возникла ошибка при загрузке вопросов.\n\rПопробуйте загрузить тест ещё раз.");
      return;
    }
    // Bound only once the questions have loaded, so a failed load leaves no handler calling back
    // into this run.
    window->Test->OnTimeOut = [this](TRgnObject*) { FinishTest(); };
    window->OKButton->OnClick = [this](TRgnObject*) { FinishTest(); };
    // Dropping the pointer when the window closes makes Running() false, so late calls of
    // FinishTest or LogAnswerPlaces do nothing.
    window->OnClose = [this](TRgnObject*) { TestWindow = nullptr; };
    loading.Close();
    // Taken before the move below, which hands the window over to the screen.
    TestWindow = window.get();
    windowLife_ = TestWindow->Life();
    finished_ = false;
    Screen.AddWindow(std::move(window));
    Screen.RefreshObject(TestWindow);
    DebugLog("test: started " + std::to_string(TestToId) + " attempt " + std::to_string(tryNum));
    LogAnswerPlaces();
    Dialogs().Message(TDialogKind::Information, "Информация",
                      "Тест загружен.\rНажмите \"ОК\" для начала тестирования.", OkButtons());
    // The timer starts only after the student dismisses the message, and only if the window was
    // not closed meanwhile.
    if (Running()) TestWindow->Test->SetTimerActive(true);
  } catch (const std::exception& error) {
    // A query of the attempt rules failed outside the connection check.
    Error(error.what());
  }
  Screen.Update();
}

void TTestRun::FinishTest() {
  if (!Running()) return;
  TVeskTest& test = *TestWindow->Test;
  // Finish forgets the time-out and stops the timer first, so a second call does nothing.
  const std::optional<int> scored = test.Finish();
  finished_ = true;
  // Finish gave no score: the attempt still counts as ended, but nothing is saved or shown.
  if (!scored) return;
  const int score = *scored;
  const int mark = MarkFromScore(score);
  const int tryNum = TestWindow->TryNum;
  DebugLog("test: finished score " + std::to_string(score) + " mark " + std::to_string(mark));

  // A passing mark that does not reach the database goes to the result file with the answers,
  // so the centre can still enter it.
  bool markLost = false;
  // Only a mark of 3 or more is stored; a lower one is just reported.
  if (mark >= 3) {
    TInfoWindow saving(Screen, 240, 80, "Сохранение результата...");
    // Counted as lost until the insert succeeds, so a missing connection also sends the mark to
    // the result file.
    markLost = true;
    if (Session.CheckConnection()) {
      try {
        SaveMark(Session.MainConnection, mark, Session.AccountId, DisToId);
        markLost = false;
      } catch (const std::exception& error) {
        DebugLog(std::string("test: mark not saved: ") + error.what());
        ShowMessage("Ошибка при сохранении оценки!");
      }
    }
  } else {
    ShowMessage("У Вас отрицательная оценка. Воспользуйтесь оставшимися попытками.");
  }

  {
    TInfoWindow saving(Screen, 240, 80, "Сохранение ответов...");
    std::vector<int> answerIds;
    for (const TVeskAnswer* answer : test.MarkedAnswers()) answerIds.push_back(answer->Id);
    bool answersSaved = false;
    if (Session.CheckConnection()) {
      try {
        // Failures here are swallowed so that the answers below are still saved.
        if (ReopenLists) ReopenLists();
      } catch (const std::exception&) {
        // The lists show their own notice; the answers matter here.
      }
      try {
        SaveAnswers(Session.MainConnection, answerIds, tryNum, Session.AccountId, TestToId);
        answersSaved = true;
      } catch (const std::exception& error) {
        DebugLog(std::string("test: answers not saved: ") + error.what());
      }
    }
    // The file is written whenever the answers did not reach the database or a passing mark did
    // not, so both cases end up with the same file.
    if (!answersSaved || markLost) {
      try {
        const std::string path =
            WriteResultFile(ResultFileFolders(ProgramDir), Session.AccountId, TestToId, tryNum,
                            ResultFileText(Session.AccountId, TestToId, tryNum, answerIds));
        DebugLog("test: result file " + Utf8ToCp1251(path));
        ShowMessage("Нет связи с БД. Ответы сохранены в файл " + Utf8ToCp1251(path) +
                    "\rОтправьте его, пожалуйста, по электронной почте в ВЕСК.");
      } catch (const std::exception& error) {
        DebugLog(std::string("test: result file failed: ") + error.what());
        ShowMessage("Ошибка при сохранении результата в файл.");
      }
    }
  }

  ShowMessage(FinalMessage(score, mark));
  if (RefreshLists) RefreshLists();
  // The window may have been closed while the messages were up; only a live one is changed. Hiding
  // OK and showing the close button leaves closing as the student's only action.
  if (TestWindow && !windowLife_.expired()) {
    TestWindow->OKButton->SetVisible(false);
    TestWindow->OKButton->SetFocus();
    if (TestWindow->CloseButton) TestWindow->CloseButton->SetVisible(true);
  }
  Screen.Update();
}

// For the end-to-end tests: where each answer's check box of the attempt is on the screen, for
// those in view. "test: answer <question> <answer id> <x> <y>", 1-based question.
void TTestRun::LogAnswerPlaces() const {
  // Stops once the window is closed; an attempt that has finished is skipped as well.
  if (!Running()) return;
  const TVeskTest& test = *TestWindow->Test;
  const TRgnObject& view = *test.QuestionArea->Viewport;
  const int viewTop = view.AbsTop(), viewBottom = viewTop + view.Height();
  for (int q = 0; q < test.QuestionCount(); ++q) {
    const TVeskQuestion& question = test.Questions(q);
    for (int a = 0; a < question.AnswerCount(); ++a) {
      const TRgnCheckBox& box = *question.Answers(a).CheckBox;
      // Only boxes that lie wholly inside the viewport are logged.
      if (box.AbsTop() < viewTop || box.AbsTop() + box.Height() > viewBottom) continue;
      // The logged point is the box centre: a box at left 40, top 100, 16 x 20 gives x 48, y 110.
      DebugLog("test: answer " + std::to_string(q + 1) + " " + std::to_string(question.Answers(a).Id) +
               " " + std::to_string(box.AbsLeft() + box.Width() / 2) + " " +
               std::to_string(box.AbsTop() + box.Height() / 2));
    }
  }
}
