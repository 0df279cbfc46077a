#include "data/accounts_store.h"

#include "platform/db/command.h"
#include "platform/db/transaction.h"

std::unique_ptr<TQueryRows> TAccountsStore::StudentRows() const {
  return RowsOf(
      db_,
      "SELECT AI.ID, AI.id_account, AI.last_name, AI.first_name, AI.middle_name, Concat(AI.last_name, ' ', "
      "AI.first_name, ' ', AI.middle_name) as Full_Name, AI.email, AI.phones, AI.home_address, AL.aname, "
      "GS.id_group, CASE WHEN AL.is_active = 0 THEN 'нет' WHEN AL.is_active = 1 THEN 'есть' END as "
      "is_active_str, AL.is_active, AL.lock_cause FROM ravn.accounts_info AI LEFT JOIN ravn.accounts_list "
      "AL ON AI.id_account = AL.ID INNER JOIN ravn.group_struct gs ON gs.id_account=al.id WHERE "
      "AL.id_priv=4 and gs.id_group=:id_group ORDER BY AI.last_name, AI.first_name, AI.middle_name");
}

TTextTable TAccountsStore::StudentTable(int groupId) const {
  const std::string sql =
      "SELECT al.id, concat_ws(' ', ai.last_name, ai.first_name, ai.middle_name) as name, al.aname as login, "
      "g.gname as grp, gs.id_group as group_id FROM ravn.accounts_list al left join ravn.accounts_info ai on "
      "ai.id_account = al.id left join ravn.group_struct gs on gs.id_account = al.id left join ravn.groups g on "
      "g.id = gs.id_group WHERE al.id_priv = 4" +
      std::string(groupId ? " and gs.id_group = :id_group" : "") +
      " ORDER BY g.gname, ai.last_name, ai.first_name, ai.middle_name, al.id";
  Query query(db_);
  query.SetSQL(sql);
  if (groupId) query.SetIntegerParam("id_group", groupId);
  return ReadTextTable(query);
}

std::optional<std::string> TAccountsStore::FindFullName(int accountId) const {
  Query name(db_);
  name.SetSQL("select concat(last_name, ' ', first_name, ' ', middle_name) as Full_Name "
              "from ravn.accounts_info where id_account = :id");
  name.SetIntegerParam("id", accountId);
  name.Open();
  if (name.RecordCount() == 0) return std::nullopt;
  return name.FieldByName("Full_Name").AsString();
}

bool TAccountsStore::IsStudent(int accountId) const {
  Query role(db_);
  role.SetSQL("select id from ravn.accounts_list where id = :id and id_priv = 4");
  role.SetIntegerParam("id", accountId);
  role.Open();
  return role.RecordCount() > 0;
}

std::string TAccountsStore::FullName(int accountId) const { return FindFullName(accountId).value_or(""); }

void TAccountsStore::MoveStudent(int accountId, int groupId) const {
  RunTransaction(db_, [&] {
    Command command(db_);
    command.SetSQL("update ravn.group_struct set id_group=:id_group where id_account=:id_account");
    command.SetIntegerParam("id_group", groupId);
    command.SetIntegerParam("id_account", accountId);
    command.Execute();
  });
}

void TAccountsStore::SetLock(int accountId, bool locked, const std::string& cause) const {
  RunTransaction(db_, [&] {
    Command command(db_);
    if (locked) {
      command.SetSQL("update ravn.accounts_list set is_active=0, lock_cause=:lock_cause where id=:id");
      command.SetStringParam("lock_cause", cause);
    } else {
      command.SetSQL("update ravn.accounts_list set is_active=1, lock_cause=null where id=:id");
    }
    command.SetIntegerParam("id", accountId);
    command.Execute();
  });
}
