// vesk-admin import-test: a test from a Word document into the database, as the loader window
// saves it, the whole test in one transaction. The report of the reading comes first; a
// dry run stops after it and connects to nothing.
#include "admin/admin_command.h"
#include "data/plan_store.h"
#include "data/tests_store.h"
#include "platform/text/encoding.h"
#include "testing/imported_test_writer.h"
#include "testing/word_test_reader.h"

namespace {

// The order matters: the arguments are checked and the document is read and reported before
// run.Database() is first called. This is why --dry-run and a broken file never connect.
void RunImportTest(TAdminRun& run) {
  const TAdminArgs args = ParseAdminArgs(run.Args(), {"--discipline", "--append"}, {"--dry-run"});
  if (args.Positional.size() != 1)
    throw TAdminError(args.Positional.empty() ? "не указан файл теста" : "файл теста указывается один");
  const std::string* discipline = args.Option("--discipline");
  if (!discipline) throw TAdminError("не указана дисциплина (--discipline ID)");
  const int disciplineId = PositiveId(*discipline, "--discipline");
  const std::string* append = args.Option("--append");
  // A value of 0 stands for "create a new test". A given --append must be a positive id.
  const int appendTo = append ? PositiveId(*append, "--append") : 0;

  // When the read fails, only its error is shown; the remarks are printed only for a document that
  // was read.
  const TWordTestResult read = ReadWordTestFile(args.Positional[0]);
  if (!read.Ok) throw TAdminError(read.Error);
  for (const TImportRemark& remark : read.Report) run.Print(remark.Text);
  run.Print(ImportSummary(read.Test));
  // A document without questions is refused after its remarks and summary are printed, and before
  // the dry-run check, so a dry run fails on it too.
  if (read.Test.Questions.empty()) throw TAdminError("в документе нет вопросов: в таблице 2 только строка заголовка");
  if (args.Has("--dry-run")) {
    run.Print("Проверка без записи: в базу ничего не записано.");
    return;
  }

  // The discipline and the test to append to are checked before the write, so a wrong id is named
  // in the message instead of surfacing as a save error.
  Connection& connection = run.Database();
  if (!TPlanStore(connection).DisciplineExists(disciplineId))
    throw TAdminError("дисциплины с id " + std::to_string(disciplineId) + " нет в базе");
  if (appendTo != 0 && !TTestsStore(connection).TestExists(appendTo))
    throw TAdminError("теста с id " + std::to_string(appendTo) + " нет в базе");
  try {
    const int testId = WriteImportedTest(connection, read.Test, disciplineId, appendTo);
    run.Print(appendTo ? "Вопросы добавлены к тесту id " + std::to_string(testId)
                       : "Тест сохранён: id " + std::to_string(testId));
  } catch (const TTestSaveError& error) {
    throw TAdminError(error.what());
  }
}

}  // namespace

// Only administrators and methodologists may run it.
TAdminCommand ImportTestCommand() {
  return {"import-test", "FILE --discipline ID [--append TEST_ID] [--dry-run]",
          "тест из документа Word: новый тест дисциплины ID или вопросы, добавленные к тесту TEST_ID; "
          "--dry-run только читает документ и печатает замечания",
          RunImportTest, {TRole::Administrator, TRole::Methodologist}};
}
