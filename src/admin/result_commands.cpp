// vesk-admin verify-result and import-result: the result files that students send when their
// answers could not reach the database, checked against the database and stored as the end of
// the test would have stored them. One line per file; the files that fail are named at the end.
#include "admin/admin_command.h"
#include "platform/db/db_error.h"
#include "platform/text/encoding.h"
#include "testing/result_import.h"

namespace {

// Holds the outcome of one file. When Failed is set, Outcome stays as it was built and the printed
// line carries the database error instead.
struct TFileOutcome {
  std::string Name;
  TResultOutcome Outcome;
  bool Failed = false;  // a database error stopped it
};

// Files are handled in the order given. A DbError on one file is printed and the loop goes on with
// the next, so one database failure does not stop the batch. A file that was not read Ok gets the
// verdict Damaged and never calls run.Database().
std::vector<TFileOutcome> RunFiles(TAdminRun& run, const std::vector<std::string>& files, bool store, bool force) {
  std::vector<TFileOutcome> outcomes;
  for (const std::string& path : files) {
    TFileOutcome file{path, {}, false};
    const TResultRead read = ReadResultFile(path);
    try {
      // A damaged file needs no database; a sound one is checked against it.
      if (read.Ok) {
        file.Outcome = ImportResult(run.Database(), read, store, force);
      } else {
        file.Outcome.Verdict = TResultVerdict::Damaged;
        file.Outcome.Detail = read.Error;
      }
      run.Print(file.Name + ": " + DescribeOutcome(file.Outcome));
    } catch (const DbError& error) {
      file.Failed = true;
      run.Print(file.Name + ": ошибка базы данных: " + error.what());
    }
    outcomes.push_back(std::move(file));
  }
  return outcomes;
}

// Joins the names of the chosen files with ", " and returns an empty text when none is chosen.
std::string Names(const std::vector<TFileOutcome>& outcomes, bool (*pick)(const TFileOutcome&)) {
  std::string names;
  for (const TFileOutcome& file : outcomes)
    if (pick(file)) names += (names.empty() ? "" : ", ") + file.Name;
  return names;
}

// A file counts as sound only without a database error and with the verdict Accepted or
// Unprotected.
bool Sound(const TFileOutcome& file) {
  return !file.Failed && (file.Outcome.Verdict == TResultVerdict::Accepted ||
                          file.Outcome.Verdict == TResultVerdict::Unprotected);
}

// Nothing is stored: store and force are both false. The unsound files are reported first, so a
// batch holding both kinds fails with that message and the default code. Only when every file is
// sound does an unprotected one yield code 2.
void RunVerifyResult(TAdminRun& run) {
  const TAdminArgs args = ParseAdminArgs(run.Args(), {}, {});
  if (args.Positional.empty()) throw TAdminError("не указаны файлы результатов");
  const std::vector<TFileOutcome> outcomes = RunFiles(run, args.Positional, false, false);
  const std::string bad = Names(outcomes, [](const TFileOutcome& f) { return !Sound(f); });
  if (!bad.empty()) throw TAdminError("не годятся для импорта: " + bad);
  const std::string unprotected = Names(outcomes, [](const TFileOutcome& f) {
    return f.Outcome.Verdict == TResultVerdict::Unprotected;
  });
  if (!unprotected.empty())
    throw TAdminError("не защищены контрольным значением (импорт только с --force): " + unprotected, 2);
}

// --force is passed on to ImportResult for every file. The command fails, naming the files,
// whenever any file's outcome is not Stored; the other files remain stored.
void RunImportResult(TAdminRun& run) {
  const TAdminArgs args = ParseAdminArgs(run.Args(), {}, {"--force"});
  if (args.Positional.empty()) throw TAdminError("не указаны файлы результатов");
  const std::vector<TFileOutcome> outcomes = RunFiles(run, args.Positional, true, args.Has("--force"));
  const std::string failed = Names(outcomes, [](const TFileOutcome& f) { return !f.Outcome.Stored; });
  if (!failed.empty()) throw TAdminError("не импортированы: " + failed);
}

}  // namespace

// Directors may verify files, but they are absent from the import-result roles.
TAdminCommand VerifyResultCommand() {
  return {"verify-result", "FILE...",
          "проверка файлов результатов без записи: учётная запись, тест, попытка, баллы и оценка по "
          "сохранённому набору вопросов; код выхода 1, если файл повреждён или не годится, 2, если он "
          "не защищён контрольным значением",
          RunVerifyResult, {TRole::Administrator, TRole::Methodologist, TRole::Director}};
}

// Only administrators and methodologists may run the import.
TAdminCommand ImportResultCommand() {
  return {"import-result", "FILE... [--force]",
          "импорт файлов результатов: ответы и оценка от 3 и выше, каждый файл в одной транзакции; "
          "файлы, не защищённые контрольным значением, только с --force; код выхода 1 называет "
          "неимпортированные файлы, остальные сохранены",
          RunImportResult, {TRole::Administrator, TRole::Methodologist}};
}
