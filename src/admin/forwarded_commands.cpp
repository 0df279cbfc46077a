// Commands whose work lives with the layer that owns it (the list imports in testing, the
// password in app): each is run with the arguments after its name and its own output, and a
// non-zero result becomes the command's failure with the message it wrote.
#include <iostream>
#include <sstream>

#include "admin/admin_command.h"
#include "session/set_password_command.h"
#include "platform/text/encoding.h"
#include "reports/report_commands.h"
#include "testing/import_commands.h"

namespace {

// The message a forwarded command wrote on failure, as one text without its final line end;
// `silent` when it wrote none.
[[noreturn]] void Fail(const std::ostringstream& err, const char* silent = "команда не выполнена") {
  std::string text = err.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  throw TAdminError(text.empty() ? std::string(silent) : text);
}

// The list imports commit row by row: a failure after the summary means rows were left out,
// while the rows the summary names are written.
const char* const kRowsLeftOut = "обработаны не все строки; записанные строки сохранены";

using TForwarded = int (*)(const std::vector<std::string>&, const TOpenDatabase&, std::ostream&, std::ostream&);

void RunWithDatabase(TAdminRun& run, TForwarded command) {
  std::ostringstream out, err;
  const int code = command(run.Args(), [&run]() -> Connection& { return run.Database(); }, out, err);
  // Print what the command wrote line by line through the run.
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) run.Print(line);
  if (code != 0) Fail(err, kRowsLeftOut);
}

void RunImportStudentsCommand(TAdminRun& run) { RunWithDatabase(run, RunImportStudents); }
void RunImportPlanCommand(TAdminRun& run) { RunWithDatabase(run, RunImportPlan); }

void RunSetPasswordCommand(TAdminRun& run) {
  std::ostringstream out, err;
  // Wrong usage is found before connecting: the login is the one argument.
  if (run.Args().size() != 1) throw TAdminError("укажите одно имя пользователя: set-password LOGIN");
  const int code = RunSetPassword(run.Args(), std::cin, out, err, run.Database());
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) run.Print(line);
  if (code != 0) Fail(err);
}

void RunReportAdminCommand(TAdminRun& run) {
  std::ostringstream out, err;
  // Usage is checked before connecting: the report's kind and its id must be there.
  if (run.Args().empty()) throw TAdminError("укажите отчёт: student-card, group-sheet, item-analysis или attempt");
  const int code = RunReportCommand(run.Database(), run.Args(), out, err);
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) run.Print(line);
  if (code != 0) Fail(err);
}

}  // namespace

TAdminCommand ReportCommand() {
  return {"report", "student-card --account ID | group-sheet --group ID | item-analysis --test ID | attempt --account ID "
          "--test ID --try N [--out FILE]",
          "отчёт: карточка студента, ведомость группы, анализ теста или лист попытки (без --out: в папку документов)",
          RunReportAdminCommand, {TRole::Administrator, TRole::Methodologist, TRole::Director}};
}

TAdminCommand ImportStudentsCommand() {
  return {"import-students", kImportStudentsUsage, kImportStudentsSummary, RunImportStudentsCommand,
          {TRole::Administrator}};
}

TAdminCommand ImportPlanCommand() {
  return {"import-plan", kImportPlanUsage, kImportPlanSummary, RunImportPlanCommand, {TRole::Administrator, TRole::Methodologist}};
}

TAdminCommand SetPasswordCommand() {
  return {"set-password", "LOGIN",
          "задаёт новый пароль учётной записи (пароль читается из первой строки ввода)", RunSetPasswordCommand,
          {TRole::Administrator}};
}
