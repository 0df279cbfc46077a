#include "data/tests_store.h"

#include "platform/db/command.h"
#include "platform/db/transaction.h"

std::unique_ptr<TQueryRows> TTestsStore::TestRows() const {
  return RowsOf(Db_,
                "select t.*, (select Count(*) from ravn.test_quests where id_test=t.id) as question_count "
                "from ravn.tests t order by t.test_name");
}

TTextTable TTestsStore::TestTable() const {
  Query query(Db_);
  query.SetSQL(
      "SELECT t.id, t.test_name as name, d.dname as discipline, t.id_discipline as discipline_id, (select "
      "count(*) from ravn.test_quests q where q.id_test = t.id) as questions FROM ravn.tests t left join "
      "ravn.disciplines d on d.id = t.id_discipline ORDER BY t.test_name, t.id");
  return ReadTextTable(query);
}

bool TTestsStore::TestExists(int testId) const {
  return RowExists(Db_, "select id from ravn.tests where id=:id", testId);
}

void TTestsStore::DeleteTest(int testId) const {
  RunTransaction(Db_, [&] {
    Command command(Db_);
    command.SetSQL("DELETE FROM ravn.tests WHERE id=:id");
    command.SetIntegerParam("id", testId);
    command.Execute();
  });
}
