#include "screens/attempt_run.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <map>

#include "data/attempts_store.h"
#include "data/marks_store.h"
#include "platform/dialogs/dialogs.h"
#include "platform/host/timer.h"
#include "platform/text/debug_log.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/busy_scope.h"
#include "screens/result_file.h"
#include "testing/scoring.h"
#include "testing/question_set.h"
#include "screens/test_windows.h"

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

std::string FinalMessage(int score, int mark) {
  // The score comes first and then what it means: a failing mark's advice follows the mark.
  const std::string failing = mark < 3 ? "У Вас отрицательная оценка. Воспользуйтесь оставшимися попытками.\r" : "";
  return "Тестирование завершено.\rВам удалось набрать " + std::to_string(score) +
         PluralForm(score, " балл; балла; баллов") + " из 100 возможных" +
         ", что эквивалентно оценке \"" + std::to_string(mark) + "\".\r" + failing +
         "Можете посмотреть результаты тестирования.\rПо окончании просмотра просто закройте окно с тестом.";
}

std::string FinishQuestion(const std::vector<int>& unanswered, int total) {
  const int count = int(unanswered.size());
  std::string text = "Завершить тест?\rБез ответа: " + std::to_string(count) +
                     PluralForm(count, " вопрос; вопроса; вопросов") + " из " + std::to_string(total);
  for (std::size_t i = 0; i < unanswered.size(); ++i)
    text += (i == 0 ? " (№" : ", №") + std::to_string(unanswered[i]);
  return text + (unanswered.empty() ? "." : ").");
}

std::string StartQuestion(int tryNum, int minutes, int questions) {
  return "Начать тестирование?\nПопытка №" + std::to_string(tryNum) + " из 3.\nВремя: " + std::to_string(minutes) +
         PluralForm(minutes, " минута; минуты; минут") + ", вопросов: " + std::to_string(questions) +
         ".\nПотребуется некоторое время для загрузки теста...";
}

TAttemptRun::TAttemptRun(TSession& session, TRgnScreen& screen, std::string programDir)
    : session_(session), screen_(screen), programDir_(std::move(programDir)) {}

TAttemptRun::~TAttemptRun() {
  // The window belongs to the screen; it must not call back into a run that is gone.
  if (TestWindow && !windowLife_.expired()) {
    TestWindow->Test->OnTimeOut = nullptr;
    TestWindow->OKButton->OnClick = nullptr;
    TestWindow->OnClose = nullptr;
  }
}

std::unique_ptr<TVeskTestViewWnd> TAttemptRun::NewTestWindow(int tryNum) const {
  auto window = std::make_unique<TVeskTestViewWnd>(860, 600, 10, 10);
  window->TryNum = tryNum;
  window->SetPos((screen_.Width() - window->Width()) / 2, (screen_.Height() - window->Height()) / 2);
  window->SetCaption("Выполнение теста");
  window->Test->SetTestingMode(true);
  window->CancelButton->SetVisible(false);
  window->OKButton->SetCaption("Завершить тест");
  window->OKButton->SetWidth(window->CancelButton->Right() - window->OKButton->Left());
  window->SetStyle(TRgnWindow::StyleModal);
  // Closing the window would lose the attempt's answers: it closes only after the end.
  if (window->CloseButton()) window->CloseButton()->SetVisible(false);
  return window;
}

bool TAttemptRun::Running() const { return TestWindow && !windowLife_.expired() && !finished_; }

