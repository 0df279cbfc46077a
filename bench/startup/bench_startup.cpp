// Start-up time of the client: from launching `vesk` to its first frame (the login window on
// the background) reaching the display, against a minimal SDL program that only opens and
// clears a window of the same size, measured in the same run, at scale 1 (1024 x 720) and at
// scale 2 (2048 x 1440, the user's kept scale set through XDG_STATE_HOME). Each program is
// started several times and the median is taken. At each scale the client is also left idle at
// the login window for 8 seconds (three times), and the processor time it takes then is given
// as a share of one core (target at scale 2: under 0.5 %). The client connects to the database named by VESK_DB_PORT
// (default 3307, the private server of scripts/db) over TLS, verified against the CA certificate
// in VESK_DB_DIR (default build/db of the working folder); without a server it measures a
// failed connection instead. Needs a display: when DISPLAY is unset a private Xvfb is started.
//
// usage: bench_startup PATH/TO/vesk PATH/TO/bench_startup_peer [runs]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

pid_t Spawn(const std::vector<std::string>& args, int stderrFd, int stdoutFd = -1) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Processor time (user and system) the process has taken so far, in seconds; -1 when unknown.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  std::string field;
  for (std::size_t i = close + 2; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += text[i];
    }
  }
  // Fields from the state on: utime and stime are the 12th and 13th.
  if (fields.size() < 13) return -1;
  return (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

// Milliseconds from launch until the program writes "first frame shown" on stderr; -1 on failure.
// With `idleMs`, the program is then left alone that long and *idleShare receives the share of
// one core it took meanwhile.
double TimeToFirstFrame(const std::vector<std::string>& command, int idleMs = 0, double* idleShare = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const std::string& program = command.front();
  const auto start = TClock::now();
  const pid_t pid = Spawn(command, fds[1]);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  std::string seen;
  double ms = -1;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, std::size_t(n));
    if (seen.find("first frame shown") != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
      break;
    }
  }
  if (ms >= 0 && idleMs > 0 && idleShare) {
    // A second for the connection and the first frames to settle, then the idle span.
    usleep(1000 * 1000);
    const double before = CpuSeconds(pid);
    const auto from = TClock::now();
    usleep(useconds_t(idleMs) * 1000);
    const double after = CpuSeconds(pid);
    const double wall = std::chrono::duration<double>(TClock::now() - from).count();
    *idleShare = before < 0 || after < 0 ? -1 : (after - before) / wall;
  }
  kill(pid, SIGTERM);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  if (ms < 0) std::fprintf(stderr, "bench_startup: %s never showed a frame:\n%s\n", program.c_str(), seen.c_str());
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_startup PATH/TO/vesk PATH/TO/bench_startup_peer [runs]\n");
    return 2;
  }
  const fs::path vesk = fs::absolute(argv[1]);
  const std::string peer = fs::absolute(argv[2]).string();
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;

  pid_t xvfb = -1;
  if (!std::getenv("DISPLAY")) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const std::string fd = std::to_string(fds[1]);
    xvfb = Spawn({"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", "2560x1440x24", "-nolisten", "tcp"}, -1);
    close(fds[1]);
    char number[32] = {};
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (xvfb < 0 || n <= 0) {
      std::fprintf(stderr, "bench_startup: no display and Xvfb did not start\n");
      return 1;
    }
    setenv("DISPLAY", (":" + std::string(number, std::size_t(n) - (number[n - 1] == '\n'))).c_str(), 1);
  }

  // The client runs from a folder of its own with a main.ini for the private server.
  const fs::path dir = fs::temp_directory_path() / ("vesk_bench_startup_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(vesk, dir / "vesk", fs::copy_options::overwrite_existing);
  fs::copy(vesk.parent_path() / "Img", dir / "Img", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(vesk.parent_path() / "fonts.conf", dir / "fonts.conf", fs::copy_options::overwrite_existing);
  const char* port = std::getenv("VESK_DB_PORT");
  const char* dbDir = std::getenv("VESK_DB_DIR");
  const fs::path ca = fs::absolute(fs::path(dbDir && *dbDir ? dbDir : "build/db") / "ca.pem");
  std::ofstream(dir / "main.ini") << "[Main]\r\nServer=127.0.0.1\r\nPort=" << (port ? port : "3307")
                                  << "\r\nSslCa=" << ca.string() << "\r\n";
  setenv("VESK_DEBUG", "1", 1);

  // The scale is the user's kept choice in a state folder of the run's own.
  const fs::path state = dir / "state";
  fs::create_directories(state / "vesk");
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  struct TResult {
    double Scale, Ours, Theirs, Idle;
  };
  std::vector<TResult> results;
  for (double scale : {1.0, 2.0}) {
    std::ofstream(state / "vesk" / "scale") << scale << "\n";
    const std::string width = std::to_string(int(1024 * scale)), height = std::to_string(int(720 * scale));
    std::vector<double> ours, theirs, idle;
    for (int i = 0; i < runs; ++i) {
      theirs.push_back(TimeToFirstFrame({peer, width, height}));
      double share = -1;
      ours.push_back(TimeToFirstFrame({(dir / "vesk").string()}, i < 3 ? 8000 : 0, &share));
      if (share >= 0) idle.push_back(share);
    }
    results.push_back({scale, Median(ours), Median(theirs), Median(idle)});
  }
  fs::remove_all(dir);
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  std::printf("start-up to first frame, median of %d runs\n", runs);
  for (const TResult& r : results) {
    if (r.Ours < 0 || r.Theirs < 0) return 1;
    std::printf("scale %.2g (%dx%d):\n", r.Scale, int(1024 * r.Scale), int(720 * r.Scale));
    std::printf("  vesk (login window on the background): %8.1f ms\n", r.Ours);
    std::printf("  minimal SDL window, cleared:           %8.1f ms\n", r.Theirs);
    std::printf("  ratio vesk / minimal window:           %8.2f%s\n", r.Ours / r.Theirs,
                r.Scale == 2 ? "   (target <= 1.5)" : "");
    if (r.Idle >= 0)
      std::printf("  idle at the login window:              %8.2f %% of a core%s\n", r.Idle * 100,
                  r.Scale == 2 ? "   (target < 0.5)" : "");
  }
  return 0;
}
