// bench_group_sheet: the group sheet of 1,000 students x 10 disciplines (10,000 detail rows)
// made by the report engine from the template rep_grp.xlsx, against openpyxl writing the same
// cells into the same template and saving (group_sheet_peer.py), each as a whole process, in
// the same run. Prints the best of several runs of each and the ratio ours / openpyxl (the
// target is at most 0.1).
//
//   bench_group_sheet                 runs both sides and prints the figures
//   bench_group_sheet --fill OUT      one report into OUT (the side of ours that is timed)
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/office/office_convert.h"
#include "platform/office/workbook.h"
#include "reports/report_data_set.h"
#include "reports/report_files.h"
#include "reports/template_engine.h"

namespace {

constexpr int kStudents = 1000;
constexpr int kDisciplines = 10;
constexpr int kRuns = 5;

using V = TReportValue;

// The same data as the peer script's: city, name, and per discipline session, name, form of
// control, course work and mark ("зач" for a passed pass/fail discipline, as the query gives it).
TMemoryDataSet GroupData() {
  std::vector<std::vector<V>> rows;
  const int marks[] = {2, 3, 4, 5, 0};
  for (int i = 0; i < kStudents; ++i)
    for (int j = 0; j < kDisciplines; ++j) {
      const bool passFail = j % 4 == 0;
      const int mark = marks[(i + j) % 5];
      const V markValue = mark == 0                 ? V::Null()
                          : passFail && mark > 2    ? V::OfText("зач")
                                                    : V::OfText(std::to_string(mark));
      rows.push_back({V::OfNumber(i), V::OfText("Город " + std::to_string(i % 7)),
                      V::OfText("Фамилия" + std::to_string(i) + " Имя Отчество"), V::OfNumber(j / 3 + 1),
                      V::OfText("Дисциплина " + std::to_string(j)), V::OfText(passFail ? "зачет" : "экзамен"),
                      j % 5 == 0 ? V::OfText("К/р") : V::Null(), markValue});
    }
  return TMemoryDataSet({"id_account", "city", "full_name", "ses_num", "dname", "mname", "project", "mark"},
                        std::move(rows));
}

int Fill(const std::string& out) {
  Workbook book(ProgramFolder() + "/rep_grp.xlsx");
  TMemoryDataSet data = GroupData();
  FillReportSheet(book.Sheet(1), {&data},
                  {{"GroupName", V::OfText("ИВТ-21")}, {"FName", V::OfText("Информатика и вычислительная техника")},
                   {"Date", V::OfDate(45000)}});
  book.SaveAs(out);
  return 0;
}

// Seconds of the best of kRuns runs of a shell command; negative when it fails.
double Best(const std::string& command) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    best = std::min(best, seconds);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--fill") return Fill(argv[2]);
  const std::string folder = ProgramFolder();
  TTempFolder work;
  const std::string ours = "'" + folder + "/bench_group_sheet' --fill '" + work.Path() + "/ours.xlsx'";
  const std::string peer = "/usr/bin/python3 '" + std::string(VESK_BENCH_SOURCE) + "/group_sheet_peer.py' '" + folder +
                           "/rep_grp.xlsx' '" + work.Path() + "/peer.xlsx' " + std::to_string(kStudents) + " " +
                           std::to_string(kDisciplines);
  const double oursSeconds = Best(ours);
  const double peerSeconds = Best(peer);
  if (oursSeconds < 0 || peerSeconds < 0) {
    std::fprintf(stderr, "bench_group_sheet: a side failed (ours %.3f, openpyxl %.3f)\n", oursSeconds, peerSeconds);
    return 1;
  }
  std::printf("group sheet, %d students x %d disciplines (%d detail rows), whole process, best of %d\n", kStudents,
              kDisciplines, kStudents * kDisciplines, kRuns);
  std::printf("  report engine: %8.3f s  (%s)\n", oursSeconds, std::filesystem::file_size(work.Path() + "/ours.xlsx") ? "written" : "empty");
  std::printf("  openpyxl:      %8.3f s\n", peerSeconds);
  std::printf("  ratio ours / openpyxl: %.3f (target <= 0.1)\n", oursSeconds / peerSeconds);
  return 0;
}