void TAttemptRun::StartTest(const TTestRow& row, bool checkMark) {
  // One attempt at a time: the window is modal, but a scripted or late double click may come.
  if (Running()) return;
  DisToId = row.DisToId;
  TestToId = row.Id;
  bool journalOpened = false;
  try {
    if (!session_.CheckConnection()) return;
    if (checkMark && CurrentDisciplineHasMark && CurrentDisciplineHasMark()) {
      Warning("У Вас уже есть оценка по данному предмету.\rДля пересдачи обратитесь в ВЕСК.");
      return;
    }
    const int tryNum = NextTryNumber(session_.MainConnection, row.TestId, session_.AccountId);
    if (tryNum > kMaxTries) {
      Error("Вы использовали все попытки. Обратитесь в ВЕСК.");
      return;
    }
    if (!Confirmed(StartQuestion(tryNum, row.Minutes, row.Questions))) return;
    // The journal comes first: a student who will not go on without it has not used the attempt.
    if (!OpenJournal({session_.AccountId, TestToId, tryNum})) return;
    journalOpened = true;

    auto window = NewTestWindow(tryNum);

    TBusyScope loading(&screen_, "Загрузка теста...", 240, 80, true);
    int built = -1;
    try {
      built = BuildQuestionSet(session_.MainConnection, row.TestId, session_.AccountId);
    } catch (const std::exception& error) {
      DebugLog(std::string("test: question set failed: ") + error.what());
    }
    if (built < 0) {
      DropJournal();
      session_.CheckConnection();
      loading.Close();
      Error("Возникла ошибка при формировании набора вопросов.\n\rПопробуйте загрузить тест ещё раз.");
      return;
    }
    if (!window->Test->LoadTest(session_.MainConnection, row.TestId, tryNum, session_.AccountId)) {
      DropJournal();
      session_.CheckConnection();
      loading.Close();
      Error("Возникла ошибка при загрузке вопросов.\n\rПопробуйте загрузить тест ещё раз.");
      return;
    }
    window->Test->OnTimeOut = [this](TRgnObject*) { FinishTest(); };
    window->OKButton->OnClick = [this](TRgnObject*) { AskToFinish(); };
    window->OnClose = [this](TRgnObject*) { TestWindow = nullptr; };
    loading.Close();
    // The time starts when the student presses OK, so the questions come in sight only then.
    DebugLog("test: loaded " + std::to_string(TestToId) + " attempt " + std::to_string(tryNum));
    Dialogs().Message(TDialogKind::Information, "Информация",
                      "Тест загружен.\rНажмите \"ОК\" для начала тестирования.", OkButtons());
    const long long secondsLeft = StartClock(row.TestId, tryNum, window->Test->TestTime);
    window->Test->Timer->SetRemaining(secondsLeft);
    TestWindow = window.get();
    windowLife_ = TestWindow->Life();
    finished_ = false;
    WatchAnswers();
    screen_.AddWindow(std::move(window));
    DebugLog("test: started " + std::to_string(TestToId) + " attempt " + std::to_string(tryNum) +
             " seconds left " + std::to_string(secondsLeft));
    TestWindow->Test->SetTimerActive(true);
  } catch (const std::exception& error) {
    // A query of the attempt rules failed outside the connection check.
    if (journalOpened && !Running()) DropJournal();
    Error(error.what());
  }
  screen_.Update();
}

