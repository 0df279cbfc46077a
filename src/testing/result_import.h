// Result files that students send when their answers could not reach the database: reading
// and checking a file, and storing its attempt as the end of the test would have.
// The file is CP1251 text, every line ended by CR LF: the account id, the test_to id, the
// attempt number, one line per marked answer (tq_answers.id) and last the check value,
// PasswordHash of every line before it exactly as stored. Anyone can recompute that value, so
// it catches damage on the way, not a deliberate edit; and for a text whose length leaves 3
// when divided by 4 it is sixteen zeros and catches nothing (the file is then "unprotected").
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Connection;

struct TResultFile {
  int AccountId = 0;
  int TestToId = 0;  // test_to.id: the test within a discipline of a session
  int TryNum = 0;
  std::vector<int> AnswerIds;  // in the order the test listed them
  bool Protected = true;       // false: the check value cannot tell a changed text
};

struct TResultRead {
  bool Ok = false;
  TResultFile File;
  std::string Error;  // why the file is refused (damaged, cut or not a result file)
};

// Files larger than this are not result files (an attempt marks a few hundred answers at most).
inline constexpr std::size_t kMaxResultFileSize = 1 << 20;

// Reads the bytes of a result file.
TResultRead ReadResultText(std::string_view bytes);
// Reads the file `path` (UTF-8); a file that cannot be read is refused with the reason.
TResultRead ReadResultFile(const std::string& path);

// What became of a file, the order of the summary.
enum class TResultVerdict {
  Accepted,          // sound; stored (or would be, when only checked)
  Unprotected,       // sound, but its check value proves nothing: stored only when forced
  Damaged,           // the check value does not match, the file is not a result file, or it
                     // names an answer more often than the attempt's set holds its question
  AlreadyImported,   // the attempt's answers are stored already
  UnknownAccountOrTest,
  ForeignAnswers,    // an answer is not of a question of the attempt's stored set
  NotStarted,        // the attempt has no log row: its set was drawn, but it never began
};

struct TResultOutcome {
  TResultVerdict Verdict = TResultVerdict::Damaged;
  TResultFile File;    // as read (zeros when unreadable)
  int Score = 0;       // the server's score of the file's answers, never taken from the file
  int Mark = 0;        // 0 until scored
  bool Stored = false; // the answers (and a mark of 3 or more) were written now
  std::string Detail;  // the reason of a refusal, or what happened to the mark and what the server
                       // knew of the attempt before the file (its answers only in the file, and
                       // when it last heard from the student's computer)
};

// Checks `read` against the database, has the server score its answers and, when `store` is set,
// has it end the attempt in one transaction as a finish does: its answers, and the mark from 3 up
// (an existing mark of the account for that discipline is kept). An unprotected file is written only
// with `force`. Nothing is written for any other verdict. Throws DbError (rolled back by then).
TResultOutcome ImportResult(Connection& connection, const TResultRead& read, bool store, bool force);

// One line of the summary: "<verdict>: учётная запись 12, тест 5, попытка 2, 83 балла, оценка 4".
std::string DescribeOutcome(const TResultOutcome& outcome);
