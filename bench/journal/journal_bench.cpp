// Journaling one answer change (append and fdatasync) against its peer: the same bytes written
// and flushed by a bare write() + fdatasync() on a file of its own. Prints the median and the
// 99th percentile of each in microseconds; one change must stay well under a frame (16 ms).
// Usage: bench_journal [FOLDER] [CHANGES]   (the folder's file system is the one measured)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "screens/attempt_journal.h"

namespace {

using Clock = std::chrono::steady_clock;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void Report(const char* name, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  std::printf("%-28s median %8.1f us   p99 %8.1f us   max %8.1f us\n", name, us[us.size() / 2],
              us[us.size() * 99 / 100], us.back());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
  const int changes = argc > 2 ? std::atoi(argv[2]) : 2000;
  const std::string folder = base + "/vesk-bench-journal-" + std::to_string(getpid());
  std::vector<double> ours, peer;
  {
    TAttemptJournal journal = TAttemptJournal::Create(folder, {1, 2, 3});
    const long long time = 1765000000;  // a fixed server time: the line's length stays the same
    for (int i = 0; i < changes; ++i) {
      const auto start = Clock::now();
      journal.Append(100000 + i % 40, i % 2 == 0, time);
      ours.push_back(Us(Clock::now() - start));
    }
    journal.Remove();
  }
  {
    const std::string path = folder + "/peer";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    for (int i = 0; i < changes; ++i) {
      const std::string line = std::to_string(100000 + i % 40) + (i % 2 == 0 ? " 1" : " 0") + " 1765000000\n";
      const auto start = Clock::now();
      if (::write(fd, line.data(), line.size()) < 0 || ::fdatasync(fd) != 0) return 1;
      peer.push_back(Us(Clock::now() - start));
    }
    ::close(fd);
  }
  std::filesystem::remove_all(folder);
  std::printf("%d answer changes in %s\n", changes, base.c_str());
  Report("journal Append", ours);
  Report("peer write + fdatasync", peer);
  std::vector<double> a = ours, b = peer;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::printf("median ratio journal/peer: %.2f\n", a[a.size() / 2] / b[b.size() / 2]);
  return 0;
}
