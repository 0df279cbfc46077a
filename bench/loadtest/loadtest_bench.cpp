// bench_loadtest: loading a test into the tree (TVeskTest::LoadTest) against a bare fetch of the
// same rows through the data layer (five plain selects of them, every field read), in the same
// run on the same server. The test: 300 questions of 4 answers, a BMP picture on every
// tenth question and every tenth answer; loaded whole (viewing) and as a stored 40-question
// attempt. Prints the statements each load executed (the server's session counters Com_select
// and Questions), the best time of several runs of each side, and the ratio load / fetch
// (target: at most 2).
//
// Run it beside the private test server: scripts/with-test-db build/release/bench/bench_loadtest
// (it reads VESK_TEST_DB_PORT, _USER, _PASSWORD). The load runs as the program's, on the client's
// account in a session of the demo administrator; the test's rows and the bare fetch, which the
// client's account may not read, go through the server's root over the same TLS path; the test
// is removed afterwards.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../bench_db.h"
#include "platform/text/encoding.h"
#include "views/test.h"

namespace {

constexpr int kQuestions = 300, kAnswers = 4, kPictureEvery = 10, kSetSize = 40, kRuns = 15;
constexpr int kAccount = 101;  // a demo student

// A 96 x 64 24-bit BMP (18 kB), as the import stores pictures.
std::string Picture() {
  const int w = 96, h = 64, row = w * 3;
  std::string out = "BM";
  auto put = [&out](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
  };
  put(54 + row * h, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(w, 4);
  put(h, 4);
  put(1, 2);
  put(24, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(((x * 2) << 16) | ((y * 3) << 8) | 0x80, 3);
  return out;
}

int MakeTest(Connection& db, const std::string& picture) {
  Execute(db, "INSERT INTO ravn.tests(test_name, test_note, qcount, test_time, id_discipline, try_count) "
              "VALUES('Тест для замера загрузки', 'bench_loadtest', 40, 60, 1, 3)");
  const int testId = int(Scalar(db, "SELECT LAST_INSERT_ID()"));
  int answerNo = 0;
  for (int q = 1; q <= kQuestions; ++q) {
    const bool questionPicture = q % kPictureEvery == 0;
    // A picture stands at its placeholder character, the text's last, as the import stores it:
    // the position counts characters, not bytes.
    const std::string questionText = "Вопрос номер " + std::to_string(q) +
                                     ": какой из ответов ниже верен? Текст вопроса длиной в одну строку или две" +
                                     (questionPicture ? " \x01" : "");
    Execute(db, "INSERT INTO ravn.test_quests(id_test, qtext, gr_num) VALUES(" + std::to_string(testId) + ", '" +
                    questionText + "', " + std::to_string(q % 4) + ")");
    const int questionId = int(Scalar(db, "SELECT LAST_INSERT_ID()"));
    if (questionPicture) {
      Command image(db);
      image.SetSQL("INSERT INTO ravn.test_quests_img(id_quest, img, letter) VALUES(:q, :img, :letter)");
      image.SetIntegerParam("letter", int(CharCount(questionText)));
      image.SetIntegerParam("q", questionId);
      image.SetBlobParam("img", picture);
      image.Execute();
    }
    for (int a = 1; a <= kAnswers; ++a) {
      const bool answerPicture = ++answerNo % kPictureEvery == 0;
      const std::string answerText = "Ответ " + std::to_string(a) + " на вопрос " + std::to_string(q) +
                                     (answerPicture ? " \x01" : "");
      Execute(db, "INSERT INTO ravn.tq_answers(id_quest, atext, is_true) VALUES(" + std::to_string(questionId) + ", '" +
                      answerText + "', " + (a == 1 || (q % 5 == 0 && a == 2) ? "1" : "0") + ")");
      if (answerPicture) {
        Command image(db);
        image.SetSQL("INSERT INTO ravn.tq_answers_img(id_answer, img, letter) VALUES(LAST_INSERT_ID(), :img, :letter)");
        image.SetIntegerParam("letter", int(CharCount(answerText)));
        image.SetBlobParam("img", picture);
        image.Execute();
      }
    }
  }
  // The attempt's stored set: every seventh question round the test.
  Query ids(db);
  ids.SetSQL("SELECT id FROM ravn.test_quests WHERE id_test=:t ORDER BY id");
  ids.SetIntegerParam("t", testId);
  ids.Open();
  std::vector<int> all;
  for (int i = 0; i < ids.RecordCount(); ++i, ids.Next()) all.push_back(ids.Fields(0).AsInteger());
  for (int i = 0; i < kSetSize; ++i)
    Execute(db, "INSERT INTO ravn.test_quests_to(id_test_quests, id_account, try_num) VALUES(" +
                    std::to_string(all[std::size_t(i * 7) % all.size()]) + ", " + std::to_string(kAccount) + ", 1)");
  return testId;
}

struct TCounters {
  long long Selects = 0, Statements = 0;
};

TCounters Counters(Connection& db) {
  Query q(db);
  q.SetSQL("SHOW SESSION STATUS WHERE Variable_name IN ('Com_select', 'Questions')");
  q.Open();
  TCounters c;
  for (int i = 0; i < q.RecordCount(); ++i, q.Next())
    (q.Fields(0).AsString() == "Com_select" ? c.Selects : c.Statements) = q.Fields(1).AsLargeInt();
  return c;
}

// The five selects of a load, opened with every field of every row read and nothing built.
long long BareFetch(Connection& db, int testId, bool attempt) {
  const std::string ids =
      attempt ? "SELECT tqt.id_test_quests FROM ravn.test_quests_to tqt join ravn.test_quests tq on "
                "tqt.id_test_quests=tq.id WHERE tq.id_test=:id_test and tqt.id_account=:id_account and tqt.try_num=:try_num"
              : "SELECT id FROM ravn.test_quests WHERE id_test=:id_test";
  const std::string selects[] = {
      "SELECT * FROM ravn.tests WHERE id=:id_test",
      attempt ? "SELECT tq.* FROM ravn.test_quests_to tqt left join ravn.test_quests tq on "
                "tqt.id_test_quests=tq.id WHERE tq.id_test=:id_test and tqt.id_account=:id_account and tqt.try_num=:try_num "
              : "SELECT * FROM ravn.test_quests WHERE id_test=:id_test ",
      "SELECT qi.id_quest, qi.img, qi.letter FROM ravn.test_quests_img qi WHERE qi.id_quest IN (" + ids + ") ORDER BY qi.id",
      "SELECT a.id, a.id_quest, a.atext, a.is_true FROM ravn.tq_answers a WHERE a.id_quest IN (" + ids + ") ORDER BY a.id",
      "SELECT ai.id_answer, ai.img, ai.letter FROM ravn.tq_answers_img ai join ravn.tq_answers a on "
      "ai.id_answer=a.id WHERE a.id_quest IN (" + ids + ") ORDER BY ai.id",
  };
  long long sum = 0;
  for (const std::string& sql : selects) {
    Query q(db);
    q.SetSQL(sql);
    q.SetIntegerParam("id_test", testId);
    if (attempt && &sql != &selects[0]) {
      q.SetIntegerParam("id_account", kAccount);
      q.SetIntegerParam("try_num", 1);
    }
    q.Open();
    for (int i = 0; i < q.RecordCount(); ++i, q.Next())
      for (int f = 0; f < q.FieldCount(); ++f) sum += q.Fields(f).AsString().size();
  }
  return sum;
}

double BestSeconds(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i <= kRuns; ++i) {  // run 0 warms up
    const auto start = std::chrono::steady_clock::now();
    run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (i > 0) best = std::min(best, s);
  }
  return best;
}

}  // namespace

int main() {
  if (BenchSetting("VESK_TEST_DB_PORT").empty()) {
    std::fprintf(stderr, "bench_loadtest: run it under scripts/with-test-db (VESK_TEST_DB_PORT is not set)\n");
    return 1;
  }
  Connection db, root;
  int testId = 0;
  try {
    OpenBenchDb(db);
    OpenBenchSession(db, 1);
    OpenBenchDbOverTlsAsRoot(root);
    testId = MakeTest(root, Picture());
    std::printf("test: %d questions x %d answers, a 96x64 BMP on every %dth question and answer; "
                "attempt: %d questions; best of %d runs\n",
                kQuestions, kAnswers, kPictureEvery, kSetSize, kRuns);
    std::printf("%-8s %9s %8s %11s %12s %12s %7s\n", "load", "questions", "selects", "statements",
                "LoadTest ms", "fetch ms", "ratio");
    for (bool attempt : {false, true}) {
      TVeskTest test(840, 488);  // the test view of the 860 x 600 window of a run
      test.SetTestingMode(attempt);
      const int tryNum = attempt ? 1 : 0;
      const TCounters before = Counters(db);
      if (!test.LoadTest(db, testId, tryNum, kAccount)) throw DbError("LoadTest failed");
      const TCounters after = Counters(db);
      const int loaded = test.QuestionCount();
      // Counters() itself is one statement (Questions), not a select.
      const long long statements = after.Statements - before.Statements - 1;
      const double load = BestSeconds([&] {
        test.LoadTest(db, testId, tryNum, kAccount);
        test.Buffer();  // the first screen of it, as the window shows it
      });
      long long checksum = 0;
      const double fetch = BestSeconds([&] { checksum += BareFetch(root, testId, attempt); });
      std::printf("%-8s %9d %8lld %11lld %12.1f %12.1f %7.2f\n", attempt ? "attempt" : "whole", loaded,
                  after.Selects - before.Selects, statements, load * 1000, fetch * 1000, load / fetch);
    }
    std::printf("(one query per question, answer list and picture list would be %d selects whole and %d for "
                "the attempt)\n",
                1 + 1 + kQuestions * 2 + kQuestions * kAnswers, 1 + 1 + kSetSize * 2 + kSetSize * kAnswers);
    std::printf("(LoadTest ms: the tree built and its first screen painted)\n");
    Execute(root, "DELETE FROM ravn.log_test_passing WHERE id_test=" + std::to_string(testId));
    Execute(root, "DELETE FROM ravn.tests WHERE id=" + std::to_string(testId));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_loadtest: %s\n", error.what());
    return 1;
  }
  return 0;
}
