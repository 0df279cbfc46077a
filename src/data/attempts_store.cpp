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
