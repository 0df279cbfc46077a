/*
 * Runs the import-students and import-plan commands. Each checks its arguments, opens the database
 * through the given opener, runs the import with its messages printed to `out`, then prints the
 * summary and turns the result into an exit code. Bad arguments, no session, a document that
 * cannot be opened and any exception are each printed to `err` and give 1. Messages break lines
 * with "\r", and Print turns each break into a newline before writing.
 */
#include "testing/import_commands.h"

#include <exception>

#include "session/random.h"
#include "platform/text/encoding.h"
#include "testing/plan_import.h"
#include "testing/student_import.h"

const char* const kImportStudentsUsage = "FILE";
const char* const kImportStudentsSummary =
    "студенты из документа Word: новые учётные записи с логинами и паролями, записанными в документ";
const char* const kImportPlanUsage = "FILE [--check]";
const char* const kImportPlanSummary =
    "план дисциплин из документа Word; --check ничего не записывает в базу, а выделяет в документе "
    "красным неизвестные дисциплины и виды контроля";

namespace {

// Text with "\r" line breaks as lines.
void Print(std::ostream& stream, const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // "\r\n" counts as one break, so "a\r\nb" prints as two lines, not three.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines += '\n';
    } else {
      lines += text[i];
    }
  }
  stream << lines << '\n';
}

struct TFileArgs {
  std::string File;   // UTF-8
  bool Check = false;
  std::string Error;  // empty when the arguments are right
};

TFileArgs ParseFileArgs(const std::vector<std::string>& args, bool checkAllowed) {
  TFileArgs parsed;
  int files = 0;
  for (const std::string& arg : args) {
    // "--check" is only accepted here. For import-students it falls through to the next test and
    // is refused as an unknown parameter.
    if (checkAllowed && arg == "--check") {
      parsed.Check = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      parsed.Error = "неизвестный параметр " + arg;
      return parsed;
    } else {
      parsed.File = arg;
      ++files;
    }
  }
  // Naming no file and naming several are both errors. With several, File holds the last one.
  if (files != 1) parsed.Error = files == 0 ? "не указан файл документа" : "файл документа указывается один";
  return parsed;
}

// The session, or nullptr after printing why there is none.
Connection* OpenDatabase(const TOpenDatabase& database, std::ostream& err) {
  try {
    return &database();
  } catch (const std::exception& error) {
    Print(err, error.what());
    return nullptr;
  }
}

}  // namespace

int RunImportStudents(const std::vector<std::string>& args, const TOpenDatabase& database, std::ostream& out,
                      std::ostream& err) {
  const TFileArgs parsed = ParseFileArgs(args, false);
  if (!parsed.Error.empty()) {
    // The "\r" puts the usage on its own line, e.g. "не указан файл документа" then
    // "import-students FILE".
    Print(err, parsed.Error + "\rimport-students " + kImportStudentsUsage);
    return 1;
  }
  Connection* connection = OpenDatabase(database, err);
  if (!connection) return 1;
  TRandom random = TRandom::FromClock();
  try {
    // Each new account is printed the moment its row is committed, so that no account exists
    // whose login and password nobody was told, whatever stops the run later.
    const TStudentImportResult result = ImportStudentList(
        *connection, parsed.File, random, [&](const std::string& message) { Print(out, message); }, {},
        [&](const TIssuedAccount& issued) {
          Print(out, "Создана учётная запись (строка " + std::to_string(issued.Row) + "): " + issued.Login + " " +
                         issued.Password);
          out.flush();
        });
    // Nothing was imported: the document itself could not be opened.
    if (!result.Opened) {
      Print(err, result.OpenError);
      return 1;
    }
    Print(out, StudentImportSummary(result));
    // A row must also have been imported, so a document whose rows are all empty gives 1 even
    // though EveryRowProcessed accepts empty rows.
    return result.RowsImported > 0 && EveryRowProcessed(result.Skipped, result.StopReason) ? 0 : 1;
  } catch (const std::exception& error) {
    Print(err, error.what());
    return 1;
  }
}

int RunImportPlan(const std::vector<std::string>& args, const TOpenDatabase& database, std::ostream& out,
                  std::ostream& err) {
  const TFileArgs parsed = ParseFileArgs(args, true);
  if (!parsed.Error.empty()) {
    Print(err, parsed.Error + "\rimport-plan " + kImportPlanUsage);
    return 1;
  }
  Connection* connection = OpenDatabase(database, err);
  if (!connection) return 1;
  try {
    const TPlanImportResult result = ImportPlanFile(*connection, parsed.File, parsed.Check);
    if (!result.Opened) {
      Print(err, result.OpenError);
      return 1;
    }
    Print(out, PlanImportSummary(result));
    // A check writes no rows, so it succeeds when a row was checked and the marked document was
    // saved.
    if (parsed.Check) return result.RowsChecked > 0 && result.Saving.Saved ? 0 : 1;
    // Rows already in the plan count as done, so importing the same plan again still gives 0 when
    // no row was refused.
    return result.RowsWritten + result.RowsAlreadyInPlan > 0 && EveryRowProcessed(result.Skipped, result.StopReason)
               ? 0
               : 1;
  } catch (const std::exception& error) {
    Print(err, error.what());
    return 1;
  }
}
