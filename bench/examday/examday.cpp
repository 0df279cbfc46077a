// Exam day: N students, each on a connection of its own and a session of its own, start the same
// test at once and then finish it at once, through the program's own database path: the start is
// the server's claim (attempt_begin) and the attempt's load without its key; each tick
// is saved on the server as the student makes it; the finish is the server's scoring of the saved
// ticks. The program asks the server for the attempt's number before the student presses
// "Yes", and the server draws the student's sets then; so each student asks before the release.
// Prints the 50th, 95th and 99th percentiles of the start, the saves and the finish and
// the errors, then checks the database: every student has exactly one draw of sets, one log row,
// all the answers marked and the mark that the scoring rule gives for them.
//
//   examday [--students N] [--per-process K] [--spread MS] [--servers HOST:PORT|SOCKET,...] [--ca CA.pem]
//           [--sockets SOCKET,...]  (root's socket of each server, for the exam's rows and the check)
//           [--autosave SECONDS [--every SECONDS]] [--page SECONDS] [--cold 1]
//   examday --students N --costs K
//
// --autosave S: between the start and the finish every student saves a tick every --every
// seconds (20 unless given; the first at a random moment of the first interval) for S seconds;
// the saves' percentiles and the server's CPU per save are printed.
// Each student's connection is prepared as the cabinet prepares it at login (attempt_prepare),
// before the release; --cold 1 leaves that out, as for a student who logged in at the start's
// instant.
// --page S: meanwhile an administrator's exam page ("Ход тестирования") reads its rows every S
// seconds, from the start's release until every student finished; the reads' percentiles are
// printed, and the page's last rows must agree with the students' own count (started, finished,
// marks).
//
// Each student runs in a process of its own (--per-process K: K students share one, a thread
// each). The starts are released within one second, and so are the finishes: student i of N
// begins MS * i / N ms after the release (--spread MS, 1000 unless given; 0 releases them all at
// one instant), and its time counts from then. With --costs K nothing runs at once: the steps
// of K starts run one by one on one connection and what each step costs the client and the
// server is printed.
//
// The server comes from the environment that scripts/with-test-db exports (VESK_TEST_DB_PORT,
// _USER, _PASSWORD, _CA for TLS; _SOCKET for root, which raises max_connections when N needs
// more). With
// --servers the students are spread over the servers given in turn (the nodes of a cluster,
// scripts/galera): student i talks to server i mod k; the exam is created on the first. The
// check then runs on every server, each read waiting until its node has applied everything the
// cluster committed before it (wsrep_sync_wait), and the conflicts between nodes are counted.
// The run creates its own faculty, discipline, test and students. Exit status 0 when there were
// no errors and the check passed on every server, 77 when no server is given.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../bench_db.h"
#include "data/attempts_store.h"
#include "data/exam_store.h"
#include "data/tests_store.h"
#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "testing/scoring.h"
#include "testing/test_data.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGroups = 10;          // one question of each group per set
constexpr int kPerGroup = 3;         // questions per group: three sets without a repeat
constexpr int kAnswers = 4;          // answers per question, the first one correct
constexpr int kTries = 3;

std::string DriverName() {
  for (const auto& name : OdbcDriverNames()) {
    std::string upper = name;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("MYSQL") != std::string::npos || upper.find("MARIADB") != std::string::npos)
      return name;
  }
  return "MariaDB Unicode";
}

// "host:port" or the path of a socket.
void OpenClient(Connection& connection, const std::string& server) {
  const std::size_t colon = server.rfind(':');
  const std::string where =
      !server.empty() && server[0] == '/'
          ? "SERVER={localhost};SOCKET=" + server
          : "SERVER={" + server.substr(0, colon) + "};PORT=" +
                (colon == std::string::npos ? std::string("3306") : server.substr(colon + 1));
  // Over TLS as the program connects, verified against VESK_TEST_DB_CA (or --ca).
  connection.ConnectionString =
      WithTls("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=" + DriverName() + ";" +
                  where + ";DATABASE=ravn;COLUMN_SIZE_S32=1\"",
              BenchSetting("VESK_TEST_DB_CA"));
  connection.CommandTimeout = 120;
  connection.Open(BenchSetting("VESK_TEST_DB_USER", "vesk_desk"), BenchSetting("VESK_TEST_DB_PASSWORD", "vesk-desk-2026"));
}

int InsertId(Connection& connection) {
  Query query(connection);
  query.SetSQL("select LAST_INSERT_ID() as id");
  query.Open();
  return query.FieldByName("id").AsInteger();
}

// Raises the server's connection limit through root on the socket, when one is given.
void RaiseConnectionLimit(int needed) {
  const std::string socket = BenchSetting("VESK_TEST_DB_SOCKET");
  if (socket.empty()) return;
  Connection root;
  root.ConnectionString = "Provider=MSDASQL.1;Extended Properties=\"Driver=" + DriverName() +
                          ";SOCKET=" + socket + ";DATABASE=ravn\"";
  root.Open("root", "");
  if (Scalar(root, "select @@max_connections") < needed)
    Execute(root, "SET GLOBAL max_connections=" + std::to_string(needed));
}

struct TExam {
  int FacultyId = 0, DisciplineId = 0, GroupId = 0;
  int TestId = 0;
  int TestToId = 0;
  int DisToId = 0;
  std::vector<int> Accounts;
  std::vector<std::string> Sessions;  // each account's session key, opened for the run
};

// The fixture's rows and the check go through root on the server's socket (the client's account
// may only call the server's procedures): `socket`, or VESK_TEST_DB_SOCKET when it is empty; else
// through the client's account.
void OpenFixture(Connection& connection, const std::string& server, std::string socket = {}) {
  if (socket.empty()) socket = BenchSetting("VESK_TEST_DB_SOCKET");
  if (socket.empty()) return OpenClient(connection, server);
  connection.ConnectionString = "Provider=MSDASQL.1;Extended Properties=\"Driver=" + DriverName() +
                                ";SOCKET=" + socket + ";DATABASE=ravn;COLUMN_SIZE_S32=1\"";
  connection.Open("root", "");
}

