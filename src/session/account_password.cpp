#include "session/account_password.h"

#include "session/password_hash.h"
#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"

TSetPasswordResult SetAccountPassword(Connection& connection, std::string_view login,
                                      std::string_view password) {
  if (password.empty())
    return {TSetPasswordStatus::EmptyPassword, "Пароль не задан: пустой пароль не принимается."};
  if (HasUnverifiableHash(password))
    return {TSetPasswordStatus::UnverifiablePassword,
            "Этот пароль нельзя использовать: у пароля из " + std::to_string(CharCount(password)) +
                " символов хеш состоит из одних нулей, и к учётной записи подошёл бы любой "
                "пароль той же длины. Выберите пароль другой длины (длина при делении на 4 не "
                "должна давать в остатке 3)."};
  const std::string name = LowerCase(login);
  Query account(connection);
  account.SetSQL("select id from ravn.accounts_list where Lower(aname)=Lower(:aname)");
  account.SetStringParam("aname", name);
  account.Open();
  if (account.RecordCount() == 0)
    return {TSetPasswordStatus::NoUser, "Не найден пользователь с таким именем!"};
  Command update(connection);
  update.SetSQL("update ravn.accounts_list set apsw=:apsw where Lower(aname)=Lower(:aname)");
  update.SetStringParam("apsw", PasswordHash(password));
  update.SetStringParam("aname", name);
  update.Execute();
  return {TSetPasswordStatus::Set, "Пароль пользователя " + std::string(login) + " изменён."};
}
