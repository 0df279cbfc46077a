#include "data/attempts_store.h"

#include <string>

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

void TAttemptsStore::SaveAnswers(const std::vector<int>& answerIds, int tryNum, int accountId, int testToId) const {
  if (answerIds.empty()) return;
  std::string sql = "INSERT INTO ravn.test_answers_from(id_answer, try_num, id_account, id_test_to) VALUES";
  for (std::size_t i = 0; i < answerIds.size(); ++i)
    sql += std::string(i ? "," : "") + "(:id_answer" + std::to_string(i) + ", :try_num, :id_account, :id_test_to)";
  RunStatement(Db_, [&] {
    Command insert(Db_);
    insert.SetSQL(sql);
    for (std::size_t i = 0; i < answerIds.size(); ++i)
      insert.SetIntegerParam("id_answer" + std::to_string(i), answerIds[i]);
    insert.SetIntegerParam("try_num", tryNum);
    insert.SetIntegerParam("id_account", accountId);
    insert.SetIntegerParam("id_test_to", testToId);
    insert.Execute();
  });
}

TServerDeadline TAttemptsStore::Deadline(int testId, int accountId, int tryNum, int minutes) const {
  Query query(Db_);
  query.SetSQL(
      "select Unix_Timestamp(Min(tdate)) as START, Unix_Timestamp(Now()) as NOW_ "
      "from ravn.log_test_passing where id_test=:id_test and id_account=:id_account and try_num=:try_num");
  query.SetIntegerParam("id_test", testId);
  query.SetIntegerParam("id_account", accountId);
  query.SetIntegerParam("try_num", tryNum);
  query.Open();
  TServerDeadline deadline;
  deadline.Now = query.FieldByName("NOW_").AsLargeInt();
  const TField start = query.FieldByName("START");
  deadline.Deadline = (start.IsNull() ? deadline.Now : start.AsLargeInt()) + 60LL * minutes;
  return deadline;
}

TServerDeadline TAttemptsStore::StartClock(int testId, int accountId, int tryNum, int minutes) const {
  RunStatement(Db_, [&] {
    Command update(Db_);
    update.SetSQL(
        "update ravn.log_test_passing set tdate=Now() "
        "where id_test=:id_test and id_account=:id_account and try_num=:try_num");
    update.SetIntegerParam("id_test", testId);
    update.SetIntegerParam("id_account", accountId);
    update.SetIntegerParam("try_num", tryNum);
    update.Execute();
  });
  return Deadline(testId, accountId, tryNum, minutes);
}

std::optional<TLoggedAttempt> TAttemptsStore::LoggedAttempt(int accountId, int testToId, int tryNum) const {
  // Attempts are numbered from 1; the rows of attempts cleared for a retake are numbered 0.
  if (tryNum < 1) return std::nullopt;
  Query query(Db_);
  query.SetSQL(
      "select tt.id_test, tt.id_discipline_to, Unix_Timestamp(Min(l.tdate)) + 60 * t.test_time as DEADLINE, "
      "Unix_Timestamp(Now()) as NOW_, (select count(*) from ravn.test_answers_from a join ravn.test_to a_tt on "
      "a_tt.id=a.id_test_to where a.id_account=:account1 and a.try_num=:try1 and a_tt.id_test=tt.id_test) as STORED "
      "from ravn.test_to tt join ravn.tests t on t.id=tt.id_test "
      "join ravn.discipline_to dt on dt.id=tt.id_discipline_to "
      "join ravn.log_test_passing l on l.id_test=tt.id_test and l.id_account=:account2 and l.try_num=:try2 "
      "where tt.id=:test_to and dt.session<=ravn.ses_num(:account3) and exists(select 1 from ravn.group_struct gs "
      "join ravn.`groups` g on g.id=gs.id_group where gs.id_account=:account4 and g.id_faculty=dt.id_faculty) "
      "group by tt.id_test, tt.id_discipline_to, t.test_time");
  for (const char* name : {"account1", "account2", "account3", "account4"}) query.SetIntegerParam(name, accountId);
  for (const char* name : {"try1", "try2"}) query.SetIntegerParam(name, tryNum);
  query.SetIntegerParam("test_to", testToId);
  query.Open();
  if (query.RecordCount() == 0) return std::nullopt;
  TLoggedAttempt attempt;
  attempt.TestId = query.FieldByName("id_test").AsInteger();
  attempt.DisToId = query.FieldByName("id_discipline_to").AsInteger();
  attempt.Deadline.Deadline = query.FieldByName("DEADLINE").AsLargeInt();
  attempt.Deadline.Now = query.FieldByName("NOW_").AsLargeInt();
  attempt.Stored = query.FieldByName("STORED").AsLargeInt() > 0;
  return attempt;
}

bool TAttemptsStore::Started(int testId, int accountId, int tryNum) const {
  Query query(Db_);
  query.SetSQL(
      "select count(*) as N from ravn.log_test_passing "
      "where id_test=:id_test and id_account=:id_account and try_num=:try_num");
  query.SetIntegerParam("id_test", testId);
  query.SetIntegerParam("id_account", accountId);
  query.SetIntegerParam("try_num", tryNum);
  query.Open();
  return query.FieldByName("N").AsLargeInt() > 0;
}

bool TAttemptsStore::Stored(int accountId, int testToId, int tryNum) const {
  Query query(Db_);
  query.SetSQL(
      "select count(*) as N from ravn.test_answers_from "
      "where id_account=:id_account and id_test_to=:id_test_to and try_num=:try_num");
  query.SetIntegerParam("id_account", accountId);
  query.SetIntegerParam("id_test_to", testToId);
  query.SetIntegerParam("try_num", tryNum);
  query.Open();
  return query.FieldByName("N").AsLargeInt() > 0;
}