// A session for every student, as the login opens one: the key here, its hash on the server.
void OpenSessions(Connection& db, TExam& exam) {
  for (const int account : exam.Accounts) exam.Sessions.push_back(WriteSessionRow(db, account, "STU"));
}

TExam CreateExam(Connection& db, int students) {
  TExam exam;
  const std::string tag = "examday-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(getpid());
  RunTransaction(db, [&] {
    exam = {};
    Execute(db, "insert into ravn.faculties(fname) values('" + tag + "')");
    const int faculty = exam.FacultyId = InsertId(db);
    Execute(db, "insert into ravn.disciplines(dname) values('" + tag + "')");
    const int discipline = exam.DisciplineId = InsertId(db);
    Execute(db, "insert into ravn.discipline_to(id_faculty, session, id_discipline, id_mark_type) values(" +
                 std::to_string(faculty) + ", 1, " + std::to_string(discipline) + ", 2)");
    exam.DisToId = InsertId(db);
    Execute(db, "insert into ravn.tests(test_name, qcount, test_time, id_discipline, try_count) values('" +
                 tag + "', " + std::to_string(kGroups) + ", 60, " + std::to_string(discipline) +
                 ", " + std::to_string(kTries) + ")");
    exam.TestId = InsertId(db);
    Execute(db, "insert into ravn.test_to(id_discipline_to, id_test) values(" +
                 std::to_string(exam.DisToId) + ", " + std::to_string(exam.TestId) + ")");
    exam.TestToId = InsertId(db);
    for (int g = 1; g <= kGroups; ++g)
      for (int k = 1; k <= kPerGroup; ++k) {
        Execute(db, "insert into ravn.test_quests(id_test, qtext, gr_num) values(" +
                     std::to_string(exam.TestId) + ", 'Question " + std::to_string(g) + "." +
                     std::to_string(k) + "', " + std::to_string(g) + ")");
        const int quest = InsertId(db);
        std::string sql = "insert into ravn.tq_answers(id_quest, atext, is_true) values";
        for (int a = 0; a < kAnswers; ++a)
          sql += std::string(a ? "," : "") + "(" + std::to_string(quest) + ", 'Answer " +
                 std::to_string(a + 1) + "', " + (a == 0 ? "1" : "0") + ")";
        Execute(db, sql);
      }
    // The students are not meant to log in: their hash is an arbitrary one. Sixteen zeros, the
    // hash of every password whose length leaves 3 when divided by 4, would let anyone in.
    Execute(db, "insert into ravn.`groups`(gname, id_faculty, cdate) values('" + tag + "', " +
                 std::to_string(faculty) + ", curdate())");
    const int group = exam.GroupId = InsertId(db);
    for (int i = 0; i < students; ++i) {
      Execute(db, "insert into ravn.accounts_list(aname, apsw, id_priv) values('" + tag + "-" +
                   std::to_string(i) + "', 'F00DF00DF00DF00D', 4)");
      exam.Accounts.push_back(InsertId(db));
      Execute(db, "insert into ravn.group_struct(id_account, id_group) values(" +
                   std::to_string(exam.Accounts.back()) + ", " + std::to_string(group) + ")");
    }
  });
  OpenSessions(db, exam);
  return exam;
}

// What a student marks. Each student has an ability drawn from a generator seeded with the
// student's number (the same run gives the same choices): the share of questions answered
// right, spread evenly from 0.15 to 1. A question not answered right gets, with equal chances,
// the wrong answer, both answers or nothing. Over ten questions the marks then cover 2 to 5,
// and the check sees failing students (no mark row) beside every passing mark.
class TStudentChoices {
 public:
  explicit TStudentChoices(int student) : Random(0x5EEDu + static_cast<unsigned>(student)) {
    Ability = std::uniform_real_distribution<double>(0.15, 1.0)(Random);
  }

  std::vector<int> Choose(const TLoadedQuestion& row) {
    if (row.Answers.empty()) return {};
    const int right = row.Answers.front().Id;
    const int wrong = row.Answers.back().Id;
    if (std::uniform_real_distribution<double>(0.0, 1.0)(Random) < Ability) return {right};
    switch (std::uniform_int_distribution<int>(0, 2)(Random)) {
      case 0: return {wrong};
      case 1: return {right, wrong};
      default: return {};
    }
  }

 private:
  std::mt19937 Random;
  double Ability = 0;
};

// The scoring rule: each question gives right / (correct answers + wrong marks); the score is
// the mean in percent, halves to the even neighbour.
int Score(const std::vector<std::pair<std::set<int>, std::vector<int>>>& questions) {
  if (questions.empty()) return 0;
  double total = 0;
  for (const auto& [correct, marked] : questions) {
    if (marked.empty()) continue;
    int right = 0, wrong = 0;
    for (int id : marked) (correct.count(id) ? right : wrong) += 1;
    total += double(right) / double(correct.size() + std::size_t(wrong));
  }
  return int(std::nearbyint(total / double(questions.size()) * 100));
}

// One student's run, in memory shared by all the processes: each student's process writes its
// own entry, the parent reads them all. Fixed size, no pointers.
struct TStudent {
  int Account = 0;
  int TryNum = 0;
  int MarkedCount = 0;
  int Marked[kGroups * 2] = {};  // a question gets at most two marks
  int Mark = 0;
  double StartMs = -1, FinishMs = -1;
  double StartCpuMs = 0, FinishCpuMs = 0;  // the student's own thread's CPU time
  static constexpr int kMaxSaves = 64;
  int SaveCount = 0;
  double SaveMs[kMaxSaves] = {};
  std::atomic<int> Reached{0};  // the last stage over: kConnected, kStarted, kFinished
  char Error[240] = {};

