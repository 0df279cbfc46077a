// vesk-admin regrade --test ID [--fixed ANSWER ...] [--apply]: every stored attempt of the test
// scored again with the keys in the database, against the keys the students were scored with
// (today's, except the answers named by --fixed, whose key was corrected since), and the marks
// this changes (testing/regrade.h). Without --apply nothing is written; with it the marks go
// in one transaction.
#include "admin/admin_command.h"
#include "testing/regrade.h"

namespace {

void RunRegrade(TAdminRun& run) {
  const TAdminArgs args = ParseAdminArgs(run.Args(), {"--test", "--fixed"}, {"--apply"});
  if (!args.Positional.empty()) throw TAdminError("лишний аргумент '" + args.Positional.front() + "'");
  const std::string* test = args.Option("--test");
  if (!test) throw TAdminError("укажите тест: --test КОД");
  const int testId = PositiveId(*test, "--test");
  std::vector<int> fixed;
  for (const auto& [name, value] : args.Options)
    if (name == "--fixed") fixed.push_back(PositiveId(value, "--fixed"));
  Connection& db = run.Database();
  const std::optional<TRegradeInput> input = ReadRegradeInput(db, testId);
  if (!input) throw TAdminError("Тест с кодом " + std::to_string(testId) + " не найден.");
  if (const std::vector<int> foreign = ForeignAnswers(input->Rows, fixed); !foreign.empty())
    throw TAdminError("ответ " + std::to_string(foreign.front()) + " не относится к этому тесту");
  const TRegradePlan plan = PlanRegrade(input->Rows, fixed, input->DisciplineOfTestTo, input->Marks);
  run.Print("Тест " + std::to_string(testId) + " \"" + input->Rows.TestName + "\"");
  for (const std::string& line : RegradeLines(plan, input->Names)) run.Print(line);
  if (!args.Has("--apply")) {
    run.Print("Ничего не записано (для записи добавьте --apply).");
    return;
  }
  ApplyRegrade(db, plan);
  run.Print(plan.Writes() ? "Записано." : "Записывать нечего.");
}

}  // namespace

TAdminCommand RegradeCommand() {
  return {"regrade", "--test ID [--fixed ANSWER ...] [--apply]",
          "пересчитывает попытки теста по ключам в базе (--fixed: ответ, чей ключ исправлен после попыток) и "
          "оценки; без --apply ничего не пишет",
          RunRegrade, {TRole::Administrator, TRole::Methodologist}};
}
