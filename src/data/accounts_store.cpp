/*
 * Reads and changes student accounts through the server's ravn procedures, each passed the
 * :session parameter. Reads return a row source, a text table or single values, and each change
 * runs as one transaction or statement.
 */
#include "data/accounts_store.h"

#include "platform/db/command.h"
#include "platform/db/transaction.h"

std::unique_ptr<TQueryRows> TAccountsStore::StudentRows() const {
  // Returned unopened; the caller sets kGroupParam on Sql() before opening.
  return RowsOf(db_, "CALL ravn.student_rows(:session, :id_group)");
}

TTextTable TAccountsStore::StudentTable(int groupId) const {
  Query query(db_);
  query.SetSQL("CALL ravn.student_table(:session, :id_group)");
  query.SetIntegerParam("id_group", groupId);
  return ReadTextTable(query);
}

std::optional<std::string> TAccountsStore::FindFullName(int accountId) const {
  Query name(db_);
  name.SetSQL("CALL ravn.account_full_name(:session, :id)");
  name.SetIntegerParam("id", accountId);
  name.Open();
  // An account without personal data yields no row, hence nullopt.
  if (name.RecordCount() == 0) return std::nullopt;
  return name.FieldByName("Full_Name").AsString();
}

bool TAccountsStore::IsStudent(int accountId) const {
  return RowExists(db_, "CALL ravn.student_exists(:session, :id)", accountId);
}

// An account without personal data gives an empty string, not an error.
std::string TAccountsStore::FullName(int accountId) const { return FindFullName(accountId).value_or(""); }

void TAccountsStore::MoveStudent(int accountId, int groupId) const {
  RunTransaction(db_, [&] {
    Command command(db_);
    command.SetSQL("CALL ravn.move_student(:session, :id_account, :id_group)");
    command.SetIntegerParam("id_account", accountId);
    command.SetIntegerParam("id_group", groupId);
    command.Execute();
  });
}

void TAccountsStore::UpdateStudentData(int accountId, const TPersonalData& data) const {
  RunStatement(db_, [&] {
    Command command(db_);
    command.SetSQL("CALL ravn.update_student_data(:session, :id, :last, :first, :middle, :address, :phones)");
    command.SetIntegerParam("id", accountId);
    command.SetStringParam("last", data.Last);
    command.SetStringParam("first", data.First);
    command.SetStringParam("middle", data.Middle);
    command.SetStringParam("address", data.Address);
    command.SetStringParam("phones", data.Phones);
    command.Execute();
  });
}

void TAccountsStore::SetLock(int accountId, bool locked, const std::string& cause) const {
  RunTransaction(db_, [&] {
    Command command(db_);
    command.SetSQL("CALL ravn.set_student_lock(:session, :id, :locked, :lock_cause)");
    command.SetIntegerParam("id", accountId);
    // The server takes the flag as 1 or 0.
    command.SetIntegerParam("locked", locked ? 1 : 0);
    // Unblocking sends an empty cause whatever is passed, so the stored reason is cleared.
    command.SetStringParam("lock_cause", locked ? cause : std::string());
    command.Execute();
  });
}