  std::vector<int> MarkedAnswers() const { return {Marked, Marked + MarkedCount}; }
};

constexpr int kConnected = 1, kStarted = 2, kSaved = 3, kFinished = 4;

// The instants at which the parent released the starts and the finishes (steady clock, the
// same in every process), in memory shared by all processes. With --spread MS student i of N
// begins MS * i / N milliseconds after them.
struct TRelease {
  std::atomic<long long> StartNs{0}, FinishNs{0};
  double SpreadMs = 0;
  int Students = 1;
  double AutosaveS = 0, EveryS = 20;
  bool Cold = false;  // --cold: the students' connections skip the login's preparation

  void WaitForTurn(int i, const std::atomic<long long>& releasedNs) const {
    const auto turn = Clock::time_point(std::chrono::nanoseconds(releasedNs.load())) +
                      std::chrono::microseconds(static_cast<long long>(SpreadMs * 1000.0 * i / Students));
    std::this_thread::sleep_until(turn);
  }
};

// How long the calling thread has waited, ready to run, for a core since it began (Linux's
// schedstat of the thread; 0 where there is none).
double RunQueueWaitMs() {
  std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
  if (file == nullptr) return 0;
  unsigned long long runNs = 0, waitNs = 0;
  const int read = std::fscanf(file, "%llu %llu", &runNs, &waitNs);
  std::fclose(file);
  return read == 2 ? double(waitNs) / 1e6 : 0;
}

