// A session written straight into the server's table, as log_in writes one after a right
// password: for tests and benchmarks, which need a session of some account and role, not the
// account's password. Shared by the tests' and the benchmarks' database helpers.
#pragma once

#include <random>
#include <string>

#include "platform/db/command.h"
#include "platform/db/connection.h"

// Writes through `root` (a connection that may write ravn.sessions) a session of account
// `accountId` with the account's role, or `role` (a role code) when given, and returns its key:
// 32 hexadecimal digits, of which the table keeps only the hash.
inline std::string WriteSessionRow(Connection& root, int accountId, const std::string& role = "") {
  static const char kHex[] = "0123456789ABCDEF";
  std::random_device random;
  std::string key;
  for (int i = 0; i < 32; ++i) key += kHex[random() % 16];
  Command insert(root);
  insert.SetSQL(
      "insert into ravn.sessions(token_hash, id_account, priv_name, created, last_used) "
      "select unhex(sha2(unhex(:key), 256)), al.id, ifnull(nullif(:role, ''), p.priv_name), utc_timestamp(), "
      "utc_timestamp() from ravn.accounts_list al left join ravn.privileges p on p.id = al.id_priv where al.id = :id");
  insert.SetStringParam("key", key);
  insert.SetStringParam("role", role);
  insert.SetIntegerParam("id", accountId);
  insert.Execute();
  return key;
}
