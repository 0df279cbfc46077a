#include "session/login.h"

#include "session/password_hash.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/text/case_mapping.h"
#include "platform/text/functions.h"

namespace {

constexpr std::string_view kSubstituteMark = "/id=";

constexpr const char* kAccountSql =
    "select al.id, apsw, is_active, id_priv, lock_cause, priv_name, priv_note, "
    "Concat(last_name, ' ', first_name, ' ', middle_name, ', ', priv_note) as info, g.gname, "
    "ravn.ses_num(al.id) as snum from ravn.accounts_list al left join ravn.privileges p on "
    "al.id_priv = p.id left join ravn.accounts_info ai on al.id = ai.id_account left join "
    "ravn.group_struct gs on gs.id_account=al.id left join groups g on gs.id_group=g.id where "
    "Lower(al.aname)=Lower(:aname)";

// The text as an integer, or a DbError with a Russian message (reported as an error of the login).
int AccountNumber(const std::string& text) {
  int value = 0;
  if (!TryStrToInt(text, value)) throw DbError("\"" + text + "\" не является целым числом");
  return value;
}

}  // namespace

TLoginResult CheckLogin(TSession& session, std::string_view login, std::string_view password) {
  session.LockCause = "[не указана]";
  session.UserInfo.clear();
  std::string name = LowerCase(login);
  std::string substitute;
  bool substituted = false;
  if (const std::size_t mark = name.find(kSubstituteMark); mark != std::string::npos) {
    substitute = name.substr(mark + kSubstituteMark.size());
    substituted = !substitute.empty();
    name.resize(mark);
  }
  const auto failed = [](TLoginFailure failure) {
    TLoginResult result;
    result.Failure = failure;
    return result;
  };
  Query query(session.MainConnection);
  query.SetSQL(kAccountSql);
  query.SetStringParam("aname", name);
  query.Open();
  if (query.RecordCount() == 0) return failed(TLoginFailure::NoUser);
  const std::string storedHash = query.FieldByName("apsw").AsString();
  if (storedHash == kUnverifiableHash) return failed(TLoginFailure::UnverifiablePassword);
  if (storedHash != PasswordHash(password)) return failed(TLoginFailure::WrongPassword);
  if (query.FieldByName("is_active").IsNull() || query.FieldByName("is_active").AsInteger() != 1) {
    session.LockCause = query.FieldByName("lock_cause").AsString();
    return failed(TLoginFailure::Locked);
  }
  std::string role = query.FieldByName("priv_name").AsString();
  int accountId = query.FieldByName("id").AsInteger();
  // Only an administrator may act for another account (to see a student's cabinet).
  if (substituted && role == "ADM") {
    accountId = AccountNumber(substitute);
    role = "STU";
  }
  if (query.FieldByName("info").IsNull()) {
    session.UserInfo = query.FieldByName("priv_note").AsString();
  } else {
    session.UserInfo = query.FieldByName("info").AsString();
    if (UpperCase(role) == "STU")
      session.UserInfo += " (гр." + query.FieldByName("gname").AsString() + ", сессия №" +
                          query.FieldByName("snum").AsString() + ")";
  }
  session.AccountId = accountId;
  session.Role = RoleOfCode(role);
  session.RoleCode = role;
  TLoginResult result;
  result.Role = session.Role;
  result.RoleCode = role;
  return result;
}

TLoginResult LogIn(TSession& session, std::string_view login, std::string& password) {
  TLoginResult result;
  try {
    result = CheckLogin(session, login, password);
  } catch (const std::exception& error) {
    result.Failure = TLoginFailure::Error;
    result.Error = error.what();
  }
  WipeText(password);
  return result;
}

std::string LoginFailureMessage(const TLoginResult& result, std::string_view lockCause) {
  switch (result.Failure) {
    case TLoginFailure::None: return {};
    case TLoginFailure::NoUser: return "Не найден пользователь с таким именем!";
    case TLoginFailure::WrongPassword: return "Неверный пароль!";
    case TLoginFailure::Locked: return "Пользователь заблокирован!\rПричина блокировки:\r" + std::string(lockCause);
    case TLoginFailure::Error:
      return "Ошибка авторизации! Проверьте сетевое соединение.\r" + result.Error;
    case TLoginFailure::UnverifiablePassword:
      return "Пароль этой учётной записи нельзя проверить, и вход по нему закрыт.\r"
             "Обратитесь в центр дистанционного обучения за новым паролем.";
  }
  return {};
}
