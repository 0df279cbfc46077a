/*
 * Logs an account in against the database: CheckAccount looks the lowercased login up in
 * accounts_list, compares the stored hash, checks the active flag and returns a role code or a
 * failure code while filling the session. Authenticate wraps it so that exceptions become a shown
 * message and kAuthException. LoginResultOf turns a code into a typed TLoginResult, LogIn chains
 * these and wipes the password, and LoginFailureMessage gives the text for each failure.
 */
#include "app/auth.h"

#include <cstdio>

#include "app/password_hash.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/case_mapping.h"
#include "platform/text/functions.h"

namespace {

// Matched after the login is lowercased, so "/ID=" is found as well.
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
  // TryStrToInt decides what counts as an integer; any rejected text, including an empty one,
  // throws.
  int value = 0;
  if (!TryStrToInt(text, value)) throw DbError("\"" + text + "\" не является целым числом");
  return value;
}

}  // namespace

std::string CheckAccount(TSession& session, std::string_view login, std::string_view password) {
  // Reset first, so a failed attempt never leaves the previous login's lock cause or display line
  // behind.
  session.LockCause = "[не указана]";
  session.UserInfo.clear();
  std::string name = LowerCase(login);
  std::string substitute;
  bool substituted = false;
  // Example: "Admin/id=42" gives name "admin" and substitute "42". "admin/id=" gives an empty
  // substitute, so nothing is substituted and only "admin" is looked up.
  if (const std::size_t mark = name.find(kSubstituteMark); mark != std::string::npos) {
    substitute = name.substr(mark + kSubstituteMark.size());
    substituted = !substitute.empty();
    name.resize(mark);
  }
  Query query(session.MainConnection);
  query.SetSQL(kAccountSql);
  query.SetStringParam("aname", name);
  query.Open();
  // With no row, nothing in the session but the two fields reset above has changed.
  if (query.RecordCount() == 0) return kAuthNoUser;
  const std::string storedHash = query.FieldByName("apsw").AsString();
  // Checked before the password comparison, so such an account is refused with this code whatever
  // password is typed.
  if (storedHash == kUnverifiableHash) return kAuthUnverifiable;
  if (storedHash != PasswordHash(password)) return kAuthNoPassword;
  // A NULL flag or any value other than 1 counts as blocked, and the row's lock_cause replaces the
  // placeholder.
  if (query.FieldByName("is_active").IsNull() || query.FieldByName("is_active").AsInteger() != 1) {
    session.LockCause = query.FieldByName("lock_cause").AsString();
    return kAuthLocked;
  }
  std::string role = query.FieldByName("priv_name").AsString();
  session.AccountId = query.FieldByName("id").AsInteger();
  // Only an administrator may act for another account (to see a student's cabinet).
  if (substituted && role == "ADM") {
    // The substitution happens only after the administrator's own password and active flag have
    // passed. A non-numeric number such as "abc" throws DbError, which Authenticate turns into
    // kAuthException.
    session.AccountId = AccountNumber(substitute);
    role = "STU";
  }
  // A NULL info (Concat gives NULL when any part is NULL) falls back to the privilege note alone.
  if (query.FieldByName("info").IsNull()) {
    session.UserInfo = query.FieldByName("priv_note").AsString();
  } else {
    session.UserInfo = query.FieldByName("info").AsString();
    // Compared in upper case, so a stored "stu" also gets the group and session suffix.
    if (UpperCase(role) == "STU")
      session.UserInfo += " (гр." + query.FieldByName("gname").AsString() + ", сессия №" +
                        query.FieldByName("snum").AsString() + ")";
  }
  return role;
}

std::string Authenticate(TSession& session, std::string_view login, std::string_view password) {
  try {
    return CheckAccount(session, login, password);
  } catch (const std::exception& error) {
    ShowMessage(std::string("Ошибка при авторизации:\r") + error.what());
    return kAuthException;
  }
}

// Any code that matches none of the table's entries leaves Failure as None and is taken as a role
// code.
TLoginResult LoginResultOf(std::string_view code) {
  static constexpr struct {
    std::string_view Code;
    TLoginFailure Failure;
  } kFailures[] = {
      {kAuthNoUser, TLoginFailure::NoUser},
      {kAuthNoPassword, TLoginFailure::WrongPassword},
      {kAuthLocked, TLoginFailure::Locked},
      {kAuthException, TLoginFailure::Error},
      {kAuthUnverifiable, TLoginFailure::UnverifiablePassword},
  };
  TLoginResult result;
  result.Code = code;
  for (const auto& failure : kFailures)
    if (failure.Code == code) result.Failure = failure.Failure;
  if (result.LoggedIn()) result.Role = RoleOfCode(code);
  return result;
}

TLoginResult LogIn(TSession& session, std::string_view login, std::string& password) {
  TLoginResult result = LoginResultOf(Authenticate(session, login, password));
  // Runs after Authenticate returns, whatever the outcome, because Authenticate never throws.
  WipeText(password);
  if (result.LoggedIn()) {
    session.Role = result.Role;
    session.RoleCode = result.Code;
  }
  return result;
}

std::string LoginFailureMessage(TLoginFailure failure, std::string_view lockCause) {
  switch (failure) {
    case TLoginFailure::None: return {};
    case TLoginFailure::NoUser: return "Не найден пользователь с таким именем!";
    case TLoginFailure::WrongPassword: return "Неверный пароль!";
    case TLoginFailure::Locked: return "Пользователь заблокирован!\rПричина блокировки:\r" + std::string(lockCause);
    case TLoginFailure::Error: return "Ошибка авторизации! Проверьте сетевое соединение.";
    case TLoginFailure::UnverifiablePassword:
      return "Пароль этой учётной записи нельзя проверить, и вход по нему закрыт.\r"
             "Обратитесь в центр дистанционного обучения за новым паролем.";
  }
  // Reached only for a value outside the enumerators.
  return {};
}
