/*
 * Checks a new password and then stores its hash for an account through the set_account_password
 * procedure. Refusals come back as a status and a message rather than an exception; the caller
 * shows the message either way.
 */
#include "session/account_password.h"

#include "session/password_hash.h"
#include "platform/db/query.h"
#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"

TSetPasswordResult SetAccountPassword(Connection& connection, std::string_view login,
                                      std::string_view password) {
  if (password.empty())
    return {TSetPasswordStatus::EmptyPassword, "Пароль не задан: пустой пароль не принимается."};
  // The message gives the password's length in characters, counted by CharCount.
  if (HasUnverifiableHash(password))
    return {TSetPasswordStatus::UnverifiablePassword,
            "Этот пароль нельзя использовать: у пароля из " + std::to_string(CharCount(password)) +
                " символов хеш состоит из одних нулей, и к учётной записи подошёл бы любой "
                "пароль той же длины. Выберите пароль другой длины (длина при делении на 4 не "
                "должна давать в остатке 3)."};
  Query update(connection);
  update.SetSQL("CALL ravn.set_account_password(:session, :aname, :apsw)");
  // The login is lowercased before it is looked up, while the success message repeats it as it was
  // given.
  update.SetStringParam("aname", LowerCase(login));
  update.SetStringParam("apsw", PasswordHash(password));
  update.Open();
  // Exactly one row with found = 1 counts as success; no row, several rows or any other value
  // means NoUser.
  if (update.RecordCount() != 1 || update.FieldByName("found").AsInteger() != 1)
    return {TSetPasswordStatus::NoUser, "Не найден пользователь с таким именем!"};
  return {TSetPasswordStatus::Set, "Пароль пользователя " + std::string(login) + " изменён."};
}
