#include "data/tests_store.h"

#include "platform/db/command.h"
#include "platform/db/transaction.h"

std::unique_ptr<TQueryRows> TTestsStore::TestRows() const {
  return RowsOf(Db_,
                "select t.*, (select Count(*) from ravn.test_quests where id_test=t.id) as question_count "
                "from ravn.tests t order by t.test_name");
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
