// vesk-admin exam status [--group ID] [--test ID] [--all] [--csv]: the attempts as the staff's
// exam page shows them (the running ones, or with --all every attempt of the group and test);
// vesk-admin exam extend --account ID --test ID --minutes N: more minutes for the student's
// running attempt at the test, as the page gives them.
#include "admin/admin_command.h"
#include "data/exam_store.h"
#include "platform/db/db_error.h"

namespace {

// Formats seconds as minutes and two-digit seconds: 125 gives "2:05" and 600 gives "10:00"; the
// minutes are not wrapped into hours, so 3725 gives "62:05".
std::string Clock(int seconds) {
  return std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
}

// Each option is optional: a missing --group or --test leaves that part of the filter unset, and a
// given one must pass PositiveId. The store's rows are printed in the order it returns them.
void PrintStatus(TAdminRun& run, const TAdminArgs& args) {
  TExamFilter filter;
  if (const std::string* group = args.Option("--group")) filter.GroupId = PositiveId(*group, "--group");
  if (const std::string* test = args.Option("--test")) filter.TestId = PositiveId(*test, "--test");
  // Only the flag --all lifts the limit to running attempts; no option value is read for it.
  filter.RunningOnly = !args.Has("--all");
  const std::vector<TExamRow> rows = TExamStore(run.Database()).Status(filter);
  TAdminTable table;
  table.Fields = {"log_id", "account_id", "student", "group", "test_id", "test", "try", "started", "seconds_left",
                  "answered", "questions", "last_seen", "state", "score", "mark", "focus_losses", "focus_seconds"};
  table.Headings = {"попытка", "id студента", "Студент", "Группа", "id теста", "Тест", "№", "Начало", "Осталось",
                    "Ответы", "Вопросов", "Связь", "Состояние", "Балл", "Оценка", "Уходы", "Вне теста"};
  // CSV keeps every time as a raw number of seconds so scripts can compute with it, while the
  // readable table shows m:ss.
  const bool csv = args.Has("--csv");
  for (const TExamRow& row : rows) {
    // The cells follow the order of Fields and Headings, seventeen of each. Score and mark are
    // blank until the attempt has ended, in both forms. The time left is blank for an ended
    // attempt only in the readable table; CSV still gives its seconds.
    table.Rows.push_back({std::to_string(row.LogId), std::to_string(row.AccountId), row.Student, row.Group,
                          std::to_string(row.TestId), row.TestName, std::to_string(row.TryNum), row.Started,
                          csv ? std::to_string(row.SecondsLeft) : row.Ended ? "" : Clock(row.SecondsLeft),
                          std::to_string(row.Answered), std::to_string(row.SetSize), row.LastSeen, row.State,
                          row.Ended ? std::to_string(row.Score) : "", row.Ended ? std::to_string(row.Mark) : "",
                          std::to_string(row.FocusLosses),
                          csv ? std::to_string(row.FocusSeconds) : Clock(row.FocusSeconds)});
  }
  PrintAdminTable(run, table, csv);
  // The count line is left out of CSV so that the output stays one heading plus data rows.
  if (!csv) {
    const TExamCounts counts = CountStates(rows);
    run.Print("Идут: " + std::to_string(counts.Running) + ", завершены: " + std::to_string(counts.Finished) +
              ", нет связи: " + std::to_string(counts.Silent) + ".");
  }
}

// All three options are required, and each must pass PositiveId. A number of minutes above 240 is
// refused here, before any database work.
void Extend(TAdminRun& run, const TAdminArgs& args) {
  const std::string* account = args.Option("--account");
  const std::string* test = args.Option("--test");
  const std::string* minutes = args.Option("--minutes");
  if (!account || !test || !minutes) throw TAdminError("укажите --account ID --test ID --minutes N");
  const int accountId = PositiveId(*account, "--account");
  const int testId = PositiveId(*test, "--test");
  const int added = PositiveId(*minutes, "--minutes");
  if (added > 240) throw TAdminError("добавить можно от 1 до 240 минут");
  TExamStore exam(run.Database());
  // Only the test is set in the filter, so the rows of every group are searched for the account,
  // and the first row that matches is the one extended.
  TExamFilter filter;
  filter.TestId = testId;
  const TExamRow* running = nullptr;
  const std::vector<TExamRow> rows = exam.Status(filter);
  for (const TExamRow& row : rows)
    if (row.AccountId == accountId) {
      running = &row;
      break;  // the newest first
    }
  if (!running)
    throw TAdminError("у студента " + std::to_string(accountId) + " нет идущей попытки по тесту " + std::to_string(testId));
  // Extend returns the seconds left after the addition, which are printed as m:ss. A database
  // error is reported by its Refusal text when that text is not empty, and otherwise by what().
  try {
    const int left = exam.Extend(running->LogId, added);
    run.Print(running->Student + ", попытка №" + std::to_string(running->TryNum) + ": добавлено " +
              std::to_string(added) + " мин., осталось " + Clock(left) + ".");
  } catch (const DbError& error) {
    throw TAdminError(error.Refusal().empty() ? error.what() : error.Refusal());
  }
}

// Exactly one positional action is taken. Options that belong to the other action are refused
// instead of being ignored, while --test is accepted by both.
void RunExam(TAdminRun& run) {
  const TAdminArgs args =
      ParseAdminArgs(run.Args(), {"--group", "--test", "--account", "--minutes"}, {"--csv", "--all"});
  if (args.Positional.empty()) throw TAdminError("укажите действие: status или extend");
  if (args.Positional.size() > 1) throw TAdminError("лишний аргумент '" + args.Positional[1] + "'");
  const std::string& action = args.Positional[0];
  if (action == "status") {
    if (args.Option("--account") || args.Option("--minutes"))
      throw TAdminError("exam status принимает --group, --test, --all и --csv");
    PrintStatus(run, args);
  } else if (action == "extend") {
    if (args.Option("--group") || args.Has("--csv") || args.Has("--all"))
      throw TAdminError("exam extend принимает --account, --test и --minutes");
    Extend(run, args);
  } else {
    throw TAdminError("неизвестное действие '" + action + "': status или extend");
  }
}

}  // namespace

// The row gives the name, the usage line, the summary, the handler and the roles allowed to run
// it.
TAdminCommand ExamCommand() {
  return {"exam", "status [--group ID] [--test ID] [--all] [--csv] | extend --account ID --test ID --minutes N",
          "ход тестирования: попытки (идущие, с --all все) и добавление времени идущей попытке",
          RunExam, {TRole::Administrator, TRole::Methodologist, TRole::Director, TRole::Consultant}};
}