void TAttemptRun::FinishTest() {
  if (!Running()) return;
  TVeskTest& test = *TestWindow->Test;
  // Finish forgets the time-out and stops the timer first, so a second call does nothing.
  const std::optional<TAttemptScore> scored = test.Finish();
  finished_ = true;
  if (!scored) return;
  const int score = scored->Score;
  const int mark = scored->Mark;
  const int tryNum = TestWindow->TryNum;
  DebugLog("test: finished score " + std::to_string(score) + " mark " + std::to_string(mark));

  // A passing mark that does not reach the database goes to the result file with the answers,
  // so the centre can still enter it.
  bool markLost = false;
  if (mark >= 3) {
    TBusyScope saving(&screen_, "Сохранение результата...");
    markLost = true;
    if (session_.CheckConnection()) {
      try {
        TMarksStore(session_.MainConnection).SetMark(session_.AccountId, DisToId, mark, TMarkWrite::FillEmpty);
        markLost = false;
      } catch (const std::exception& error) {
        DebugLog(std::string("test: mark not saved: ") + error.what());
        ShowMessage("Ошибка при сохранении оценки!");
      }
    }
  }

  {
    TBusyScope saving(&screen_, "Сохранение ответов...");
    std::vector<int> answerIds;
    for (const TVeskAnswer* answer : test.MarkedAnswers()) answerIds.push_back(answer->Id);
    bool answersSaved = false;
    if (session_.CheckConnection()) {
      try {
        if (ReopenLists) ReopenLists();
      } catch (const std::exception&) {
        // The lists show their own notice; the answers matter here.
      }
      try {
        TAttemptsStore(session_.MainConnection).SaveAnswers(answerIds, tryNum, session_.AccountId, TestToId);
        answersSaved = true;
      } catch (const std::exception& error) {
        DebugLog(std::string("test: answers not saved: ") + error.what());
      }
    }
    bool stored = answersSaved && !markLost;
    if (!answersSaved || markLost) {
      try {
        const std::string path =
            WriteResultFile(ResultFileFolders(programDir_), session_.AccountId, TestToId, tryNum,
                            ResultFileText(session_.AccountId, TestToId, tryNum, answerIds));
        stored = true;
        DebugLog("test: result file " + path);
        ShowMessage("Нет связи с БД. Ответы сохранены в файл " + path +
                    "\rОтправьте его, пожалуйста, по электронной почте в ВЕСК.");
      } catch (const std::exception& error) {
        DebugLog(std::string("test: result file failed: ") + error.what());
        ShowMessage("Ошибка при сохранении результата в файл.");
      }
    }
    // The result is kept elsewhere now; a journal kept after a failure lets the next login
    // finish the attempt again.
    if (stored && journal_) {
      journal_->Remove();
      journal_.reset();
    }
  }

  ShowMessage(FinalMessage(score, mark));
  if (RefreshLists) RefreshLists();
  if (TestWindow && !windowLife_.expired()) {
    TestWindow->OKButton->SetVisible(false);
    TestWindow->OKButton->SetFocus();
    if (TestWindow->CloseButton()) TestWindow->CloseButton()->SetVisible(true);
  }
  screen_.Update();
}

void TAttemptRun::AskToFinish() {
  if (!Running()) return;
  const TVeskTest& test = *TestWindow->Test;
  std::vector<int> unanswered;
  for (int q = 0; q < test.QuestionCount(); ++q)
    if (test.Questions(q).CheckedAnswers().empty()) unanswered.push_back(q + 1);
  const TDialogButtons buttons{{"Завершить", mrOk}, {"Вернуться к тесту", mrCancel}};
  if (Dialogs().Message(TDialogKind::Question, "Завершение теста",
                        FinishQuestion(unanswered, test.QuestionCount()), buttons) != mrOk)
    return;
  // The time may have run out while the question was open: FinishTest then does nothing.
  FinishTest();
}

bool TAttemptRun::ConfirmLeave() {
  if (!Running()) return true;
  const std::string kept = journal_ ? "Ответы сохранены; тест можно продолжить при следующем входе."
                                    : "Ответы не сохранены и будут потеряны.";
  const TDialogButtons buttons{{"Вернуться к тесту", mrNo}, {"Выйти", mrYes}};
  return Dialogs().Message(TDialogKind::Question, "Выход", "Тест не завершён. " + kept + " Выйти?", buttons) ==
         mrYes;
}

bool TAttemptRun::OpenJournal(const TAttemptKeys& keys) {
  journal_.reset();
  try {
    journal_ = TAttemptJournal::Create(JournalFolder, keys);
    return true;
  } catch (const std::system_error& error) {
    DebugLog(std::string("test: no journal: ") + error.what());
    const TDialogButtons buttons{{"Начать тест", mrOk}, {"Отказаться", mrCancel}};
    return Dialogs().Message(TDialogKind::Warning, "Предупреждение",
                             "Тест можно начать, но ответы не будут сохранены при сбое: " +
                                 JournalFailureReason(error, JournalFolder) + ".\rНачать тестирование?",
                             buttons) == mrOk;
  }
}

