// bench_import: `vesk-admin import-test --dry-run` on a 300-question document with 30 pictures
// (made by make_document.py) against a python-docx script that reads every cell's text and
// every picture's bytes (read_document.py), each a whole process, in the same run, alternated,
// several times. Prints each side's median and best time and the ratio vesk-admin / python
// (target: at most 0.2). Both sides' output is checked, so that neither measures a failure.
//
// usage: bench_import PATH/TO/vesk-admin PATH/TO/bench/import [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// Runs the program to its end with its output in `outFile`; returns the exit code.
int Run(const std::vector<std::string>& args, const std::string& outFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_import PATH/TO/vesk-admin PATH/TO/bench/import [runs]\n");
    return 2;
  }
  const std::string admin = fs::absolute(argv[1]).string();
  const std::string scripts = fs::absolute(argv[2]).string();
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
  const std::string python = "/usr/bin/python3";

  char folderTemplate[] = "/tmp/bench-import-XXXXXX";
  if (!mkdtemp(folderTemplate)) return 1;
  const std::string folder = folderTemplate;
  const std::string document = folder + "/test.docx", out = folder + "/out.txt";
  if (Run({python, scripts + "/make_document.py", document}, out) != 0) {
    std::fprintf(stderr, "bench_import: make_document.py failed (python3-docx installed?)\n");
    return 1;
  }

  const std::vector<std::string> ours = {admin, "import-test", document, "--discipline", "1", "--dry-run"};
  const std::vector<std::string> peer = {python, scripts + "/read_document.py", document};
  std::vector<double> oursTimes, peerTimes;
  for (int i = 0; i < runs; ++i) {
    for (int side = 0; side < 2; ++side) {
      const auto start = TClock::now();
      const int code = Run(side == 0 ? ours : peer, out);
      const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
      const std::string text = ReadFile(out);
      // UTF-8 of "рисунков: 30" and the peer's own count.
      const bool ok = code == 0 && (side == 0 ? text.find("\xD1\x80\xD0\xB8\xD1\x81\xD1\x83\xD0\xBD\xD0\xBA\xD0\xBE\xD0\xB2: 30") != std::string::npos
                                              : text.find("pictures 30") != std::string::npos);
      if (!ok) {
        std::fprintf(stderr, "bench_import: %s failed (exit %d): %s\n", side == 0 ? "vesk-admin" : "python", code,
                     text.c_str());
        fs::remove_all(folder);
        return 1;
      }
      (side == 0 ? oursTimes : peerTimes).push_back(ms);
    }
  }
  fs::remove_all(folder);
  const double oursMedian = Median(oursTimes), peerMedian = Median(peerTimes);
  std::printf("document: 300 questions, 1200 answers, 30 pictures; %d runs of each, whole processes\n", runs);
  std::printf("vesk-admin import-test --dry-run: median %.1f ms, best %.1f ms\n", oursMedian,
              *std::min_element(oursTimes.begin(), oursTimes.end()));
  std::printf("python-docx (every cell's text, every picture's bytes): median %.1f ms, best %.1f ms\n", peerMedian,
              *std::min_element(peerTimes.begin(), peerTimes.end()));
  std::printf("ratio vesk-admin / python-docx: %.3f (target: at most 0.2)\n", oursMedian / peerMedian);
  return 0;
}
