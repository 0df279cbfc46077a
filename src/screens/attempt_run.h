// The run of a test from the student cabinet: the attempt rules (a discipline that already has
// a mark, at most three attempts), the modal window with the test in taking mode under its
// count-down, and the end of the attempt: score and mark, the mark stored from 3 up, the marked
// answers stored in one transaction, or, when they cannot reach the database, a result file for
// the student to send to the centre (result_file.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/session.h"
#include "data/attempts_store.h"
#include "platform/host/timer.h"
#include "screens/attempt_journal.h"

class TRgnScreen;
class TVeskAnswer;
class TVeskTestViewWnd;

// A row of a cabinet test list (test_to): the attempt's keys.
struct TTestRow {
  int Id = 0;       // test_to.id: the test within the discipline of a session
  int DisToId = 0;  // test_to.id_discipline_to: whose mark the result becomes
  int TestId = 0;   // tests.id
  int Minutes = 0;    // tests.test_time: the time for the attempt
  int Questions = 0;  // tests.qcount: questions per attempt
};

// The attempts one account may make at one test.
constexpr int kMaxTries = 3;
// How often a running attempt's window looks at the server (TAttemptRun::CheckWithServer), and
// how long it waits after a look that did not reach it.
constexpr int kCheckSeconds = 5;
constexpr int kCheckAfterFailureSeconds = 30;

// The closing message of an attempt: the score with the plural form of "балл" and the mark,
// then, for a failing mark, what it means, then how to review the answers.
std::string FinalMessage(int score, int mark);
// The question the finish button asks: how many of the attempt's questions have no answer and
// which ones ("Без ответа: 2 вопроса из 8 (№3, №7)."); `unanswered` holds their numbers from 1.
std::string FinishQuestion(const std::vector<int>& unanswered, int total);
// The question before an attempt starts: its number, the test's time and questions per attempt.
std::string StartQuestion(int tryNum, int minutes, int questions);

class TAttemptRun {
 public:
  TAttemptRun(TSession& session, TRgnScreen& screen, std::string programDir);
  ~TAttemptRun();

  // Set when a test is started, read when it ends.
  int DisToId = 0;
  int TestToId = 0;
  TVeskTestViewWnd* TestWindow = nullptr;  // null once the student closed it

  // What the cabinet provides: whether the selected discipline of the current session has a
  // mark; re-opening its lists that a reconnect closed; refreshing the current session's
  // disciplines and the debts after an attempt.
  std::function<bool()> CurrentDisciplineHasMark;
  std::function<void()> ReopenLists;
  std::function<void()> RefreshLists;
  // What the program does while an attempt runs (true) and once it ends or stops (false): with
  // main.ini's ExamFullScreen=1 the window covers the whole screen above other windows.
  std::function<void(bool running)> OnExamMode;

  // The double click on a test: `checkMark` for the current session's list (a discipline with
  // a mark refuses), not for the debts. Every failure ends in its message; nothing throws.
  void StartTest(const TTestRow& row, bool checkMark);
  // The end of the attempt (finish button or time-out); runs once per attempt.
  void FinishTest();
  // Whether the program may end or hand the screen to another user now: true at once without a
  // running attempt; during one the student is asked (its journal keeps the answers for the next
  // login; without a journal the question says they will be lost). "Вернуться к тесту" comes
  // first, so a stray Enter (the default button) or Escape stays in the test; only "Выйти" leaves.
  bool ConfirmLeave();
  // The finish button: asks first (FinishQuestion), ends the attempt only on "Завершить";
  // "Вернуться к тесту" or Escape goes back to the test with nothing changed.
  void AskToFinish();

  // Where the journals of running attempts are kept (attempt_journal.h).
  std::string JournalFolder = AttemptJournalFolder();
  // At login: the server prepares the procedures of a start and a finish on this connection
  // (TAttemptsStore::Prepare). An attempt of this account that the program did not finish (its journal is left)
  // is offered to continue or to finish now; past its deadline it is finished. The test, the
  // discipline and the deadline are the database's; of the journal only the answer changes
  // dated within the time count. The journal of an attempt the database does not know as
  // begun, or whose result it holds, is removed. Other accounts' journals stay.
  void ResumeAttempts();

  // The look at the server every kCheckSeconds while the attempt runs: the desk is heard from
  // (the staff's page shows it alive), a deadline that staff moved reaches the count-down, an
  // attempt ended elsewhere (by staff, or by the server at its time) ends here with its result,
  // and an attempt another desk took over stops here (StopTakenOver).
  void CheckWithServer();
  // The test window lost the keyboard to another program (`away`) or got it back: the server
  // counts it for the staff's page.
  void ReportAway(bool away);

 private:
  // Another desk took the attempt over: this window stops without ending the attempt, its
  // unsent ticks and journal dropped (the other desk has the server's answers), and says why.
  void StopTakenOver(const std::string& message);
  // What every start and resume does once the window is shown: the look at the server begins,
  // and the screen reports the window's losses of the keyboard.
  void StartWatching();
  void StopWatching();
  bool Running() const;
  std::unique_ptr<TVeskTestViewWnd> NewTestWindow(int tryNum) const;
  // Journals every later change of an answer before the question shows it.
  void WatchAnswers();
  void JournalChange(const TVeskAnswer& answer);
  void Resume(const std::string& path, const TAttemptRecord& record, const TLoggedAttempt& attempt);
  // Makes the journal of a new attempt; when it cannot be made, the student is told that the
  // answers will not survive a crash and chooses whether to start. False: do not start.
  bool OpenJournal(const TAttemptKeys& keys);
  void DropJournal();
  // Starts the attempt's time on the server (TAttemptsStore::StartClock) and sets the server's
  // clock from it; the seconds left.
  long long StartClock(int tryNum, int minutes);
  // Sends the ticks the server has not acknowledged (each answer's latest state); a tick the server
  // refuses is dropped. Throws DbError when the server cannot be reached (the rest wait).
  void SendTicks();
  // The server's clock as this computer reckons it: its time at the last look plus the boot
  // clock since. Journaled changes are dated by it.
  void SetServerClock(long long serverNow);
  long long ServerNow() const;

  std::optional<TAttemptJournal> journal_;
  TTimer check_;
  long long nextCheckMs_ = 0;  // no look before this (after one that did not reach the server)
  bool checking_ = false;
  std::map<int, bool> unsent_;  // answer -> checked, not yet acknowledged by the server
  long long serverClock_ = 0;
  long long bootClockMs_ = 0;

  TSession& session_;
  TRgnScreen& screen_;
  std::string programDir_;
  std::weak_ptr<void> windowLife_;
  bool finished_ = true;
};