void TAttemptRun::DropJournal() {
  if (journal_) journal_->Remove();
  journal_.reset();
}

long long TAttemptRun::StartClock(int testId, int tryNum, int minutes) {
  try {
    const TServerDeadline deadline =
        TAttemptsStore(session_.MainConnection).StartClock(testId, session_.AccountId, tryNum, minutes);
    SetServerClock(deadline.Now);
    return deadline.SecondsLeft();
  } catch (const std::exception& error) {
    // The server was there a moment ago; without it now the test's own time counts from here.
    DebugLog(std::string("test: the server did not start the clock: ") + error.what());
    SetServerClock(std::time(nullptr));
    return 60LL * minutes;
  }
}

void TAttemptRun::SetServerClock(long long serverNow) {
  serverClock_ = serverNow;
  bootClockMs_ = TTimer::NowMs();
}

long long TAttemptRun::ServerNow() const { return serverClock_ + (TTimer::NowMs() - bootClockMs_) / 1000; }

void TAttemptRun::WatchAnswers() {
  TVeskTest& test = *TestWindow->Test;
  for (int q = 0; q < test.QuestionCount(); ++q) {
    TVeskQuestion& question = test.Questions(q);
    for (int a = 0; a < question.AnswerCount(); ++a) {
      TVeskAnswer& answer = question.Answers(a);
      answer.OnChange = [this, inner = std::move(answer.OnChange)](TRgnObject* sender) {
        const auto& changed = *static_cast<TVeskAnswer*>(sender);
        // The end-to-end tests read the ticks from here, the review's included.
        DebugLog("test: answer " + std::to_string(changed.Id) + (changed.Checked() ? " ticked" : " unticked"));
        JournalChange(changed);
        if (inner) inner(sender);
      };
    }
  }
}

void TAttemptRun::JournalChange(const TVeskAnswer& answer) {
  if (!journal_ || !Running()) return;  // after the end the answers are only for review
  try {
    journal_->Append(answer.Id, answer.Checked(), ServerNow());
  } catch (const std::exception& error) {
    // A full or failing disk must not stop the test; the answer still counts on screen.
    DebugLog(std::string("test: journal write failed: ") + error.what());
  }
}

void TAttemptRun::ResumeAttempts() {
  if (Running()) return;
  for (const std::string& path : ListAttemptJournals(JournalFolder)) {
    const std::optional<TAttemptRecord> record = ReadAttemptJournal(path);
    if (!record || record->Keys.AccountId != session_.AccountId) continue;
    const TAttemptKeys& keys = record->Keys;
    std::optional<TLoggedAttempt> attempt;
    try {
      if (!session_.CheckConnection()) return;
      attempt = TAttemptsStore(session_.MainConnection).LoggedAttempt(keys.AccountId, keys.TestToId, keys.TryNum);
    } catch (const std::exception& error) {
      DebugLog(std::string("test: resume check failed: ") + error.what());
      return;
    }
    // The journal only says which answers were checked: an attempt the database does not know
    // as begun, or whose result it holds, has nothing left to continue.
    if (!attempt || attempt->Stored) {
      DebugLog(std::string("test: journal of ") + (attempt ? "a stored" : "no logged") + " attempt removed " + path);
      std::remove(path.c_str());
      continue;
    }
    Resume(path, *record, *attempt);
    return;  // one attempt at a time: the others are offered at the next login
  }
}

