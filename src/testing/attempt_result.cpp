#include "testing/attempt_result.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/db/command.h"

void InsertAnswers(Connection& connection, const std::vector<int>& answerIds, int tryNum,
                   int accountId, int testToId) {
  if (answerIds.empty()) return;
  std::string sql = "INSERT INTO ravn.test_answers_from(id_answer, try_num, id_account, id_test_to) VALUES";
  for (std::size_t i = 0; i < answerIds.size(); ++i)
    sql += std::string(i ? "," : "") + "(:id_answer" + std::to_string(i) + ", :try_num, :id_account, :id_test_to)";
  Command insert(connection);
  insert.SetSQL(sql);
  for (std::size_t i = 0; i < answerIds.size(); ++i)
    insert.SetIntegerParam("id_answer" + std::to_string(i), answerIds[i]);
  insert.SetIntegerParam("try_num", tryNum);
  insert.SetIntegerParam("id_account", accountId);
  insert.SetIntegerParam("id_test_to", testToId);
  insert.Execute();
}

void InsertMark(Connection& connection, int mark, int accountId, int disToId) {
  // Staff may have emptied the pair's mark (its row stays with NULL, so the discipline is a
  // debt again): the new mark fills that row. An insert would meet the row's unique key.
  // The row is looked for among the account's marks only: "+0" keeps the server from going
  // through the discipline's marks instead, a plan it chose now and then while a whole group
  // finished at once; it then read, and locked, every mark of the group for each student.
  Command fill(connection);
  fill.SetSQL(
      "UPDATE ravn.marks SET mark=:mark WHERE id_account=:id_account and "
      "id_discipline_to+0=:id_discipline_to and mark is null");
  fill.SetIntegerParam("mark", mark);
  fill.SetIntegerParam("id_account", accountId);
  fill.SetIntegerParam("id_discipline_to", disToId);
  if (fill.Execute() > 0) return;
  Command insert(connection);
  insert.SetSQL("INSERT INTO ravn.marks(mark, id_account, id_discipline_to) VALUES(:mark, :id_account, :id_discipline_to)");
  insert.SetIntegerParam("mark", mark);
  insert.SetIntegerParam("id_account", accountId);
  insert.SetIntegerParam("id_discipline_to", disToId);
  insert.Execute();
}

double QuestionCredit(int right, int wrong, int correctCount) {
  if (right + wrong == 0 || correctCount + wrong == 0) return 0;
  return double(right) / double(correctCount + wrong);
}

int ScoreFromCredits(double total, int questions) {
  if (questions <= 0) return 0;
  // Halves go to the even neighbour (62.5 gives 62, 87.5 gives 88). A score is out of 100
  // whatever the credits add up to.
  return std::clamp(int(std::nearbyint(total / questions * 100)), 0, 100);
}
