/*
 * Marks are written through two procedures: set_mark for Replace, which may send NULL, and
 * fill_mark for FillEmpty. SetMarks wraps a list in one RunTransaction. There, a Replace that
 * carries Expected goes through replace_expected_mark and reads back a `changed` count; a zero
 * throws. The thrown error leaves the transaction, so the whole list is written or none of it. The
 * row lists are returned unopened with :user_id unbound until ForStudent sets it.
 */
#include "data/marks_store.h"

#include <string>

#include "platform/db/command.h"
#include "platform/db/db_error.h"
#include "platform/db/transaction.h"

namespace {

// Takes the shared TDbStatement base so one helper serves both the Command of SetMark and the
// Query of SetMarks. An empty optional becomes a typed NULL.
void SetMarkParam(TDbStatement& statement, const char* name, std::optional<int> mark) {
  if (mark)
    statement.SetIntegerParam(name, *mark);
  else
    statement.SetNullParam(name, TDataType::Integer);
}

}  // namespace

// The Rows methods below only set SQL containing :user_id; this binds it on their query before
// opening.
void TMarksStore::ForStudent(Query& query, int accountId) { query.SetIntegerParam("user_id", accountId); }

std::unique_ptr<TQueryRows> TMarksStore::StaffMarkRows() const {
  return RowsOf(db_, "CALL ravn.staff_mark_rows(:session, :user_id)");
}

std::unique_ptr<TQueryRows> TMarksStore::PastDisciplineRows() const {
  return RowsOf(db_, "CALL ravn.past_discipline_rows(:session, :user_id)");
}

std::unique_ptr<TQueryRows> TMarksStore::CurrentDisciplineRows() const {
  return RowsOf(db_, "CALL ravn.current_discipline_rows(:session, :user_id)");
}

std::unique_ptr<TQueryRows> TMarksStore::DebtRows() const {
  return RowsOf(db_, "CALL ravn.debt_rows(:session, :user_id)");
}

void TMarksStore::SetMark(int accountId, int disciplineToId, std::optional<int> mark, TMarkWrite how) const {
  // One statement: a transaction of its own, or a part of the caller's (a regrade). A finish
  // runs the FillEmpty one while a whole group finishes at once, so it is a plain call too.
  RunStatement(db_, [&] {
    Command command(db_);
    // Replace passes the optional through, so an empty one clears the mark. FillEmpty sends
    // value_or(0). Example: an empty mark with FillEmpty is sent as 0, not NULL.
    if (how == TMarkWrite::Replace) {
      command.SetSQL("CALL ravn.set_mark(:session, :id_account, :id_discipline_to, :mark)");
      SetMarkParam(command, "mark", mark);
    } else {
      command.SetSQL("CALL ravn.fill_mark(:session, :id_account, :id_discipline_to, :mark)");
      command.SetIntegerParam("mark", mark.value_or(0));
    }
    command.SetIntegerParam("id_account", accountId);
    command.SetIntegerParam("id_discipline_to", disciplineToId);
    command.Execute();
  });
}

void TMarksStore::SetMarks(const std::vector<TMarkSetting>& marks) const {
  RunTransaction(db_, [&] {
    for (const TMarkSetting& m : marks) {
      // Entries without an Expected mark, and every FillEmpty entry, take the ordinary SetMark
      // path inside this same transaction.
      if (m.How != TMarkWrite::Replace || !m.Expected) {
        SetMark(m.AccountId, m.DisciplineToId, m.Mark, m.How);
        continue;
      }
      Query change(db_);
      change.SetSQL("CALL ravn.replace_expected_mark(:session, :id_account, :id_discipline_to, :mark, :expected)");
      SetMarkParam(change, "mark", m.Mark);
      change.SetIntegerParam("id_account", m.AccountId);
      change.SetIntegerParam("id_discipline_to", m.DisciplineToId);
      change.SetIntegerParam("expected", *m.Expected);
      // A Query, not a Command, since the procedure returns the `changed` count to check.
      change.Open();
      // Zero means the pair no longer held Expected. Example: Expected 4 while staff set 5 gives
      // changed 0, and the message names the account id and 4 before kMarkChangedMeanwhile.
      if (change.FieldByName("changed").AsInteger() == 0)
        throw DbError("оценка студента с кодом " + std::to_string(m.AccountId) + " уже не " +
                      std::to_string(*m.Expected) + kMarkChangedMeanwhile);
    }
  });
}

void TMarksStore::ClearTesting(int accountId, int testId, int disciplineToId) const {
  RunTransaction(db_, [&] {
    Command command(db_);
    // One procedure covers the sets, attempt numbers, answers and mark, inside its own
    // transaction.
    command.SetSQL("CALL ravn.clear_testing(:session, :id_account, :id_test, :id_discipline_to)");
    command.SetIntegerParam("id_account", accountId);
    command.SetIntegerParam("id_test", testId);
    command.SetIntegerParam("id_discipline_to", disciplineToId);
    command.Execute();
  });
}