// The staff's exam page read every PeriodS seconds on a thread of the main process while the
// exam runs (--page): how long each read took, the rows of the last one, the first error.
class TPageWatch {
 public:
  TPageWatch(const std::string& server, int testId, double periodS) : testId_(testId), periodS_(periodS) {
    OpenClient(db_, server);
    OpenBenchSession(db_, 1);  // the demo's administrator
    // Staff open the page before the students start: its first read, with which the page's
    // connection asks the server to run it before the students, is not one of the exam's.
    TExamStore(db_).Status({0, testId_, false});
  }
  void Start() {
    thread_ = std::thread([this] {
      auto next = Clock::now();
      while (!stop_.load()) {
        Read();
        next += std::chrono::microseconds(static_cast<long long>(periodS_ * 1e6));
        while (!stop_.load() && Clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  // Stops the reads and reads once more: the rows once everything is written.
  void Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    Read();
  }
  std::vector<double> Ms;
  // Of each read, how long the page's own thread was ready to run but waited for a core that
  // the students' processes held (this machine only: a staff desk is a computer of its own).
  std::vector<double> WaitMs;
  std::vector<TExamRow> Last;
  std::string Error;

 private:
  void Read() {
    const auto t0 = Clock::now();
    const double waited0 = RunQueueWaitMs();
    try {
      std::vector<TExamRow> rows = TExamStore(db_).Status({0, testId_, false});
      Ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      WaitMs.push_back(RunQueueWaitMs() - waited0);
      Last = std::move(rows);
    } catch (const std::exception& e) {
      if (Error.empty()) Error = e.what();
    }
  }
  Connection db_;
  int testId_;
  double periodS_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

double Percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(q * double(values.size())));
  return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

void PrintFigures(const char* name, std::span<const TStudent> students, double TStudent::*field,
                  double wallMs) {
  std::vector<double> values;
  for (const auto& s : students)
    if (s.*field >= 0) values.push_back(s.*field);
  std::printf("%-7s n=%zu  p50 %.0f ms  p95 %.0f ms  p99 %.0f ms  max %.0f ms  all done in %.0f ms\n",
              name, values.size(), Percentile(values, 0.50), Percentile(values, 0.95),
              Percentile(values, 0.99), values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()),
              wallMs);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time a process has used so far, in seconds (-1 when it cannot be read); the private
// server's, when scripts/with-test-db says where its pid file is.
double ProcessCpu(pid_t pid) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!stat) return -1;
  // Fields 14 and 15 are user and system time in clock ticks; the name (field 2) has no spaces.
  unsigned long long user = 0, system = 0;
  const bool parsed = std::fscanf(stat, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                                  &user, &system) == 2;
  std::fclose(stat);
  return parsed ? double(user + system) / double(sysconf(_SC_CLK_TCK)) : -1;
}

double ServerCpu() {
  const std::string dir = BenchSetting("VESK_TEST_DB_DIR");
  if (dir.empty()) return -1;
  std::FILE* pidFile = std::fopen((dir + "/mysqld.pid").c_str(), "r");
  if (!pidFile) return -1;
  int pid = 0;
  const bool read = std::fscanf(pidFile, "%d", &pid) == 1;
  std::fclose(pidFile);
  return read ? ProcessCpu(pid) : -1;
}

// Removes what CreateExam made (the students' sessions, attempts and marks go with their
// accounts), so that the lists of other programs on the same server do not show it.
void RemoveExam(Connection& db, const TExam& exam) {
  std::string accounts;
  for (const int a : exam.Accounts) accounts += (accounts.empty() ? "" : ",") + std::to_string(a);
  if (!accounts.empty()) {
    Execute(db, "delete from ravn.test_answers_from where id_account in (" + accounts + ")");
    Execute(db, "delete from ravn.group_struct where id_account in (" + accounts + ")");
    Execute(db, "delete from ravn.accounts_list where id in (" + accounts + ")");
  }
  Execute(db, "delete from ravn.`groups` where id=" + std::to_string(exam.GroupId));
  Execute(db, "delete from ravn.test_to where id=" + std::to_string(exam.TestToId));
  Execute(db, "delete from ravn.tests where id=" + std::to_string(exam.TestId));
  Execute(db, "delete from ravn.discipline_to where id=" + std::to_string(exam.DisToId));
  Execute(db, "delete from ravn.disciplines where id=" + std::to_string(exam.DisciplineId));
  Execute(db, "delete from ravn.faculties where id=" + std::to_string(exam.FacultyId));
}

// The check after the run, on a connection of its own: a list of what is wrong.
std::vector<std::string> Verify(Connection& db, const TExam& exam, std::span<const TStudent> students) {
  std::vector<std::string> faults;
  const std::string test = std::to_string(exam.TestId);
  const std::string ids = [&] {
    std::string list;
    for (int a : exam.Accounts) list += (list.empty() ? "" : ",") + std::to_string(a);
    return list;
  }();

  // The draw: kGroups questions per set, kTries sets, no question twice in one set.
  std::map<int, std::map<int, std::set<int>>> sets;  // account -> try -> question ids
  std::map<int, int> slots;
  {
    Query q(db);
    q.SetSQL("select tqt.id_account as a, tqt.try_num as t, tqt.id_test_quests as q from ravn.test_quests_to tqt "
             "join ravn.test_quests tq on tq.id=tqt.id_test_quests where tq.id_test=" + test +
             " and tqt.id_account in (" + ids + ")");
    for (q.Open(); !q.Eof(); q.Next()) {
      const int a = q.FieldByName("a").AsInteger();
      sets[a][q.FieldByName("t").AsInteger()].insert(q.FieldByName("q").AsInteger());
      ++slots[a];
    }
  }
  std::map<int, std::vector<int>> logs;  // account -> logged try numbers
  {
    Query q(db);
    q.SetSQL("select id_account as a, try_num as t from ravn.log_test_passing where id_test=" + test +
             " and id_account in (" + ids + ")");
    for (q.Open(); !q.Eof(); q.Next()) logs[q.FieldByName("a").AsInteger()].push_back(q.FieldByName("t").AsInteger());
  }
  std::map<int, std::vector<int>> answers;  // account -> marked answer ids of try 1
  {
    Query q(db);
    q.SetSQL("select id_account as a, id_answer as x, try_num as t from ravn.test_answers_from where id_test_to=" +
             std::to_string(exam.TestToId) + " and id_account in (" + ids + ")");
    for (q.Open(); !q.Eof(); q.Next()) {
      if (q.FieldByName("t").AsInteger() != 1) {
        faults.push_back("answers of attempt " + q.FieldByName("t").AsString() + " for account " + q.FieldByName("a").AsString());
        continue;
      }
      answers[q.FieldByName("a").AsInteger()].push_back(q.FieldByName("x").AsInteger());
    }
  }
  std::map<int, std::vector<int>> marks;
  {
    Query q(db);
    q.SetSQL("select id_account as a, mark as m from ravn.marks where id_discipline_to=" +
             std::to_string(exam.DisToId));
    for (q.Open(); !q.Eof(); q.Next()) marks[q.FieldByName("a").AsInteger()].push_back(q.FieldByName("m").AsInteger());
  }
  std::map<int, int> answerQuestion;  // answer id -> its question
  std::map<int, std::set<int>> correct;  // question -> correct answer ids
  {
    Query q(db);
    q.SetSQL("select a.id as x, a.id_quest as q, a.is_true as r from ravn.tq_answers a join ravn.test_quests tq "
             "on tq.id=a.id_quest where tq.id_test=" + test);
    for (q.Open(); !q.Eof(); q.Next()) {
      answerQuestion[q.FieldByName("x").AsInteger()] = q.FieldByName("q").AsInteger();
      if (q.FieldByName("r").AsInteger() == 1) correct[q.FieldByName("q").AsInteger()].insert(q.FieldByName("x").AsInteger());
    }
  }

  for (const auto& s : students) {
    const int a = s.Account;
    const std::string who = "account " + std::to_string(a) + ": ";
    if (slots[a] != kGroups * kTries) faults.push_back(who + std::to_string(slots[a]) + " drawn slots");
    for (int t = 1; t <= kTries; ++t)
      if (sets[a][t].size() != std::size_t(kGroups)) faults.push_back(who + "set " + std::to_string(t) + " has " + std::to_string(sets[a][t].size()) + " questions");
    if (logs[a] != std::vector<int>{1}) faults.push_back(who + std::to_string(logs[a].size()) + " log rows");
    std::vector<int> stored = answers[a], expected = s.MarkedAnswers();
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    if (stored != expected) faults.push_back(who + std::to_string(stored.size()) + " answers stored, " + std::to_string(expected.size()) + " marked");
    // The mark from what the database holds: the set of attempt 1 and the stored answers.
    std::map<int, std::vector<int>> byQuestion;
    for (int q : sets[a][1]) byQuestion[q];
    for (int x : answers[a]) byQuestion[answerQuestion[x]].push_back(x);
    std::vector<std::pair<std::set<int>, std::vector<int>>> scored;
    for (const auto& [q, marked] : byQuestion) scored.emplace_back(correct[q], marked);
    const int mark = MarkFromScore(Score(scored));
    const std::vector<int> expectedMarks = mark >= 3 ? std::vector<int>{mark} : std::vector<int>{};
    if (marks[a] != expectedMarks)
      faults.push_back(who + "mark " + (marks[a].empty() ? std::string("none") : std::to_string(marks[a][0])) +
                       ", the answers give " + std::to_string(mark));
  }
  return faults;
}


std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    if (comma > from) items.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  return items;
}

// Conflicts between the nodes of a cluster so far, as the node counts them: its own
// transactions refused at certification and those aborted to apply another node's (both reach
// the client as a deadlock). 0 on a server that is not a cluster node.
long long NodeConflicts(Connection& db) {
  Query q(db);
  q.SetSQL("show global status where Variable_name in ('wsrep_local_cert_failures', 'wsrep_local_bf_aborts')");
  long long conflicts = 0;
  for (q.Open(); !q.Eof(); q.Next()) conflicts += q.Fields(1).AsLargeInt();
  return conflicts;
}

bool IsClusterNode(Connection& db) {
  try {
    return Scalar(db, "select @@wsrep_on") == 1;
  } catch (const DbError&) {
    return false;  // a server built without the cluster's provider interface
  }
}

// A student's start and finish, on a connection of its own, each released by the parent closing
// the write end of a pipe (every process blocked reading it wakes at once).
void WaitForRelease(int pipeReadEnd) {
  char byte;
  while (read(pipeReadEnd, &byte, 1) < 0 && errno == EINTR) {
  }
}

void Record(TStudent& s, const char* stage, const std::exception& e) {
  if (s.Error[0] == 0) std::snprintf(s.Error, sizeof s.Error, "%s: %s", stage, e.what());
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The server's counters of statements since it started: every statement a client sent
// (Questions: plain ones and executions of prepared ones), the prepared ones, and commits.
struct TStatementCounts {
  long long Statements = 0, Prepared = 0, Commits = 0;
};

TStatementCounts StatementCounts(Connection& db) {
  Query q(db);
  q.SetSQL("show global status where Variable_name in ('Questions', 'Com_stmt_prepare', 'Handler_commit')");
  TStatementCounts counts;
  for (q.Open(); !q.Eof(); q.Next()) {
    const std::string name = q.Fields(0).AsString();
    const long long value = q.Fields(1).AsLargeInt();
    if (name == "Questions") counts.Statements = value;
    else if (name == "Com_stmt_prepare") counts.Prepared = value;
    else counts.Commits = value;
  }
  return counts;
}

// What each step of a start costs when one student runs it alone on an idle server: the steps
// of K students' starts run one after another on one connection, step by step, and the CPU time
// of this thread and of the server per step is printed (the server's in clock ticks, so K should
// be in the hundreds), with a select that reads nothing and an empty transaction for scale. The
// statements per step are the server's own count (the reading of the count on a connection of
// its own adds one statement per K).
void PrintStartCosts(const TExam& exam, const std::string& server, int repeats) {
  Connection db, counter;
  OpenClient(db, server);
  OpenClient(counter, server);
  const auto measure = [&](const char* step, const std::function<void(int account)>& run) {
    const TStatementCounts before = StatementCounts(counter);
    const double client = ThreadCpuMs(), serverCpu = ServerCpu();
    for (int k = 0; k < repeats; ++k) {
      db.Session = exam.Sessions[std::size_t(k)];
      run(exam.Accounts[std::size_t(k)]);
    }
    const double clientUs = (ThreadCpuMs() - client) * 1e3 / repeats;
    const double serverUs = (ServerCpu() - serverCpu) * 1e6 / repeats;
    const TStatementCounts after = StatementCounts(counter);
    std::printf("%-28s client %5.0f us  server %5.0f us  statements %4.1f (prepared %3.1f)  commits %3.1f\n", step,
                clientUs, serverUs, double(after.Statements - before.Statements - 1) / repeats,
                double(after.Prepared - before.Prepared) / repeats, double(after.Commits - before.Commits) / repeats);
  };
  std::printf("one student at a time, %d times each (CPU per step)\n", repeats);
  std::map<int, int> firstAnswer;  // account -> an answer of its set, for the saves
  measure("attempt_next_try (ask, draw)", [&](int) {
    if (TAttemptsStore(db).NextTry(exam.TestToId) != 1) throw DbError(std::string("not the first attempt"));
  });
  measure("attempt_begin (claim, load)", [&](int account) {
    const TLoadedTest test = TTestsStore(db).BeginAttempt(exam.TestToId, 1);
    if (test.Questions.empty()) throw DbError(std::string("no test"));
    firstAnswer[account] = test.Questions.front().Answers.front().Id;
  });
  measure("attempt_load (a resume)", [&](int) {
    TLoadedTest test;
    if (!TTestsStore(db).FetchAttempt(exam.TestToId, 1, test) || test.Questions.empty()) throw DbError(std::string("no test"));
  });
  measure("attempt_save (a tick)", [&](int account) { TAttemptsStore(db).SaveTick(exam.TestToId, 1, firstAnswer[account], true); });
  measure("attempt_finish (with the key)", [&](int) {
    std::vector<TLoadedQuestion> keyed;
    TAttemptsStore(db).Finish(exam.TestToId, 1, &keyed);
    if (keyed.empty()) throw DbError(std::string("no key after the finish"));
  });
  measure("for scale: select 1", [&](int) { Scalar(db, "select 1"); });
}

// Students log in one after another (on exam day they come in over minutes; a thousand
// handshakes in the same instant time out in part), so a process's students connect in turn.
void RunStudent(int i, TStudent& s, const TExam& exam, const std::string& server, std::mutex& connecting,
                int startPipe, int savePipe, int finishPipe, const TRelease& release) {
  std::unique_ptr<Connection> db;
  try {
    std::lock_guard lock(connecting);
    db = std::make_unique<Connection>();
    OpenClient(*db, server);
  } catch (const std::exception& e) {
    Record(s, "connect", e);
  }
  // The cabinet prepares the start's and the finish's procedures at login (unless --cold).
  if (db) db->Session = exam.Sessions[std::size_t(i)];
  if (db && !release.Cold && s.Error[0] == 0) try {
      TAttemptsStore(*db).Prepare();
    } catch (const std::exception& e) {
      Record(s, "prepare", e);
    }
  // The program asks the server for the attempt's number before it asks the student whether to
  // start; the students then press "Yes" at once.
  int tryNum = 0;
  if (db && s.Error[0] == 0) try {
      tryNum = TAttemptsStore(*db).NextTry(exam.TestToId);
    } catch (const std::exception& e) {
      Record(s, "ask", e);
    }
  s.Reached = kConnected;
  WaitForRelease(startPipe);
  release.WaitForTurn(i, release.StartNs);
  std::vector<TLoadedQuestion> questions;
  const auto started = Clock::now();
  const double startCpu = ThreadCpuMs();
  if (s.Error[0] == 0) try {
      TLoadedTest test = TTestsStore(*db).BeginAttempt(exam.TestToId, tryNum);
      if (test.Questions.empty()) throw DbError(std::string("no test"));
      s.TryNum = tryNum;
      questions = std::move(test.Questions);
      s.StartMs = Ms(Clock::now() - started);
    } catch (const std::exception& e) {
      Record(s, "start", e);
    }
  s.StartCpuMs = ThreadCpuMs() - startCpu;

  // The student's choices, made now (the student has no key: the check compares the server's
  // marks with what the stored answers give).
  std::vector<int> marked;
  TStudentChoices choices(i);
  for (const TLoadedQuestion& question : questions) {
    const auto chosen = choices.Choose(question);
    marked.insert(marked.end(), chosen.begin(), chosen.end());
  }
  s.Reached = kStarted;
  // The ticks, between the start and the finish. With --autosave, a tick every EveryS seconds for
  // AutosaveS seconds, each a save on the server timed (the student's ticks go in turn, then the
  // first again: a repeated save changes nothing); without it, every tick at once, untimed (a
  // test's ticks come over its time, not at its finish).
  WaitForRelease(savePipe);
  if (s.Error[0] == 0 && !marked.empty()) try {
      TAttemptsStore attempts(*db);
      if (release.AutosaveS > 0) {
        std::mt19937 random(0xA5u + static_cast<unsigned>(i));
        const auto first = Clock::now() + std::chrono::milliseconds(
                               std::uniform_int_distribution<int>(0, int(release.EveryS * 1000))(random));
        const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long long>(release.AutosaveS * 1000));
        for (int n = 0;; ++n) {
          const auto at = first + std::chrono::milliseconds(static_cast<long long>(release.EveryS * 1000 * n));
          if (at >= end || s.SaveCount >= TStudent::kMaxSaves) break;
          std::this_thread::sleep_until(at);
          const auto saving = Clock::now();
          attempts.SaveTick(exam.TestToId, s.TryNum, marked[std::size_t(n) % marked.size()], true);
          s.SaveMs[s.SaveCount++] = Ms(Clock::now() - saving);
        }
      }
      // The ticks the autosave did not reach, as a student's last ticks before the finish.
      for (std::size_t k = std::min<std::size_t>(std::size_t(s.SaveCount), marked.size()); k < marked.size(); ++k)
        attempts.SaveTick(exam.TestToId, s.TryNum, marked[k], true);
    } catch (const std::exception& e) {
      Record(s, "save", e);
    }
  s.Reached = kSaved;
  WaitForRelease(finishPipe);
  release.WaitForTurn(i, release.FinishNs);
  const auto finishing = Clock::now();
  const double finishCpu = ThreadCpuMs();
  if (s.Error[0] == 0) try {
      if (marked.size() > std::size(s.Marked)) throw DbError(std::string("more answers marked than the run keeps"));
      std::copy(marked.begin(), marked.end(), s.Marked);
      s.MarkedCount = int(marked.size());
      // As the program finishes: the result and the key its review shows.
      std::vector<TLoadedQuestion> keyed;
      s.Mark = TAttemptsStore(*db).Finish(exam.TestToId, s.TryNum, &keyed).Mark;
      if (keyed.size() != std::size_t(kGroups)) throw DbError(std::string("no key of every question after the finish"));
      s.FinishMs = Ms(Clock::now() - finishing);
    } catch (const std::exception& e) {
      Record(s, "finish", e);
    }
  s.FinishCpuMs = ThreadCpuMs() - finishCpu;
  db.reset();
  s.Reached = kFinished;
}

// The students' processes, and the parent's view of them: which are still running.
struct TStudentProcesses {
  std::vector<pid_t> Pids;
  std::vector<int> FirstStudent;  // of each process; the process runs up to the next one's first

