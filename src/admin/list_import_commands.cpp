// vesk-admin import-students FILE and import-plan FILE [--check]: the two list imports from Word
// tables. Both commit row by row, so a failure after some rows leaves those rows written (the
// summary names them) and says that not every row was processed.
#include "admin/admin_command.h"
#include "session/random.h"
#include "testing/plan_import.h"
#include "testing/student_import.h"

namespace {

const char* const kRowsLeftOut = "обработаны не все строки; записанные строки сохранены";

// The one document a list import reads.
std::string DocumentFile(const TAdminArgs& args) {
  if (args.Positional.size() != 1)
    throw TAdminError(args.Positional.empty() ? "не указан файл документа" : "файл документа указывается один");
  return args.Positional[0];
}

// Runs an import, turning the failures of the layers under it into the command's failure.
template <class TImport>
void Guarded(TImport import) {
  try {
    import();
  } catch (const TAdminError&) {
    throw;
  } catch (const std::exception& error) {
    throw TAdminError(error.what());
  }
}

void RunImportStudents(TAdminRun& run) {
  const std::string file = DocumentFile(ParseAdminArgs(run.Args(), {}, {}));
  Connection& connection = run.Database();
  TRandom random = TRandom::FromClock();
  Guarded([&] {
    // Each new account is printed the moment its row is committed, so that no account exists
    // whose login and password nobody was told, whatever stops the run later.
    const TStudentImportResult result = ImportStudentList(
        connection, file, random, [&](const std::string& message) { run.Print(message); }, {},
        [&](const TIssuedAccount& issued) {
          run.Print("Создана учётная запись (строка " + std::to_string(issued.Row) + "): " + issued.Login + " " +
                    issued.Password);
          run.Flush();
        });
    if (!result.Opened) throw TAdminError(result.OpenError);
    run.Print(StudentImportSummary(result));
    if (result.RowsImported == 0 || !EveryRowProcessed(result.Skipped, result.StopReason))
      throw TAdminError(kRowsLeftOut);
  });
}

void RunImportPlan(TAdminRun& run) {
  const TAdminArgs args = ParseAdminArgs(run.Args(), {}, {"--check"});
  const std::string file = DocumentFile(args);
  const bool check = args.Has("--check");
  Connection& connection = run.Database();
  Guarded([&] {
    const TPlanImportResult result = ImportPlanFile(connection, file, check);
    if (!result.Opened) throw TAdminError(result.OpenError);
    run.Print(PlanImportSummary(result));
    const bool complete = check ? result.RowsChecked > 0 && result.Saving.Saved
                                : result.RowsWritten + result.RowsAlreadyInPlan > 0 &&
                                      EveryRowProcessed(result.Skipped, result.StopReason);
    if (!complete) throw TAdminError(check ? "документ не проверен целиком" : kRowsLeftOut);
  });
}

}  // namespace

TAdminCommand ImportStudentsCommand() {
  return {"import-students", "FILE",
          "студенты из документа Word: новые учётные записи с логинами и паролями, записанными в документ",
          RunImportStudents, {TRole::Administrator}};
}

TAdminCommand ImportPlanCommand() {
  return {"import-plan", "FILE [--check]",
          "план дисциплин из документа Word; --check ничего не записывает в базу, а выделяет в документе "
          "красным неизвестные дисциплины и виды контроля",
          RunImportPlan, {TRole::Administrator, TRole::Methodologist}};
}
