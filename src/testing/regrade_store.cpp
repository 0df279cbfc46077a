/*
 * Reads from the database what a regrade needs, and writes corrected keys together with the plan's
 * marks. ReadRegradeInput fills the attempts, then the test_to to discipline_to map, then the
 * marks of students with a logged attempt of the test, then their display names, reusing one query
 * object. ApplyRegrade updates the keys and sets the marks inside one transaction, committed only
 * at the end.
 */
#include "testing/regrade_store.h"

#include "data/marks_store.h"
#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "testing/stored_attempts_store.h"

namespace {

// Every read here is filtered by the same :id_test parameter; each call replaces the previous
// statement on the shared query.
void Bind(Query& query, const char* sql, int testId) {
  query.SetSQL(sql);
  query.SetIntegerParam("id_test", testId);
  query.Open();
}

}  // namespace

std::optional<TRegradeInput> ReadRegradeInput(Connection& connection, int testId) {
  std::optional<TTestAttempts> rows = ReadTestAttempts(connection, testId);
  if (!rows) return std::nullopt;
  TRegradeInput input;
  input.Rows = std::move(*rows);
  Query query(connection);
  Bind(query, "select id, id_discipline_to from ravn.test_to where id_test=:id_test", testId);
  for (; !query.Eof(); query.Next())
    input.DisciplineOfTestTo[query.Fields(0).AsInteger()] = query.Fields(1).AsInteger();
  // distinct keeps one row per account and discipline even when the student logged several
  // attempts of the test.
  Bind(query,
       "select distinct m.id_account, m.id_discipline_to, m.mark from ravn.test_to tt join ravn.marks m on "
       "m.id_discipline_to=tt.id_discipline_to join ravn.log_test_passing l on l.id_account=m.id_account and "
       "l.id_test=tt.id_test where tt.id_test=:id_test",
       testId);
  for (; !query.Eof(); query.Next()) {
    TMarkRow& row = input.Marks.emplace_back();
    row.AccountId = query.Fields(0).AsInteger();
    row.DisciplineToId = query.Fields(1).AsInteger();
    // A NULL mark leaves Mark empty, as an emptied mark.
    if (!query.Fields(2).IsNull()) row.Mark = query.Fields(2).AsInteger();
  }
  // concat_ws skips NULL name parts, and nullif turns an all-empty result into NULL, so coalesce
  // falls back to the account's aname.
  Bind(query,
       "select distinct l.id_account, coalesce(nullif(concat_ws(' ', ai.last_name, ai.first_name, ai.middle_name), ''), "
       "al.aname) from ravn.log_test_passing l join ravn.accounts_list al on al.id=l.id_account left join "
       "ravn.accounts_info ai on ai.id_account=l.id_account where l.id_test=:id_test",
       testId);
  for (; !query.Eof(); query.Next()) input.Names[query.Fields(0).AsInteger()] = query.Fields(1).AsString();
  return input;
}

void ApplyRegrade(Connection& connection, int testId, const std::vector<TKeyFix>& fixes, const TRegradePlan& plan) {
  Transaction transaction(connection);
  Command fix(connection);
  // The subquery limits the update to answers of this test's questions; a fix naming another
  // test's answer changes no row.
  fix.SetSQL(
      "UPDATE ravn.tq_answers SET is_true=:is_true WHERE id=:id and id_quest in (select id from ravn.test_quests "
      "where id_test=:id_test)");
  for (const TKeyFix& key : fixes) {
    fix.SetIntegerParam("is_true", key.IsTrue ? 1 : 0);
    fix.SetIntegerParam("id", key.AnswerId);
    fix.SetIntegerParam("id_test", testId);
    fix.Execute();
  }
  const TMarksStore marks(connection);
  // Change and Insert dereference After, which PlanRegrade sets for both actions; these calls pass
  // no expected old mark.
  for (const TRegradeMark& mark : plan.Marks) {
    switch (mark.Action) {
      case TMarkAction::Change: marks.SetMark(mark.AccountId, mark.DisciplineToId, *mark.After, TMarkWrite::Replace); break;
      case TMarkAction::Empty: marks.SetMark(mark.AccountId, mark.DisciplineToId, std::nullopt, TMarkWrite::Replace); break;
      case TMarkAction::Insert: marks.SetMark(mark.AccountId, mark.DisciplineToId, *mark.After, TMarkWrite::FillEmpty); break;
      default: break;
    }
  }
  // Nothing is committed before this point, so an exception from any key or mark write leaves both
  // unwritten.
  transaction.Commit();
}
