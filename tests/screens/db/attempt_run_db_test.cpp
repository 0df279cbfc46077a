// The start of an attempt and the journals left on the computer, against the database. The time
// starts when the student presses OK on the loaded test, and the questions come in sight then.
// At login the journals are sorted out: a journal says only which answers were checked and when. The attempt, its test, its discipline and its
// deadline are the database's; a journal of an attempt that never began, of a test outside the
// student's plan or of a stored attempt goes without a question, and a change dated after the
// deadline does not count. Another account's journal and a file that is no journal stay. While an
// attempt runs, the window's look at the server takes the time staff add, the end staff make and
// a takeover by another desk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "data/exam_store.h"
#include "data/tests_store.h"
#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/host/headless_host.h"
#include "rgn/core/screen.h"
#include "screens/attempt_run.h"
#include "screens/test_windows.h"

namespace {

// The student's rows, ids of their own: faculty A (group A, started seven months ago: session 2)
// and another faculty A + 1; one test (one question, a right and a wrong answer, one minute)
// attached to the current session's discipline, to a debt and to the other faculty's plan.
constexpr int A = 98761;
constexpr int kTest = A;
constexpr int kCurrent = A * 10 + 1;  // discipline_to and test_to of the current session
constexpr int kDebt = A * 10 + 2;     // of session 1, no mark: a debt
constexpr int kForeign = A * 10 + 3;  // of the other faculty's plan
constexpr int kRight = A * 100 + 1;
constexpr int kWrong = A * 100 + 2;

class AttemptRunDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    OpenTestDb(Session.MainConnection);
    Session.AccountId = A;
    Clean();
    const std::string a = std::to_string(A);
    for (const std::string& sql : {
             "insert into ravn.faculties(id, fname) values (" + a + ", 'resume " + a + "'), (" + a + "+1, 'resume other')",
             "insert into ravn.`groups`(id, gname, id_faculty, cdate) values (" + a + ", 'resume', " + a +
                 ", curdate() - interval 7 month)",
             "insert into ravn.accounts_list(id, aname, apsw, is_active, id_priv) values (" + a + ", 'resume" + a +
                 "', 'F00DF00DF00DF00D', 1, 4)",
             "insert into ravn.group_struct(id_account, id_group) values (" + a + ", " + a + ")",
             "insert into ravn.disciplines(id, dname) values (" + a + ", 'resume')",
             "insert into ravn.discipline_to(id, id_faculty, session, id_discipline, id_mark_type) values (" +
                 std::to_string(kCurrent) + ", " + a + ", 2, " + a + ", 2), (" + std::to_string(kDebt) + ", " + a +
                 ", 1, " + a + ", 2), (" + std::to_string(kForeign) + ", " + a + "+1, 1, " + a + ", 2)",
             "insert into ravn.tests(id, test_name, qcount, test_time, try_count) values (" + a + ", 'resume', 1, 1, 3)",
             "insert into ravn.test_quests(id, id_test, qtext, gr_num) values (" + a + ", " + a + ", 'q', 1)",
             "insert into ravn.tq_answers(id, id_quest, atext, is_true) values (" + std::to_string(kRight) + ", " + a +
                 ", 'right', 1), (" + std::to_string(kWrong) + ", " + a + ", 'wrong', 0)",
         })
      Exec(sql);
    for (const int testTo : {kCurrent, kDebt, kForeign})
      Exec("insert into ravn.test_to(id, id_discipline_to, id_test) values (" + std::to_string(testTo) + ", " +
           std::to_string(testTo) + ", " + a + ")");
    // The sets of the test's three attempts, as the first start draws them: its one question.
    Exec("insert into ravn.test_quests_to(id_test_quests, id_account, try_num) values (" + a + ", " + a + ", 1), (" + a +
         ", " + a + ", 2), (" + a + ", " + a + ", 3)");
    OpenTestSession(Session.MainConnection, A);
    Folder = (std::filesystem::temp_directory_path() / ("vesk-resume-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override {
    SetDialogs(nullptr);
    std::filesystem::remove_all(Folder);
    if (TestDbAvailable()) Clean();
  }
  void Clean() {
    const std::string a = std::to_string(A);
    for (const std::string& sql : {
             "delete from ravn.test_answers_from where id_account=" + a,
             "delete from ravn.exam_actions where id_log in (select id from ravn.log_test_passing where id_account=" + a +
                 ")",
             "delete from ravn.log_test_passing where id_account=" + a,
             "delete from ravn.test_quests_to where id_account=" + a,
             "delete from ravn.marks where id_account=" + a,
             "delete from ravn.tests where id=" + a,
             "delete from ravn.discipline_to where id_faculty in (" + a + ", " + a + "+1)",
             "delete from ravn.disciplines where id=" + a,
             "delete from ravn.group_struct where id_account=" + a,
             "delete from ravn.accounts_list where id=" + a,
             "delete from ravn.`groups` where id=" + a,
             "delete from ravn.faculties where id in (" + a + ", " + a + "+1)",
         })
      Exec(sql);
  }
  void Exec(const std::string& sql) {
    Command command(Root);
    command.SetSQL(sql);
    command.Execute();
  }
  // The column V of the first row of `sql`.
  std::string Value(const std::string& sql) {
    Query query(Root);
    query.SetSQL(sql);
    query.Open();
    return query.FieldByName("V").AsString();
  }
  long long ServerNow() { return std::stoll(Value("select Unix_Timestamp(Now()) as V")); }
  // The attempt's start logged `secondsAgo` before the server's now.
  void LogStart(int tryNum, int secondsAgo) {
    Exec("insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (" + std::to_string(kTest) +
         ", " + std::to_string(A) + ", " + std::to_string(tryNum) + ", Now() - interval " +
         std::to_string(secondsAgo) + " second)");
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = Folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Runs the login's sorting of the journals, answering its questions with `answers`.
  std::vector<TShownDialog> Resume(std::vector<std::string> answers) {
    auto dialogs = std::make_unique<TScriptedDialogs>(std::move(answers));
    TScriptedDialogs& shown = *dialogs;
    SetDialogs(std::move(dialogs));
    TAttemptRun run(Session, Screen, Folder);
    run.JournalFolder = Folder;
    run.ResumeAttempts();
    return shown.Shown();
  }
  Connection Root;  // the fixture's rows; the program works on Session's connection
  TSession Session;
  THeadlessHost Host{1024, 720};
  TRgnScreen Screen{1024, 720, &Host};
  std::string Folder;
};

// Journals a student may plant or edit, each finished at login with "Завершить сейчас" when it
// is offered at all: what the database then holds.
TEST_F(AttemptRunDb, AnEditedJournalMovesNoMark) {
  struct Case {
    const char* name;
    int tryNum;
    std::optional<int> startedAgo;  // seconds; none: the attempt's start is not logged
    std::function<std::string(long long start)> journal;  // given the logged start (server time)
    bool offered;
    std::string answers;  // stored for the attempt
    std::string marks;    // "discipline_to=mark" of the account
  };
  const auto line = [](int answer, int state, long long time) {
    return std::to_string(answer) + " " + std::to_string(state) + " " + std::to_string(time) + "\n";
  };
  const std::string header = "vesk-attempt 2 " + std::to_string(A) + " ";
  const std::vector<Case> cases = {
      {"a planted attempt that never began", 1, std::nullopt,
       [&](long long t) { return header + std::to_string(kCurrent) + " 1\n" + line(kRight, 1, t + 1); }, false, "", ""},
      {"an attempt cleared for a retake (number 0)", 0, 10,
       [&](long long t) { return header + std::to_string(kCurrent) + " 0\n" + line(kRight, 1, t + 1); }, false, "", ""},
      {"a test of another faculty's plan", 1, 10,
       [&](long long t) { return header + std::to_string(kForeign) + " 1\n" + line(kRight, 1, t + 1); }, false, "", ""},
      // The journal's changes reach the server only now, long after the time was over: whatever
      // dates the journal gives them, the server takes none.
      {"changes sent after the deadline and its grace", 1, 300,
       [&](long long t) {
         return header + std::to_string(kCurrent) + " 1\n" + line(kWrong, 1, t + 30) + line(kWrong, 0, t + 70) +
                line(kRight, 1, t + 70);
       },
       true, "", ""},
      {"an older journal naming the debt's discipline", 1, 10,
       [&](long long) {
         return "vesk-attempt 1 " + std::to_string(A) + " " + std::to_string(kCurrent) + " " + std::to_string(kDebt) +
                " " + std::to_string(kTest) + " 1 99999999999\n" + std::to_string(kRight) + " 1\n";
       },
       true, std::to_string(kRight), std::to_string(kCurrent) + "=5"},
      {"an older journal found after the deadline", 1, 300,
       [&](long long) {
         return "vesk-attempt 1 " + std::to_string(A) + " " + std::to_string(kCurrent) + " 0 0 1 0\n" +
                std::to_string(kRight) + " 1\n";
       },
       true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from ravn.log_test_passing where id_account=" + std::to_string(A));
    Exec("delete from ravn.test_answers_from where id_account=" + std::to_string(A));
    Exec("delete from ravn.marks where id_account=" + std::to_string(A));
    if (c.startedAgo) LogStart(c.tryNum, *c.startedAgo);
    const long long start = ServerNow() - c.startedAgo.value_or(0);
    const std::string path = Write("planted.journal", c.journal(start));

    const std::vector<TShownDialog> shown = Resume({"Завершить сейчас"});

    EXPECT_EQ(!shown.empty(), c.offered);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(ListAttemptJournals(Folder).empty());
    EXPECT_EQ(Value("select coalesce(group_concat(id_answer order by id_answer), '') as V from ravn.test_answers_from "
                    "where id_account=" + std::to_string(A)),
              c.answers);
    EXPECT_EQ(Value("select coalesce(group_concat(concat(id_discipline_to, '=', mark)), '') as V from ravn.marks "
                    "where id_account=" + std::to_string(A)),
              c.marks);
    EXPECT_EQ(Value("select count(*) as V from ravn.log_test_passing where id_account=" + std::to_string(A)),
              c.startedAgo ? "1" : "0");
  }
}

// The dialogs of a start, with a look at the screen and a long wait at "Тест загружен".
class TStartDialogs : public TDialogs {
 public:
  explicit TStartDialogs(std::function<void()> atLoaded) : AtLoaded(std::move(atLoaded)) {}
  TModalResult Message(TDialogKind, const std::string&, const std::string& text, const TDialogButtons& buttons) override {
    if (text.starts_with("Тест загружен")) AtLoaded();
    return buttons.front().Result;
  }
  std::optional<std::string> OpenFile(const std::string&, const std::string&) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::function<void()> AtLoaded;
};

TEST_F(AttemptRunDb, TheTimeStartsWhenTheStudentPressesOk) {
  bool questionsInSight = true;
  SetDialogs(std::make_unique<TStartDialogs>([&] {
    questionsInSight = false;
    for (const auto& window : Screen.Windows())
      if (window->Visible() && window->ShownText() == "Выполнение теста") questionsInSight = true;
    // Ten minutes at the message: the attempt was logged when it was loaded.
    Exec("update ravn.log_test_passing set tdate=tdate - interval 10 minute where id_account=" + std::to_string(A));
  }));
  TAttemptRun run(Session, Screen, Folder);
  run.JournalFolder = Folder;
  run.StartTest({kCurrent, kCurrent, kTest}, true);

  EXPECT_FALSE(questionsInSight);
  ASSERT_NE(run.TestWindow, nullptr);
  EXPECT_EQ(run.TestWindow->Test->Timer->Text(), "01:00");
  // A restart reads the same start: the moment of OK.
  const std::optional<TLoggedAttempt> attempt = TAttemptsStore(Session.MainConnection).AttemptState(kCurrent, 1);
  ASSERT_TRUE(attempt);
  EXPECT_NEAR(double(attempt->Deadline.SecondsLeft()), 60.0, 1.0);
  EXPECT_EQ(ListAttemptJournals(Folder).size(), 1u);
}

// The start names the test's time and questions; leaving a running attempt offers to go back to
// the test first, so the default button (a stray Enter) and Escape keep the student in it.
TEST_F(AttemptRunDb, TheStartNamesTimeAndQuestionsAndLeavingDefaultsToTheTest) {
  auto dialogs = std::make_unique<TScriptedDialogs>(std::vector<std::string>{});  // the first button each time
  TScriptedDialogs& shown = *dialogs;
  SetDialogs(std::move(dialogs));
  TAttemptRun run(Session, Screen, Folder);
  run.JournalFolder = Folder;
  run.StartTest({kCurrent, kCurrent, kTest, 1, 1}, true);
  ASSERT_NE(run.TestWindow, nullptr);
  ASSERT_FALSE(shown.Shown().empty());
  EXPECT_EQ(shown.Shown().front().Text, StartQuestion(1, 1, 1));

  EXPECT_FALSE(run.ConfirmLeave());
  const TShownDialog& leave = shown.Shown().back();
  EXPECT_TRUE(leave.Text.starts_with("Тест не завершён."));
  EXPECT_EQ(leave.Buttons, (std::vector<std::string>{"Вернуться к тесту", "Выйти"}));
  for (const auto& [answer, leaves] : {std::pair{"2", false}, {"Вернуться к тесту", false}, {"Выйти", true}}) {
    SCOPED_TRACE(answer);
    SetDialogs(std::make_unique<TScriptedDialogs>(std::vector<std::string>{answer}));
    EXPECT_EQ(run.ConfirmLeave(), leaves);
  }
}

TEST_F(AttemptRunDb, StoredAttemptsGoWithoutAQuestionOthersStay) {
  LogStart(1, 10);
  Exec("insert into ravn.test_answers_from(id_answer, try_num, id_account, id_test_to) values (" +
       std::to_string(kWrong) + ", 1, " + std::to_string(A) + ", " + std::to_string(kDebt) + ")");  // under the debt's row
  const std::string stored = TAttemptJournal::Create(Folder, {A, kCurrent, 1}).Path();
  const std::string otherAccount = TAttemptJournal::Create(Folder, {A + 1, kCurrent, 1}).Path();
  const std::string empty = Write(std::to_string(A) + "_5_1.journal", "");

  EXPECT_TRUE(Resume({}).empty());
  EXPECT_FALSE(std::filesystem::exists(stored));
  EXPECT_TRUE(std::filesystem::exists(otherAccount));
  EXPECT_TRUE(std::filesystem::exists(empty));
}

// The running window's look at the server: minutes staff add reach the count-down; an attempt
// staff end ends on the screen with its result; an attempt another desk loaded stops here without
// ending, its journal gone, and says why.
TEST_F(AttemptRunDb, TheWindowsLookTakesNewTimeAnEndAndATakeover) {
  auto dialogs = std::make_unique<TScriptedDialogs>(std::vector<std::string>{});  // the first button each time
  TScriptedDialogs& shown = *dialogs;
  SetDialogs(std::move(dialogs));
  Connection director;
  OpenTestDb(director);
  OpenTestSession(director, 3);
  const auto lastLog = [&] {
    return std::stoi(Value("select max(id) as V from ravn.log_test_passing where id_account=" + std::to_string(A)));
  };

  TAttemptRun first(Session, Screen, Folder);
  first.JournalFolder = Folder;
  first.StartTest({kCurrent, kCurrent, kTest, 1, 1}, true);
  ASSERT_NE(first.TestWindow, nullptr);
  TExamStore(director).Extend(lastLog(), 10);
  first.CheckWithServer();
  EXPECT_NEAR(double(first.TestWindow->Test->Timer->RemainingSeconds()), 660.0, 2.0);
  TExamStore(director).FinishNow(lastLog());
  first.CheckWithServer();
  ASSERT_FALSE(shown.Shown().empty());
  EXPECT_TRUE(shown.Shown().back().Text.starts_with("Тестирование завершено.")) << shown.Shown().back().Text;
  EXPECT_TRUE(ListAttemptJournals(Folder).empty());

  TAttemptRun second(Session, Screen, Folder);
  second.JournalFolder = Folder;
  second.StartTest({kCurrent, kCurrent, kTest, 1, 1}, true);
  ASSERT_NE(second.TestWindow, nullptr);
  ASSERT_EQ(second.TestWindow->TryNum, 2);
  Connection otherDesk;
  OpenTestDb(otherDesk);
  OpenTestSession(otherDesk, A);
  TLoadedTest loaded;
  ASSERT_TRUE(TTestsStore(otherDesk).FetchAttempt(kCurrent, 2, loaded));
  second.CheckWithServer();
  EXPECT_EQ(second.TestWindow, nullptr);
  EXPECT_EQ(shown.Shown().back().Text, "Тест продолжен на другом компьютере.\rЭто окно теста закрывается.");
  EXPECT_TRUE(ListAttemptJournals(Folder).empty());
  EXPECT_EQ(Value("select count(*) as V from ravn.attempt_results r join ravn.log_test_passing l on l.id = r.id_log "
                  "where l.id_account=" + std::to_string(A) + " and l.try_num = 2"),
            "0");
}

}  // namespace
