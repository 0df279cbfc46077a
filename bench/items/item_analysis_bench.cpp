// bench_items: the item analysis of a test of 300 questions (30 groups of 10, 4 answers each,
// 30 per set) with 20,000 stored attempts (10,000 students x 2 tries): the rows read through
// the store (TStoredAttemptsStore::TestAttempts) and the statistics (AnalyseItems), then the whole sheet
// (ReportItemAnalysis into a file), against the peer script item_analysis_peer.py (pandas and
// numpy on the same rows fetched with the mariadb client), in the same run on the same server.
// Prints the best of the runs of each part and the ratio ours / peer.
//
// Run it beside the private test server: scripts/with-test-db build/release/bench/bench_items
// (it reads VESK_TEST_DB_PORT, _SOCKET, _USER, _PASSWORD; the rows it makes, written and removed
// by the server's root, are gone afterwards; the administrator's session it opens for the store
// stays in sessions until it expires).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "../bench_db.h"
#include "data/stored_attempts_store.h"
#include "reports/item_report.h"

namespace {

constexpr int kGroups = 30, kPerGroup = 10, kAnswers = 4, kStudents = 10000, kTries = 2, kRuns = 3;

double BestSeconds(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

struct TMade {
  int Test = 0, Faculty = 0, Discipline = 0, DisTo = 0;
  long long FirstAccount = 0;
};

// The test, its students, their sets, start rows and answers, made by the server from number
// sequences: slot g of a set takes question (account * 7 + try * 13 + g) mod 10 of group g; a
// student of ability (account * 13 + try * 7) mod 100 answers a question of difficulty
// (question * 37) mod 100 right when the ability is at least the difficulty, otherwise picks
// one of the wrong answers, and leaves one slot in eleven empty.
TMade Make(Connection& db) {
  TMade made;
  made.Faculty = int((Execute(db, "insert into ravn.faculties(fname) values ('bench_items')"),
                      Scalar(db, "select LAST_INSERT_ID()")));
  made.Discipline = int((Execute(db, "insert into ravn.disciplines(dname) values ('bench_items')"),
                         Scalar(db, "select LAST_INSERT_ID()")));
  const std::string f = std::to_string(made.Faculty), d = std::to_string(made.Discipline);
  Execute(db, "insert into ravn.discipline_to(id_faculty, session, id_discipline, id_mark_type) values (" + f +
                  ", 1, " + d + ", 2)");
  made.DisTo = int(Scalar(db, "select LAST_INSERT_ID()"));
  Execute(db, "insert into ravn.tests(test_name, qcount, test_time, id_discipline, try_count) values "
              "('Тест для замера анализа', " + std::to_string(kGroups) + ", 60, " + d + ", 3)");
  made.Test = int(Scalar(db, "select LAST_INSERT_ID()"));
  const std::string t = std::to_string(made.Test);
  Execute(db, "insert into ravn.test_to(id_discipline_to, id_test) values (" + std::to_string(made.DisTo) + ", " + t + ")");
  const std::string testTo = std::to_string(Scalar(db, "select LAST_INSERT_ID()"));
  Execute(db, "insert into ravn.test_quests(id_test, qtext, gr_num) select " + t +
                  ", concat('Вопрос ', seq, ': что получится, если сложить два и два и умножить на три?'), "
                  "(seq - 1) div " + std::to_string(kPerGroup) + " + 1 from seq_1_to_" +
                  std::to_string(kGroups * kPerGroup) + " order by seq");
  Execute(db, "insert into ravn.tq_answers(id_quest, atext, is_true) select q.id, concat('Ответ ', s.seq), s.seq = 1 "
              "from ravn.test_quests q join seq_1_to_" + std::to_string(kAnswers) + " s where q.id_test=" + t +
              " order by q.id, s.seq");
  Execute(db, "insert into ravn.accounts_list(aname, apsw, id_priv) select concat('bench_items_', seq), "
              "'1234567890abcdef', 4 from seq_1_to_" + std::to_string(kStudents) + " order by seq");
  made.FirstAccount = Scalar(db, "select min(id) from ravn.accounts_list where aname like 'bench\\_items\\_%'");
  const std::string accounts = "(select id from ravn.accounts_list where aname like 'bench\\_items\\_%')";
  const std::string first = std::to_string(Scalar(db, "select min(id) from ravn.test_quests where id_test=" + t));
  Execute(db, "insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) select " + t +
                  ", a.id, s.seq, now() from " + accounts + " a join seq_1_to_" + std::to_string(kTries) + " s");
  Execute(db, "insert into ravn.test_quests_to(id_test_quests, id_account, try_num) select q.id, a.id, s.seq from " +
                  accounts + " a join seq_1_to_" + std::to_string(kTries) + " s join ravn.test_quests q on q.id_test=" +
                  t + " and (q.id - " + first + ") mod " + std::to_string(kPerGroup) + " = (a.id * 7 + s.seq * 13 + "
                  "q.gr_num) mod " + std::to_string(kPerGroup) + " order by a.id, s.seq, q.gr_num");
  Execute(db, "insert into ravn.test_answers_from(id_answer, try_num, id_account, id_test_to) select "
              "(select min(an.id) from ravn.tq_answers an where an.id_quest=x.id_test_quests) + case when "
              "(x.id_account * 13 + x.try_num * 7) mod 100 >= (x.id_test_quests * 37) mod 100 then 0 else 1 + "
              "(x.id_account + x.id_test_quests) mod 3 end, x.try_num, x.id_account, " + testTo +
              " from ravn.test_quests_to x join ravn.test_quests q on q.id=x.id_test_quests where q.id_test=" + t +
              " and (x.id_account + x.id_test_quests + x.try_num) mod 11 <> 0");
  return made;
}

void Remove(Connection& db, const TMade& made) {
  Execute(db, "delete from ravn.accounts_list where aname like 'bench\\_items\\_%'");
  if (made.Test) Execute(db, "delete from ravn.tests where id=" + std::to_string(made.Test));
  if (made.DisTo) Execute(db, "delete from ravn.discipline_to where id=" + std::to_string(made.DisTo));
  if (made.Discipline) Execute(db, "delete from ravn.disciplines where id=" + std::to_string(made.Discipline));
  if (made.Faculty) Execute(db, "delete from ravn.faculties where id=" + std::to_string(made.Faculty));
}

}  // namespace

int main(int argc, char** argv) {
  if (BenchSetting("VESK_TEST_DB_PORT").empty()) {
    std::fprintf(stderr, "bench_items: run it under scripts/with-test-db (VESK_TEST_DB_PORT is not set)\n");
    return 1;
  }
  const std::string peer = argc > 1 ? argv[1] : VESK_BENCH_SOURCE "/item_analysis_peer.py";
  Connection db, root;
  TMade made;
  int code = 0;
  try {
    OpenBenchDb(db);
    OpenBenchSession(db, 1);
    OpenBenchDbAsRoot(root);
    Remove(root, made);  // what an interrupted run left
    const auto makeStart = std::chrono::steady_clock::now();
    made = Make(root);
    std::printf("test: %d questions (%d groups of %d, %d answers), %d attempts (%d students x %d); made in %.1f s\n",
                kGroups * kPerGroup, kGroups, kPerGroup, kAnswers, kStudents * kTries, kStudents, kTries,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - makeStart).count());
    std::optional<TTestAttempts> rows;
    const double read = BestSeconds([&] { rows = TStoredAttemptsStore(db).TestAttempts(made.Test); });
    TItemAnalysis analysis;
    const double stats = BestSeconds([&] { analysis = AnalyseItems(*rows); });
    const std::string out = std::filesystem::temp_directory_path() / "bench_items.xlsx";
    TReportDelivery delivery;
    delivery.OutFile = out;
    delivery.Show = false;
    const double sheet = BestSeconds([&] { ReportItemAnalysis(db, made.Test, delivery, ProgramFolder()); });
    std::filesystem::remove(out);
    double facilitySum = 0, discriminationSum = 0;
    for (const TItemQuestionStats& q : analysis.Questions) {
      facilitySum += q.Facility.value_or(0);
      discriminationSum += q.Discrimination.value_or(0);
    }
    std::printf("ours: read %.1f ms, statistics %.1f ms, together %.1f ms; whole sheet %.1f ms "
                "(facility_sum=%.6f discrimination_sum=%.6f alpha=%.6f)\n",
                read * 1000, stats * 1000, (read + stats) * 1000, sheet * 1000, facilitySum, discriminationSum,
                analysis.Alpha.value_or(-1));
    // The peer, best of the same number of runs.
    double peerFetch = 1e9, peerStats = 1e9;
    std::string peerLine;
    for (int i = 0; i < kRuns; ++i) {
      const std::string command = "/usr/bin/python3 " + peer + " " + std::to_string(made.Test);
      FILE* pipe = popen(command.c_str(), "r");
      if (!pipe) throw std::runtime_error("cannot run the peer");
      char line[512] = {};
      const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
      if (pclose(pipe) != 0 || !got) throw std::runtime_error("the peer failed: " + command);
      double fetch = 0, computed = 0;
      if (std::sscanf(line, "peer fetch_ms=%lf stats_ms=%lf", &fetch, &computed) != 2)
        throw std::runtime_error(std::string("the peer said: ") + line);
      peerFetch = std::min(peerFetch, fetch / 1000);
      peerStats = std::min(peerStats, computed / 1000);
      peerLine = line;
    }
    std::printf("%s", peerLine.c_str());
    std::printf("peer: fetch %.1f ms, statistics %.1f ms, together %.1f ms\n", peerFetch * 1000, peerStats * 1000,
                (peerFetch + peerStats) * 1000);
    std::printf("ratio ours / peer: statistics %.3f, read %.3f, together %.3f\n", stats / peerStats, read / peerFetch,
                (read + stats) / (peerFetch + peerStats));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_items: %s\n", e.what());
    code = 1;
  }
  try {
    if (root.Connected()) Remove(root, made);
  } catch (const std::exception&) {
  }
  return code;
}
