// Giving an account a new password: the hash of the password goes into accounts_list.apsw.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/connection.h"

enum class TSetPasswordStatus { Set, NoUser, EmptyPassword, UnverifiablePassword };

struct TSetPasswordResult {
  TSetPasswordStatus Status = TSetPasswordStatus::Set;
  std::string Message;  // what the user is told, success included
};

// Stores PasswordHash(`password`) for the account named `login` (any case). Refuses an empty
// password, and a password whose hash would be sixteen zeros (every password of such a
// length would then be accepted), saying why; an unknown login is NoUser. The server stores it
// for an administrator's session only. Throws DbError when the database fails or refuses.
TSetPasswordResult SetAccountPassword(Connection& connection, std::string_view login,
                                      std::string_view password);