void TAttemptRun::Resume(const std::string& path, const TAttemptRecord& record, const TLoggedAttempt& attempt) {
  const TAttemptKeys& keys = record.Keys;
  DisToId = attempt.DisToId;
  TestToId = keys.TestToId;
  try {
    auto window = NewTestWindow(keys.TryNum);
    if (!window->Test->LoadTest(session_.MainConnection, attempt.TestId, keys.TryNum, keys.AccountId, false) ||
        window->Test->QuestionCount() == 0) {
      session_.CheckConnection();
      Error("Возникла ошибка при загрузке вопросов.\n\rПопробуйте загрузить тест ещё раз.");
      return;
    }
    const std::string name = window->Test->TitleLabel->Text();
    const TServerDeadline& deadline = attempt.Deadline;
    SetServerClock(deadline.Now);
    const long long secondsLeft = deadline.SecondsLeft();
    DebugLog("test: unfinished " + std::to_string(keys.TestToId) + " attempt " +
             std::to_string(keys.TryNum) + " seconds left " + std::to_string(secondsLeft));

    const std::string attemptText = "Тест \"" + name + "\", попытка №" + std::to_string(keys.TryNum) +
                                    " из 3, не был завершён: программа закрылась во время теста.";
    bool carryOn = false;
    if (secondsLeft > 0) {
      const TDialogButtons buttons{{"Продолжить", mrYes}, {"Завершить сейчас", mrNo}};
      const TModalResult choice = Dialogs().Message(TDialogKind::Question, "Незавершённый тест",
                                           attemptText + "\rОтветы сохранены. Продолжить тест или завершить его сейчас?",
                                           buttons);
      // A prompt closed without a choice decides nothing: the attempt waits for the next login.
      if (choice != mrYes && choice != mrNo) return;
      carryOn = choice == mrYes;
    } else {
      Dialogs().Message(TDialogKind::Information, "Незавершённый тест",
                        attemptText + "\rВремя теста истекло: тест будет завершён с сохранёнными ответами.",
                        OkButtons());
    }

    // The journaled answers that count, checked before the journal watches again; the new
    // journal holds them, and no change dated after the deadline.
    const std::vector<TAnswerChange> counted = record.CountedChanges(deadline.Deadline, deadline.Now);
    const std::map<int, bool> states = FinalStates(counted);
    TVeskTest& test = *window->Test;
    for (int q = 0; q < test.QuestionCount(); ++q)
      for (int a = 0; a < test.Questions(q).AnswerCount(); ++a) {
        TVeskAnswer& answer = test.Questions(q).Answers(a);
        if (const auto it = states.find(answer.Id); it != states.end() && it->second != answer.Checked())
          answer.SetChecked(it->second);
      }
    journal_.reset();
    try {
      journal_ = TAttemptJournal::Create(JournalFolder, keys, counted);
      if (journal_->Path() != path) std::remove(path.c_str());
    } catch (const std::exception& error) {
      DebugLog(std::string("test: journal not renewed: ") + error.what());
    }
    if (carryOn) test.Timer->SetRemaining(secondsLeft);
    test.OnTimeOut = [this](TRgnObject*) { FinishTest(); };
    window->OKButton->OnClick = [this](TRgnObject*) { AskToFinish(); };
    window->OnClose = [this](TRgnObject*) { TestWindow = nullptr; };
    TestWindow = window.get();
    windowLife_ = TestWindow->Life();
    finished_ = false;
    WatchAnswers();
    screen_.AddWindow(std::move(window));
    if (!carryOn) {
      FinishTest();
      return;
    }
    std::string checked;
    for (const TVeskAnswer* answer : TestWindow->Test->MarkedAnswers()) checked += " " + std::to_string(answer->Id);
    DebugLog("test: checked" + checked);
    DebugLog("test: resumed " + std::to_string(TestToId) + " attempt " + std::to_string(keys.TryNum) +
             " seconds left " + std::to_string(secondsLeft));
    TestWindow->Test->SetTimerActive(true);
  } catch (const std::exception& error) {
    Error(error.what());
  }
  screen_.Update();
}
