// bench_fetch: 100,000 rows (integer, short Cyrillic text, date, NULLs) opened through our
// data-access layer into a record set with every field read, against the `mariadb`
// command-line client fetching the same rows to /dev/null, in the same run on the same server.
// Prints the best of several runs of each and the ratio ours / client (<= 1.0 is the target).
//
// The server: the one scripts/with-test-db describes in the environment (VESK_TEST_DB_SOCKET),
// or else a private one started with scripts/db in a temporary directory and removed after.
// Both sides connect as root through the server's socket.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../bench_db.h"
#include "platform/text/encoding.h"

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;
const char* const kSelect = "select id, name, born, note, score from vesk_bench.person order by id";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

int Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The repository: the nearest folder above the executable that holds scripts/db.
std::filesystem::path RepositoryRoot() {
  auto dir = std::filesystem::canonical("/proc/self/exe").parent_path();
  for (; dir != dir.root_path(); dir = dir.parent_path())
    if (std::filesystem::exists(dir / "scripts" / "db")) return dir;
  return {};
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
  std::string socket;
  std::filesystem::path ownDir;
  const auto root = RepositoryRoot();
  if (const char* shared = std::getenv("VESK_TEST_DB_SOCKET"); shared && *shared) {
    socket = shared;
  } else {
    char pattern[] = "/tmp/vesk-bench-XXXXXX";
    if (!mkdtemp(pattern) || root.empty()) {
      std::fprintf(stderr, "bench_fetch: no temporary directory or no scripts/db\n");
      return 1;
    }
    ownDir = pattern;
    socket = (ownDir / "mysqld.sock").string();
    const std::string start = "VESK_DB_DIR=" + Quoted(ownDir.string()) +
                              " VESK_DB_PORT=$(python3 -c 'import socket; s=socket.socket(); "
                              "s.bind((\"127.0.0.1\", 0)); print(s.getsockname()[1])') VESK_DB_DEMO=0 " +
                              Quoted((root / "scripts" / "db").string()) + " start >/dev/null";
    if (Run(start) != 0) {
      std::fprintf(stderr, "bench_fetch: scripts/db start failed\n");
      return 1;
    }
  }
  auto stopOwn = [&] {
    if (ownDir.empty()) return;
    Run("VESK_DB_DIR=" + Quoted(ownDir.string()) + " " + Quoted((root / "scripts" / "db").string()) +
        " stop >/dev/null");
    std::filesystem::remove_all(ownDir);
  };

  const std::string client = "mariadb --no-defaults --socket=" + Quoted(socket) +
                             " -uroot --default-character-set=utf8mb4";
  const std::string setup =
      "create database if not exists vesk_bench character set utf8mb4; "
      "use vesk_bench; drop table if exists vesk_bench.person; "
      "create table vesk_bench.person(id int primary key, name varchar(40) not null, born date, "
      "note varchar(20) null, score int null); "
      "insert into vesk_bench.person select seq, concat(elt(1 + seq % 6, 'Иванов', 'Петрова', "
      "'Ёлкина', 'Сидоров', 'Кузнецова', 'Фёдоров'), ' ', seq), "
      "date_add('1980-01-01', interval seq % 9000 day), if(seq % 3 = 0, null, "
      "elt(1 + seq % 3, 'отлично', 'хорошо', 'зачтено')), if(seq % 7 = 0, null, seq % 100) "
      "from seq_1_to_" + std::to_string(kRows);
  // The client reads the SQL from a file (it holds quotes).
  const auto setupFile = std::filesystem::temp_directory_path() /
                         ("vesk-bench-setup-" + std::to_string(getpid()) + ".sql");
  std::ofstream(setupFile, std::ios::binary) << setup;
  const int setupStatus = Run(client + " < " + Quoted(setupFile.string()));
  std::filesystem::remove(setupFile);
  if (setupStatus != 0) {
    std::fprintf(stderr, "bench_fetch: could not create the bench table\n");
    stopOwn();
    return 1;
  }

  Connection db;
  db.ConnectionString = "Provider=MSDASQL.1;Extended Properties=\"Driver=" + BenchDriver() +
                        ";SERVER=localhost;SOCKET=" + socket + ";DATABASE=vesk_bench\"";
  double ours = 1e9;
  double peer = 1e9;
  long long checksum = 0;
  try {
    db.Open("root", "");
    for (int run = 0; run <= kRuns; ++run) {  // run 0 warms both up
      const auto start = std::chrono::steady_clock::now();
      Query q(db);
      q.SetSQL(kSelect);
      q.Open();
      const TField id = q.FieldByName("id");
      const TField name = q.FieldByName("name");
      const TField born = q.FieldByName("born");
      const TField note = q.FieldByName("note");
      const TField score = q.FieldByName("score");
      long long sum = 0;
      for (; !q.Eof(); q.Next()) {
        sum += id.AsInteger() + static_cast<long long>(name.AsString().size()) +
               static_cast<long long>(born.AsDateTime()) +
               (note.IsNull() ? 0 : static_cast<long long>(note.AsString().size())) + score.AsInteger();
      }
      if (q.RecordCount() != kRows) throw DbError("unexpected row count " + std::to_string(q.RecordCount()));
      const double ourTime = Seconds(std::chrono::steady_clock::now() - start);
      checksum = sum;

      const auto peerStart = std::chrono::steady_clock::now();
      if (Run(client + " -e " + Quoted(kSelect) + " >/dev/null") != 0) throw DbError("mariadb failed");
      const double peerTime = Seconds(std::chrono::steady_clock::now() - peerStart);
      if (run > 0) {
        ours = std::min(ours, ourTime);
        peer = std::min(peer, peerTime);
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_fetch: %s\n", error.what());
    stopOwn();
    return 1;
  }
  db.Close();
  stopOwn();

  std::printf("fetch of %d rows (int, Cyrillic text, date, NULLs), best of %d runs\n", kRows, kRuns);
  std::printf("  ours (Query::Open + every field read): %8.1f ms\n", ours * 1000);
  std::printf("  mariadb client to /dev/null:           %8.1f ms\n", peer * 1000);
  std::printf("  ratio ours / client: %.2f   (checksum %lld)\n", ours / peer, checksum);
  return 0;
}
