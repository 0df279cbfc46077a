// vesk-admin regrade --test ID [--key ANSWER=0|1 ...] [--apply]: every stored attempt of the
// test scored again, with the keys as stored or with the given key fixes, and the marks this
// changes (testing/regrade.h). Without --apply nothing is written; with it the key fixes and
// the marks go in one transaction.
#include <algorithm>

#include "admin/admin_command.h"
#include "platform/text/functions.h"
#include "testing/regrade_store.h"

namespace {

// "123=1": answer 123 becomes correct; "123=0": wrong.
TKeyFix ParseKeyFix(const std::string& text, const TTestAttempts& rows) {
  const std::size_t equals = text.find('=');
  TKeyFix fix;
  const std::string value = equals == std::string::npos ? "" : text.substr(equals + 1);
  if (equals == std::string::npos || (value != "0" && value != "1") ||
      !TryStrToInt(text.substr(0, equals), fix.AnswerId) || fix.AnswerId <= 0)
    throw TAdminError("--key ждёт КОД_ОТВЕТА=0 или КОД_ОТВЕТА=1, а не '" + text + "'");
  fix.IsTrue = value == "1";
  const bool ofTest = std::any_of(rows.Answers.begin(), rows.Answers.end(),
                                  [&fix](const TKeyAnswer& a) { return a.Id == fix.AnswerId; });
  if (!ofTest) throw TAdminError("ответ " + std::to_string(fix.AnswerId) + " не относится к этому тесту");
  return fix;
}

void RunRegrade(TAdminRun& run) {
  const TAdminArgs args = ParseAdminArgs(run.Args(), {"--test", "--key"}, {"--apply"});
  if (!args.Positional.empty()) throw TAdminError("лишний аргумент '" + args.Positional.front() + "'");
  const std::string* test = args.Option("--test");
  if (!test) throw TAdminError("укажите тест: --test КОД");
  const int testId = PositiveId(*test, "--test");
  Connection& db = run.Database();
  const std::optional<TRegradeInput> input = ReadRegradeInput(db, testId);
  if (!input) throw TAdminError("Тест с кодом " + std::to_string(testId) + " не найден.");
  std::vector<TKeyFix> fixes;
  std::vector<TKeyAnswer> keys = input->Rows.Answers;
  for (const auto& [name, value] : args.Options) {
    if (name != "--key") continue;
    fixes.push_back(ParseKeyFix(value, input->Rows));
    for (TKeyAnswer& answer : keys)
      if (answer.Id == fixes.back().AnswerId) answer.IsTrue = fixes.back().IsTrue;
  }
  const TRegradePlan plan = PlanRegrade(input->Rows, keys, input->DisciplineOfTestTo, input->Marks);
  run.Print("Тест " + std::to_string(testId) + " \"" + input->Rows.TestName + "\"");
  for (const std::string& line : RegradeLines(plan, input->Names)) run.Print(line);
  if (!args.Has("--apply")) {
    run.Print("Ничего не записано (для записи добавьте --apply).");
    return;
  }
  ApplyRegrade(db, testId, fixes, plan);
  run.Print("Записано.");
}

}  // namespace

TAdminCommand RegradeCommand() {
  return {"regrade", "--test ID [--key ANSWER=0|1 ...] [--apply]",
          "пересчитывает попытки теста по ключам (с исправлениями --key) и оценки; без --apply ничего не пишет",
          RunRegrade, {TRole::Administrator, TRole::Methodologist}};
}
