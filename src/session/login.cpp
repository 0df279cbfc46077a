/*
 * Calls the server's login procedure, maps its numeric outcome to a TLoginFailure and copies a
 * success into the TSession. LogIn wraps this for the login window, and LoginFailureMessage turns
 * the result into text. Outcome 6 is a separate answer for a non-numeric "/id=" text; it becomes a
 * DbError that quotes that text.
 */
#include "session/login.h"

#include <iterator>

#include "session/password_hash.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/text/case_mapping.h"
#include "platform/text/functions.h"

namespace {

// Outcome codes of ravn.log_in, in the procedure's order.
constexpr TLoginFailure kOutcomes[] = {TLoginFailure::None,
                                       TLoginFailure::NoUser,
                                       TLoginFailure::WrongPassword,
                                       TLoginFailure::Locked,
                                       TLoginFailure::UnverifiablePassword,
                                       TLoginFailure::Wait};
// The outcome of an administrator's "/id=" followed by no number.
constexpr int kSubstituteNotANumber = 6;

constexpr std::string_view kSubstituteMark = "/id=";

// The text after "/id=" (in any case) as the server read it, in lower case as the message has
// always shown it.
std::string SubstituteText(std::string_view login) {
  // The search runs on the lower-cased login, so "/ID=" is found too; "admin /ID= 12a " gives
  // "12a".
  const std::string lower = LowerCase(login);
  const std::size_t mark = lower.find(kSubstituteMark);
  if (mark == std::string::npos) return {};
  return TrimChars(std::string_view(lower).substr(mark + kSubstituteMark.size()), " ");
}

}  // namespace

TLoginResult CheckLogin(TSession& session, std::string_view login, std::string_view password) {
  // Reset before the call, so a failed attempt leaves no token, display line or stale lock cause
  // from an earlier login.
  session.LockCause = "[не указана]";
  session.UserInfo.clear();
  WipeText(session.MainConnection.Session);
  Query query(session.MainConnection);
  query.SetSQL("CALL ravn.log_in(:login, :hash)");
  query.SetStringParam("login", std::string(login));
  // Only the hash goes to the server, never the typed password.
  query.SetStringParam("hash", PasswordHash(password));
  query.Open();
  // The procedure must answer with exactly one row; none or several rows count as a database
  // failure.
  if (query.RecordCount() != 1) throw DbError("Процедура входа ravn.log_in не вернула ответа");
  const int outcome = query.FieldByName("outcome").AsInteger();
  // Tested before the range check, since 6 lies outside kOutcomes, which maps codes 0 to 5 by
  // position.
  if (outcome == kSubstituteNotANumber)
    throw DbError("\"" + SubstituteText(login) + "\" не является целым числом");
  if (outcome < 0 || outcome >= int(std::size(kOutcomes)))
    throw DbError("Процедура входа ravn.log_in вернула неизвестный ответ " + std::to_string(outcome));
  TLoginResult result;
  result.Failure = kOutcomes[outcome];
  // Read for every outcome, not only Wait and WrongPassword; the count comes from the server.
  result.WaitSeconds = query.FieldByName("wait_seconds").AsInteger();
  if (result.Failure == TLoginFailure::Locked) session.LockCause = query.FieldByName("lock_cause").AsString();
  // Only a success fills in token, account, role and display line; a failure returns with them
  // still cleared.
  if (!result.LoggedIn()) return result;
  session.MainConnection.Session = query.FieldByName("token").AsString();
  session.AccountId = query.FieldByName("id_account").AsInteger();
  session.RoleCode = query.FieldByName("priv_name").AsString();
  session.Role = RoleOfCode(session.RoleCode);
  session.UserInfo = query.FieldByName("user_info").AsString();
  result.Role = session.Role;
  result.RoleCode = session.RoleCode;
  return result;
}

// password is taken by reference so it can be wiped after the attempt, also when CheckLogin threw;
// any std::exception, not only DbError, becomes Error.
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
  // PluralForm chooses among the three ';'-separated forms given for n.
  const auto seconds = [](int n) { return std::to_string(n) + PluralForm(n, " секунду; секунды; секунд"); };
  switch (result.Failure) {
    case TLoginFailure::None: return {};
    case TLoginFailure::NoUser: return "Не найден пользователь с таким именем!";
    case TLoginFailure::WrongPassword:
      // WaitSeconds of 0 or less means the server set no wait yet, so the plain message is shown.
      if (result.WaitSeconds <= 0) return "Неверный пароль!";
      return "Неверный пароль!\rСледующая попытка — не раньше чем через " + seconds(result.WaitSeconds) + ".";
    case TLoginFailure::Wait:
      return "Слишком много неудачных попыток входа.\rСледующая попытка — через " + seconds(result.WaitSeconds) + ".";
    case TLoginFailure::Locked: return "Пользователь заблокирован!\rПричина блокировки:\r" + std::string(lockCause);
    case TLoginFailure::Error:
      return "Ошибка авторизации! Проверьте сетевое соединение.\r" + result.Error;
    case TLoginFailure::UnverifiablePassword:
      return "Пароль этой учётной записи нельзя проверить, и вход по нему закрыт.\r"
             "Обратитесь в центр дистанционного обучения за новым паролем.";
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}
