// bench_recordlist: a record list of 10,000 rows (five columns: integer, Cyrillic name, faculty,
// mark, access) opened and drawn on a screen, then scrolled page by page to the end with
// Page Down, against the bare fetch of the same rows (the query opened alone, every row in
// memory) in the same run on the same server. Prints the best of several runs of each and the
// ratios: open-and-draw / bare fetch (target <= 1.25) and one page / open-and-draw (target < 1/50),
// then the medians of the runs.
// Every page shows 23 records not shown before and reaches the screen's back buffer. Its id and
// name cells are texts never shown before; its faculty, mark and access values repeat, as such
// columns do, and a cell whose text stays the same from one page to the next is not redrawn.
// Each run makes a new list and screen, so no picture of an earlier run is reused (the glyphs
// that fonts keep are, as in the program).
//
// The rows come from the server's number sequence, which only root may read; root connects over
// TLS as the program does, so the figures are those of the program's path.
// The server: the one scripts/with-test-db describes in the environment, e.g.
//   ./scripts/with-test-db build/rel/bench/bench_recordlist [RUNS]
// RUNS (default 5) more runs give a steadier best-of on a machine that others are using.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../bench_db.h"
#include "screens/query_row_source.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/record_list.h"

namespace {

const char* const kSelect =
    "select seq as id, concat(elt(1 + seq % 6, 'Иванов', 'Петрова', 'Ёлкина', 'Сидоров', "
    "'Кузнецова', 'Фёдоров'), ' ', seq) as name, elt(1 + seq % 4, 'Экономика', 'Право', "
    "'Менеджмент', 'Информатика') as faculty, case when seq % 3 = 0 then 'зачтено' "
    "when seq % 5 = 0 then null else 2 + seq % 4 end as mark, "
    "case when seq % 11 = 0 then 'нет' else 'есть' end as active from seq_1_to_10000";

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

template <class F>
double Time(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return Seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (BenchSetting("VESK_TEST_DB_PORT").empty()) {
    std::fprintf(stderr, "bench_recordlist: no database; run it under scripts/with-test-db\n");
    return 1;
  }
  Connection db;
  double fetch = 1e9, open = 1e9, page = 1e9;
  std::vector<double> fetches, opens, pageTimes;
  int pages = 0, rows = 0;
  try {
    OpenBenchDbOverTlsAsRoot(db);
    for (int run = 0; run <= runs; ++run) {  // run 0 warms up the server, the fonts and caches
      Query bare(db);
      bare.SetSQL(kSelect);
      const double f = Time([&] { bare.Open(); });
      if (bare.RecordCount() != 10000) throw DbError("expected 10000 rows");

      TRgnScreen screen(1024, 720);
      auto& window = static_cast<TRgnWindow&>(
          *screen.AddWindow(std::make_unique<TRgnWindow>(900, 680, 10, 10)));
      auto& list = window.Add<TRgnDBRecordList>(860, 600);
      Query& query = AttachOwnQuery(list, db);
      list.SetPos(20, 50);
      list.SetRowHeight(26);
      list.AddColumn("id", "#", 60);
      list.AddColumn("name", "Студент", 260);
      list.AddColumn("faculty", "Факультет", 200);
      list.AddColumn("mark", "Оценка", 100);
      list.AddColumn("active", "Доступ", 100);
      query.SetSQL(kSelect);
      screen.RefreshObject(&window);
      // The window is on the screen with its empty list, as screens show it before the query
      // opens; the list draws its rows and refreshes the screen itself when its query opens.
      const double o = Time([&] { query.Open(); });

      list.GotoRecord(list.RowCount());  // focus the last row
      int steps = 0;
      const double s = Time([&] {
        for (int before = -1; list.TopRecord() != before; ++steps) {
          before = list.TopRecord();
          int key = vk::Next;
          screen.HostKeyDown(key, 0);
        }
      });
      if (list.CurrentRecNo() != 10000) throw DbError("scrolling did not reach the last record");
      if (run == 0) continue;
      fetch = std::min(fetch, f);
      open = std::min(open, o);
      page = std::min(page, s / steps);
      fetches.push_back(f);
      opens.push_back(o);
      pageTimes.push_back(s / steps);
      pages = steps;
      rows = list.RowCount();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_recordlist: %s\n", e.what());
    return 1;
  }
  std::printf("record list, 10000 rows x 5 columns, %d row objects, %d Page Down presses; best of %d\n",
              rows, pages, runs);
  std::printf("  bare fetch (query open)     %8.2f ms\n", fetch * 1e3);
  std::printf("  open and draw the list      %8.2f ms   ratio to the fetch %.2f (target <= 1.25)\n",
              open * 1e3, open / fetch);
  std::printf("  one page down (Page Down)   %8.3f ms   ratio to the open  1/%.0f (target < 1/50)\n",
              page * 1e3, open / page);
  // The medians tell how steady the machine was: far above the best, others were busy.
  std::printf("  medians: fetch %.2f ms, open %.2f ms (ratio %.2f), page %.3f ms\n", Median(fetches) * 1e3,
              Median(opens) * 1e3, Median(opens) / Median(fetches), Median(pageTimes) * 1e3);
  return 0;
}
