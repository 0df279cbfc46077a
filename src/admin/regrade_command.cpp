// vesk-admin regrade --test ID [--fixed ANSWER ...] [--apply]: every stored attempt of the test
// scored again with the keys in the database, against the keys the students were scored with
// (today's, except the answers named by --fixed, whose key was corrected since), and the marks
// this changes (testing/regrade.h). Without --apply nothing is written; with it the marks go
// in one transaction. --fixed takes every code that follows it up to the next option
// ("--fixed 208 209"), codes joined by commas ("--fixed 208,209"), and may be repeated.
#include "admin/admin_command.h"
#include "testing/regrade.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The arguments with every code after a --fixed (up to the next option) given a --fixed of its
// own, so the parser takes them as values instead of stray arguments.
std::vector<std::string> SpreadFixedCodes(const std::vector<std::string>& args) {
  std::vector<std::string> spread;
  bool afterFixedValue = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) == 0) {
      spread.push_back(arg);
      afterFixedValue = false;
      if (arg == "--fixed" && i + 1 < args.size()) {
        spread.push_back(args[++i]);
        afterFixedValue = true;
      } else if (arg.rfind("--fixed=", 0) == 0) {
        afterFixedValue = true;
      }
      continue;
    }
    if (afterFixedValue) spread.push_back("--fixed");
    spread.push_back(arg);
  }
  return spread;
}

void RunRegrade(TAdminRun& run) {
  const TAdminArgs args = ParseAdminArgs(SpreadFixedCodes(run.Args()), {"--test", "--fixed"}, {"--apply"});
  if (!args.Positional.empty()) throw TAdminError("лишний аргумент '" + args.Positional.front() + "'");
  const std::string* test = args.Option("--test");
  if (!test) throw TAdminError("укажите тест: --test КОД");
  const int testId = PositiveId(*test, "--test");
  std::vector<int> fixed;
  for (const auto& [name, value] : args.Options) {
    if (name != "--fixed") continue;
    std::size_t at = 0;
    do {
      const std::size_t comma = std::min(value.find(',', at), value.size());
      fixed.push_back(PositiveId(value.substr(at, comma - at), "--fixed"));
      at = comma + 1;
    } while (at <= value.size());
  }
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