  // Reaps the processes that have ended; a student whose process ended (a crash included)
  // counts as past every stage.
  void Reap(TStudent* students, int count) {
    for (;;) {
      int status = 0;
      const pid_t pid = waitpid(-1, &status, WNOHANG);
      if (pid <= 0) return;
      const std::size_t p = std::size_t(std::find(Pids.begin(), Pids.end(), pid) - Pids.begin());
      if (p == Pids.size()) continue;
      const int last = p + 1 < Pids.size() ? FirstStudent[p + 1] : count;
      for (int i = FirstStudent[p]; i < last; ++i) {
        if (students[i].Reached < kFinished && students[i].Error[0] == 0)
          std::snprintf(students[i].Error, sizeof students[i].Error, "its process ended (status %d) before it finished", status);
        students[i].Reached = kFinished;
      }
    }
  }

  // Looks at the students every half millisecond and for ended processes every 50 ms: asking
  // the kernel about a thousand children is work that would take the cores from the run.
  void WaitUntilAllReached(TStudent* students, int count, int stage) {
    for (int round = 0;; ++round) {
      if (round % 100 == 0) Reap(students, count);
      bool all = true;
      for (int i = 0; i < count && all; ++i) all = students[i].Reached >= stage;
      if (all) return;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  int count = 20;
  int perProcess = 1;
  double spreadMs = 1000;
  int costs = 0;
  double autosaveS = 0, everyS = 20, pageS = 0;
  bool cold = false;
  std::vector<std::string> servers, sockets;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--students") count = std::atoi(argv[i + 1]);
    else if (name == "--per-process") perProcess = std::atoi(argv[i + 1]);
    else if (name == "--spread") spreadMs = std::atof(argv[i + 1]);
    else if (name == "--servers") servers = SplitList(argv[i + 1]);
    else if (name == "--sockets") sockets = SplitList(argv[i + 1]);
    else if (name == "--costs") costs = std::atoi(argv[i + 1]);
    else if (name == "--autosave") autosaveS = std::atof(argv[i + 1]);
    else if (name == "--every") everyS = std::atof(argv[i + 1]);
    else if (name == "--page") pageS = std::atof(argv[i + 1]);
    else if (name == "--cold") cold = std::atoi(argv[i + 1]) != 0;
    // The CA certificate the servers are verified against; the student processes inherit it.
    else if (name == "--ca") setenv("VESK_TEST_DB_CA", argv[i + 1], 1);
  }
  if (count < 1 || perProcess < 1 || spreadMs < 0 || costs < 0 || costs > count || autosaveS < 0 || everyS <= 0 || pageS < 0) {
    std::fprintf(stderr, "usage: examday [--students N] [--per-process K] [--spread MS] [--servers HOST:PORT|SOCKET,...] [--ca CA.pem] [--costs K<=N] (under scripts/with-test-db or beside scripts/galera)\n");
    return 2;
  }
  if (servers.empty()) {
    if (BenchSetting("VESK_TEST_DB_PORT").empty()) {
      std::fprintf(stderr, "examday: no server: VESK_TEST_DB_PORT is not set (run under scripts/with-test-db)\n");
      return 77;  // skipped
    }
    servers.push_back("127.0.0.1:" + BenchSetting("VESK_TEST_DB_PORT"));
  }
  try {
    RaiseConnectionLimit(count + 50);
    TExam exam;
    {
      Connection admin;
      OpenFixture(admin, servers[0], sockets.empty() ? std::string() : sockets[0]);
      exam = CreateExam(admin, count);
    }
    if (costs > 0) {
      PrintStartCosts(exam, servers[0], costs);
      return 0;
    }

    // The students' entries live in memory that the processes share.
    void* shared = mmap(nullptr, sizeof(TStudent) * std::size_t(count), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) throw std::runtime_error("no shared memory for the students");
    TStudent* students = new (shared) TStudent[count];
    for (int i = 0; i < count; ++i) students[i].Account = exam.Accounts[i];
    void* sharedRelease = mmap(nullptr, sizeof(TRelease), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (sharedRelease == MAP_FAILED) throw std::runtime_error("no shared memory for the release");
    TRelease* release = new (sharedRelease) TRelease;
    release->SpreadMs = spreadMs;
    release->Students = count;
    release->AutosaveS = autosaveS;
    release->EveryS = everyS;
    release->Cold = cold;

    // Each student runs in a process of its own, as on exam day, where every student has the
    // program on a computer of their own (with --per-process K, K students share a process, one
    // thread each). The process is forked while this one holds no connection.
    int startPipe[2], savePipe[2], finishPipe[2];
    if (pipe(startPipe) != 0 || pipe(savePipe) != 0 || pipe(finishPipe) != 0) throw std::runtime_error("no pipe");
    std::fflush(nullptr);
    TStudentProcesses processes;
    for (int first = 0; first < count; first += perProcess) {
      const int last = std::min(count, first + perProcess);
      const pid_t pid = fork();
      if (pid < 0) throw std::runtime_error("fork failed after " + std::to_string(first) + " students");
      if (pid == 0) {
        close(startPipe[1]);
        close(savePipe[1]);
        close(finishPipe[1]);
        std::mutex connecting;
        const auto run = [&](int i) {
          RunStudent(i, students[i], exam, servers[std::size_t(i) % servers.size()], connecting,
                     startPipe[0], savePipe[0], finishPipe[0], *release);
        };
        // The process's last student runs on its main thread, the others on threads of their own.
        std::vector<std::thread> threads;
        for (int i = first; i + 1 < last; ++i) threads.emplace_back(run, i);
        run(last - 1);
        for (auto& t : threads) t.join();
        _exit(0);
      }
      processes.Pids.push_back(pid);
      processes.FirstStudent.push_back(first);
      processes.WaitUntilAllReached(students, last, kConnected);
    }
    close(startPipe[0]);
    close(savePipe[0]);
    close(finishPipe[0]);

    std::vector<std::unique_ptr<Connection>> nodes;  // one per server, for the counts and the check
    std::vector<long long> conflictsBefore;
    for (const auto& server : servers) {
      nodes.push_back(std::make_unique<Connection>());
      // The check reads the tables: root on each server's socket (--sockets), or on the first's.
      const std::size_t n = nodes.size() - 1;
      if (n < sockets.size()) OpenFixture(*nodes.back(), server, sockets[n]);
      else if (n == 0) OpenFixture(*nodes.back(), server);
      else OpenClient(*nodes.back(), server);
      conflictsBefore.push_back(NodeConflicts(*nodes.back()));
    }

    std::unique_ptr<TPageWatch> page;
    if (pageS > 0) page = std::make_unique<TPageWatch>(servers.front(), exam.TestId, pageS);

    const double serverBefore = ServerCpu();
    if (page) page->Start();
    const auto startWall = Clock::now();
    release->StartNs = std::chrono::duration_cast<std::chrono::nanoseconds>(startWall.time_since_epoch()).count();
    close(startPipe[1]);
    processes.WaitUntilAllReached(students, count, kStarted);
    const double startAll = Ms(Clock::now() - startWall);
    const double serverStarted = ServerCpu();
    close(savePipe[1]);
    processes.WaitUntilAllReached(students, count, kSaved);
    const double serverSaved = ServerCpu();
    const auto finishWall = Clock::now();
    release->FinishNs = std::chrono::duration_cast<std::chrono::nanoseconds>(finishWall.time_since_epoch()).count();
    close(finishPipe[1]);
    processes.WaitUntilAllReached(students, count, kFinished);
    const double finishAll = Ms(Clock::now() - finishWall);
    const double serverFinished = ServerCpu();
    if (page) page->Stop();

    const std::span<const TStudent> all(students, std::size_t(count));
    std::printf("students %d in %zu processes, test %d (%d questions per set, %d sets), starts and finishes "
                "released %s\n", count, processes.Pids.size(), exam.TestId, kGroups, kTries,
                spreadMs > 0 ? ("over " + std::to_string(int(spreadMs)) + " ms").c_str() : "at one instant");
    PrintFigures("start", all, &TStudent::StartMs, startAll);
    if (autosaveS > 0) {
      std::vector<double> saves;
      for (const auto& st : all)
        for (int k = 0; k < st.SaveCount; ++k) saves.push_back(st.SaveMs[k]);
      std::printf("save    n=%zu  p50 %.1f ms  p95 %.1f ms  p99 %.1f ms  max %.1f ms", saves.size(),
                  Percentile(saves, 0.50), Percentile(saves, 0.95), Percentile(saves, 0.99),
                  saves.empty() ? 0.0 : *std::max_element(saves.begin(), saves.end()));
      if (serverBefore >= 0 && !saves.empty())
        std::printf("  server cpu per save %.0f us", (serverSaved - serverStarted) * 1e6 / double(saves.size()));
      std::printf("\n");
    }
    PrintFigures("finish", all, &TStudent::FinishMs, finishAll);
    double startCpu = 0, finishCpu = 0;
    for (const auto& s : all) {
      startCpu += s.StartCpuMs / 1e3;
      finishCpu += s.FinishCpuMs / 1e3;
    }
    std::printf("cpu: start students %.2f s", startCpu);
    if (serverBefore >= 0) std::printf(" server %.2f s", serverStarted - serverBefore);
    std::printf(", finish students %.2f s", finishCpu);
    if (serverBefore >= 0) std::printf(" server %.2f s", serverFinished - serverSaved);
    std::printf("\n");
    int errors = 0;
    for (const auto& s : all)
      if (s.Error[0] != 0) {
        if (++errors <= 10) std::printf("error: account %d: %s\n", s.Account, s.Error);
      }
    std::printf("errors %d\n", errors);
    int marks[6] = {};
    for (const auto& s : all)
      if (s.Error[0] == 0 && s.Mark >= 2 && s.Mark <= 5) ++marks[s.Mark];
    std::printf("marks: 2 x%d, 3 x%d, 4 x%d, 5 x%d\n", marks[2], marks[3], marks[4], marks[5]);
    std::size_t pageFaults = 0;
    if (page) {
      std::printf("page    n=%zu  p50 %.1f ms  p95 %.1f ms  p99 %.1f ms  max %.1f ms  (every %.0f s)\n", page->Ms.size(),
                  Percentile(page->Ms, 0.50), Percentile(page->Ms, 0.95), Percentile(page->Ms, 0.99),
                  page->Ms.empty() ? 0.0 : *std::max_element(page->Ms.begin(), page->Ms.end()), pageS);
      std::printf("page's own wait for a core  p50 %.1f ms  p99 %.1f ms  max %.1f ms\n", Percentile(page->WaitMs, 0.50),
                  Percentile(page->WaitMs, 0.99),
                  page->WaitMs.empty() ? 0.0 : *std::max_element(page->WaitMs.begin(), page->WaitMs.end()));
      // The page's last rows against the students' own count: one row each, ended, with the mark.
      int started = 0, ended = 0, pageMarks[6] = {};
      for (const TExamRow& row : page->Last) {
        ++started;
        if (!row.Ended) continue;
        ++ended;
        if (row.Mark >= 2 && row.Mark <= 5) ++pageMarks[row.Mark];
      }
      const bool agree = started == count && ended == count - errors &&
                         std::equal(std::begin(marks) + 2, std::end(marks), std::begin(pageMarks) + 2);
      std::printf("page at the end: started %d, finished %d, marks 2 x%d, 3 x%d, 4 x%d, 5 x%d: %s\n", started, ended,
                  pageMarks[2], pageMarks[3], pageMarks[4], pageMarks[5],
                  agree ? "agrees with the students" : "DISAGREES with the students");
      if (!page->Error.empty()) std::printf("page error: %s\n", page->Error.c_str());
      pageFaults = (agree ? 0 : 1) + (page->Error.empty() ? 0 : 1);
    }

    // Every server is checked on its own. A cluster node answers each read of the check only
    // after it has applied everything the cluster committed before the read: the check sees the
    // settled cluster, not a node still applying the others' last writes.
    std::size_t allFaults = 0;
    for (std::size_t n = 0; n < servers.size(); ++n) {
      Connection& node = *nodes[n];
      const std::string name = servers.size() > 1 ? " on " + servers[n] : "";
      if (IsClusterNode(node)) {
        Execute(node, "SET SESSION wsrep_sync_wait=1");
        std::printf("conflicts between nodes%s: %lld\n", name.c_str(), NodeConflicts(node) - conflictsBefore[n]);
      }
      const auto faults = Verify(node, exam, all);
      for (std::size_t i = 0; i < faults.size() && i < 20; ++i) std::printf("check%s: %s\n", name.c_str(), faults[i].c_str());
      std::printf("check%s: %s (%zu faults)\n", name.c_str(), faults.empty() ? "passed" : "FAILED", faults.size());
      allFaults += faults.size();
    }
    RemoveExam(*nodes.front(), exam);
    return errors == 0 && allFaults == 0 && pageFaults == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "examday: %s\n", e.what());
    return 1;
  }
}
