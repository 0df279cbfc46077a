#include "screens/attempt_run.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <map>
#include <tuple>

#include "data/attempts_store.h"
#include "data/marks_store.h"
#include "data/tests_store.h"
#include "platform/db/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/host/timer.h"
#include "platform/text/debug_log.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/busy_scope.h"
#include "rgn/widgets/timer_box.h"
#include "screens/result_file.h"
#include "testing/scoring.h"
#include "testing/test_model.h"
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
    : session_(session), screen_(screen), programDir_(std::move(programDir)) {
  check_.SetInterval(kCheckSeconds * 1000);
  check_.OnTimer = [this] { CheckWithServer(); };
}

TAttemptRun::~TAttemptRun() {
  StopWatching();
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
    TAttemptsStore attempts(session_.MainConnection);
    const int tryNum = attempts.NextTry(row.Id);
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
    // The server claims the attempt, draws the sets and logs the start; what it refuses (another
    // desk took the attempt, a mark came meanwhile, no attempt left) it says in its own words.
    // The questions come in the same call.
    std::string refusal = "Возникла ошибка при формировании набора вопросов.\n\rПопробуйте загрузить тест ещё раз.";
    bool begun = false;
    TLoadedTest attempt;
    try {
      attempt = TTestsStore(session_.MainConnection).BeginAttempt(TestToId, tryNum);
      begun = true;
    } catch (const DbError& error) {
      DebugLog(std::string("test: the server did not start the attempt: ") + error.what());
      if (!error.Refusal().empty()) refusal = error.Refusal();
    }
    if (!begun) {
      DropJournal();
      session_.CheckConnection();
      loading.Close();
      Error(refusal);
      return;
    }
    if (!window->Test->ShowAttempt(std::move(attempt))) {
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
    const long long secondsLeft = StartClock(tryNum, window->Test->TestTime);
    window->Test->Timer->SetRemaining(secondsLeft);
    TestWindow = window.get();
    windowLife_ = TestWindow->Life();
    finished_ = false;
    WatchAnswers();
    screen_.AddWindow(std::move(window));
    DebugLog("test: started " + std::to_string(TestToId) + " attempt " + std::to_string(tryNum) +
             " seconds left " + std::to_string(secondsLeft));
    TestWindow->Test->SetTimerActive(true);
    StartWatching();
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
  // No later tick counts, and a second call (time-out and button) does nothing.
  finished_ = true;
  StopWatching();
  test.OnTimeOut = nullptr;
  test.SetTimerActive(false);
  const int tryNum = TestWindow->TryNum;

  // The server scores the answers it holds: first every tick it has not acknowledged yet.
  std::optional<TServerResult> result;
  std::vector<TLoadedQuestion> keyed;
  {
    TBusyScope saving(&screen_, "Сохранение результата...");
    if (session_.CheckConnection()) {
      try {
        if (ReopenLists) ReopenLists();
      } catch (const std::exception&) {
        // The lists show their own notice; the result matters here.
      }
      try {
        SendTicks();
        if (unsent_.empty()) {
          TAttemptsStore attempts(session_.MainConnection);
          result = attempts.Finish(TestToId, tryNum, &keyed);
        }
      } catch (const std::exception& error) {
        DebugLog(std::string("test: the server did not finish the attempt: ") + error.what());
      }
    }
  }

  if (!result) {
    // The answers as chosen go to the result file, for the centre to enter: the score is the
    // server's to give.
    std::vector<int> answerIds;
    for (const TVeskAnswer* answer : test.MarkedAnswers()) answerIds.push_back(answer->Id);
    bool stored = false;
    try {
      const std::string path = WriteResultFile(ResultFileFolders(programDir_), session_.AccountId, TestToId, tryNum,
                                               ResultFileText(session_.AccountId, TestToId, tryNum, answerIds));
      stored = true;
      DebugLog("test: result file " + path);
      ShowMessage("Нет связи с БД. Ответы сохранены в файл " + path +
                  "\rОтправьте его, пожалуйста, по электронной почте в ВЕСК.");
    } catch (const std::exception& error) {
      DebugLog(std::string("test: result file failed: ") + error.what());
      ShowMessage("Ошибка при сохранении результата в файл.");
    }
    // A journal kept after a failure lets the next login finish the attempt on the server.
    if (stored) DropJournal();
    test.FinishWithoutKey("Результат будет известен после обработки ответов в ВЕСК");
  } else {
    DropJournal();
    test.Model.SetKeys(KeysOf(keyed));
    const std::optional<TAttemptScore> shown = test.Finish();
    if (shown && shown->Score != result->Score)
      DebugLog("test: the server's score " + std::to_string(result->Score) + " differs from the review's " +
               std::to_string(shown->Score));
    DebugLog("test: finished score " + std::to_string(result->Score) + " mark " + std::to_string(result->Mark));
    if (result->Mark >= 3 && !result->MarkWritten) ShowMessage("Ошибка при сохранении оценки!");
    ShowMessage(FinalMessage(result->Score, result->Mark));
  }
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

long long TAttemptRun::StartClock(int tryNum, int minutes) {
  try {
    const TServerDeadline deadline = TAttemptsStore(session_.MainConnection).StartAttemptClock(TestToId, tryNum);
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
  if (!Running()) return;  // after the end the answers are only for review
  if (journal_) {
    try {
      journal_->Append(answer.Id, answer.Checked(), ServerNow());
    } catch (const std::exception& error) {
      // A full or failing disk must not stop the test; the answer still counts on screen.
      DebugLog(std::string("test: journal write failed: ") + error.what());
    }
  }
  unsent_[answer.Id] = answer.Checked();
  try {
    SendTicks();
  } catch (const std::exception& error) {
    // The server is away: the tick waits, with those before it, for the next one or the finish.
    DebugLog(std::string("test: tick not sent: ") + error.what());
  }
}

void TAttemptRun::SendTicks() {
  TAttemptsStore attempts(session_.MainConnection);
  const int tryNum = TestWindow && !windowLife_.expired() ? TestWindow->TryNum : 0;
  while (!unsent_.empty()) {
    const auto [answerId, checked] = *unsent_.begin();
    try {
      attempts.SaveTick(TestToId, tryNum, answerId, checked);
    } catch (const DbError& error) {
      // The server's refusal (the time is over, the attempt finished) is final: that tick never
      // counts. Anything else leaves it waiting.
      if (error.Refusal().empty()) throw;
      DebugLog("test: tick refused: " + error.Refusal());
      if (IsAttemptError(error, kAttemptTakenOver)) {
        StopTakenOver(error.Refusal());
        return;
      }
    }
    unsent_.erase(unsent_.begin());
  }
}

void TAttemptRun::ResumeAttempts() {
  if (Running()) return;
  // The journals of this account's attempts that the server has finished, or does not know as
  // begun, have nothing left to give.
  std::map<std::pair<int, int>, std::pair<std::string, TAttemptRecord>> journals;  // (test_to, try)
  std::vector<TRunningAttempt> running;
  try {
    if (!session_.CheckConnection()) return;
    TAttemptsStore attempts(session_.MainConnection);
    try {
      attempts.Prepare();
    } catch (const DbError& error) {
      // Only the exam day's start is slower without it.
      DebugLog(std::string("test: procedures not prepared: ") + error.what());
    }
    for (const std::string& path : ListAttemptJournals(JournalFolder)) {
      std::optional<TAttemptRecord> record = ReadAttemptJournal(path);
      if (!record || record->Keys.AccountId != session_.AccountId) continue;
      const std::optional<TLoggedAttempt> attempt = attempts.AttemptState(record->Keys.TestToId, record->Keys.TryNum);
      if (!attempt || attempt->Stored) {
        DebugLog(std::string("test: journal of ") + (attempt ? "a stored" : "no logged") + " attempt removed " + path);
        std::remove(path.c_str());
        continue;
      }
      journals[{record->Keys.TestToId, record->Keys.TryNum}] = {path, std::move(*record)};
    }
    running = attempts.RunningAttempts();
  } catch (const std::exception& error) {
    DebugLog(std::string("test: resume check failed: ") + error.what());
    return;
  }
  // One attempt at a time, a journal's first, then the newest the server runs: the others are
  // offered at the next login. An attempt started at another desk goes on here from the answers
  // the server holds.
  std::vector<std::pair<int, int>> candidates;  // (test_to, try)
  for (const auto& [keys, journal] : journals) candidates.push_back(keys);
  for (const TRunningAttempt& attempt : running) candidates.emplace_back(attempt.TestToId, attempt.TryNum);
  for (const auto& [testToId, tryNum] : candidates) {
    std::optional<TLoggedAttempt> state;
    try {
      state = TAttemptsStore(session_.MainConnection).AttemptState(testToId, tryNum);
    } catch (const std::exception& error) {
      DebugLog(std::string("test: resume check failed: ") + error.what());
      return;
    }
    if (!state || state->Stored) continue;
    TAttemptRecord record;
    record.Keys = {session_.AccountId, testToId, tryNum};
    std::string path = AttemptJournalPath(JournalFolder, record.Keys);
    if (const auto journal = journals.find({testToId, tryNum}); journal != journals.end())
      std::tie(path, record) = journal->second;
    Resume(path, record, *state);
    return;
  }
}

void TAttemptRun::Resume(const std::string& path, const TAttemptRecord& record, const TLoggedAttempt& attempt) {
  const TAttemptKeys& keys = record.Keys;
  DisToId = attempt.DisToId;
  TestToId = keys.TestToId;
  try {
    auto window = NewTestWindow(keys.TryNum);
    std::vector<int> ticked;
    bool loaded = window->Test->LoadAttempt(session_.MainConnection, keys.TestToId, keys.TryNum) &&
                  window->Test->QuestionCount() > 0;
    if (loaded) ticked = TAttemptsStore(session_.MainConnection).Ticks(keys.TestToId, keys.TryNum);
    if (!loaded) {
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

    // The answers the server holds, then the journal's that count: a change the server did
    // not acknowledge (the program closed first) is sent again now, dated by the server's
    // clock, which refuses it past the deadline. The journal watches again only after this.
    const std::vector<TAnswerChange> counted = record.CountedChanges(deadline.Deadline, deadline.Now);
    std::map<int, bool> states;
    for (const int id : ticked) states[id] = true;
    unsent_.clear();
    for (const auto& [id, checked] : FinalStates(counted)) {
      const auto held = states.find(id);
      if ((held != states.end() && held->second) != checked) unsent_[id] = checked;
      states[id] = checked;
    }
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
    try {
      SendTicks();
    } catch (const std::exception& error) {
      DebugLog(std::string("test: journaled ticks not sent: ") + error.what());
    }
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
    StartWatching();
  } catch (const std::exception& error) {
    Error(error.what());
  }
  screen_.Update();
}

void TAttemptRun::StartWatching() {
  nextCheckMs_ = 0;
  check_.SetEnabled(true);
  screen_.OnAway = [this](bool away) { ReportAway(away); };
  if (OnExamMode) OnExamMode(true);
}

void TAttemptRun::StopWatching() {
  const bool wasRunning = check_.Enabled();
  check_.SetEnabled(false);
  screen_.OnAway = nullptr;
  if (wasRunning && OnExamMode) OnExamMode(false);
}

void TAttemptRun::CheckWithServer() {
  if (!Running() || checking_ || TTimer::NowMs() < nextCheckMs_) return;
  checking_ = true;
  const int tryNum = TestWindow->TryNum;
  std::optional<TAttemptCheck> check;
  try {
    // Ticks that waited for the server go first: the look may be the first call that reaches it.
    if (!unsent_.empty()) SendTicks();
    if (Running()) check = TAttemptsStore(session_.MainConnection).Check(TestToId, tryNum);
  } catch (const DbError& error) {
    if (IsAttemptError(error, kAttemptTakenOver)) {
      checking_ = false;
      StopTakenOver(error.Refusal());
      return;
    }
    DebugLog(std::string("test: check failed: ") + error.what());
    nextCheckMs_ = TTimer::NowMs() + kCheckAfterFailureSeconds * 1000LL;
  } catch (const std::exception& error) {
    DebugLog(std::string("test: check failed: ") + error.what());
    nextCheckMs_ = TTimer::NowMs() + kCheckAfterFailureSeconds * 1000LL;
  }
  checking_ = false;
  if (!check || !Running()) return;
  if (check->Finished) {
    DebugLog("test: the attempt was ended elsewhere");
    FinishTest();
    return;
  }
  SetServerClock(check->Deadline.Now);
  TRgnTimerBox& timer = *TestWindow->Test->Timer;
  const long long left = check->Deadline.SecondsLeft();
  // The count-down runs on this computer's clock; a difference of a moment is the network's, a
  // larger one is time that staff added.
  if (left > timer.RemainingSeconds() + 2 || left + 2 < timer.RemainingSeconds()) {
    DebugLog("test: the server's time left " + std::to_string(left) + " replaces " +
             std::to_string(timer.RemainingSeconds()));
    timer.SetRemaining(left);
  }
}

void TAttemptRun::StopTakenOver(const std::string& message) {
  if (!Running()) return;
  DebugLog("test: taken over by another desk");
  TVeskTest& test = *TestWindow->Test;
  finished_ = true;
  StopWatching();
  test.OnTimeOut = nullptr;
  test.SetTimerActive(false);
  unsent_.clear();
  DropJournal();
  Warning(message + "\rЭто окно теста закрывается.");
  if (TestWindow && !windowLife_.expired()) TestWindow->Close();
  if (RefreshLists) RefreshLists();
  screen_.Update();
}

void TAttemptRun::ReportAway(bool away) {
  if (!Running()) return;
  DebugLog(std::string("test: keyboard ") + (away ? "lost to another program" : "back"));
  try {
    TAttemptsStore(session_.MainConnection).ReportFocus(TestToId, TestWindow->TryNum, away);
  } catch (const std::exception& error) {
    DebugLog(std::string("test: focus not reported: ") + error.what());
  }
}
