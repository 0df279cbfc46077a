// Logging in: the account check against accounts_list, which fills in the session's account,
// role and display line, and the typed result the program's own callers work with.
#pragma once

#include <string>
#include <string_view>

#include "app/session.h"

// Result codes of Authenticate other than a role code.
inline constexpr const char* kAuthNoUser = "AUTH_NOUSER";
inline constexpr const char* kAuthNoPassword = "AUTH_NOPSW";
inline constexpr const char* kAuthLocked = "AUTH_LOCK";
inline constexpr const char* kAuthException = "AUTH_EXCEPT";
// The account's stored hash is the one every password of some lengths gives (sixteen zeros):
// no password can be checked against it, so the account is refused until it gets a new one.
inline constexpr const char* kAuthUnverifiable = "AUTH_BADHASH";

// Checks `login` (any case) and `password` against accounts_list on the session's connection.
// Returns the account's role code ("ADM", "MET", "VESKDIR", "CON", "STU", ...) and sets the
// session's AccountId and UserInfo, or returns one of the codes above (LockCause set for a
// blocked account; an account whose stored hash is sixteen zeros gives kAuthUnverifiable
// whatever the password). A database error is shown as "Ошибка при авторизации:\r" + its text and
// gives "AUTH_EXCEPT"; it never throws.
//
// An administrator may write "/id=<number>" after the login to open the cabinet of that
// account: the role is then "STU" and AccountId that number. For every other role the text
// after "/id=" is ignored and the program acts for the account that logged in, so nobody else
// can take another account's identity.
std::string Authenticate(TSession& session, std::string_view login, std::string_view password);
// The same check for programs without windows (vesk-admin): a database error is thrown as
// DbError instead of being shown, and "AUTH_EXCEPT" is never returned.
std::string CheckAccount(TSession& session, std::string_view login, std::string_view password);

// Why a login failed; None when it succeeded.
enum class TLoginFailure { None, NoUser, WrongPassword, Locked, Error, UnverifiablePassword };

struct TLoginResult {
  TLoginFailure Failure = TLoginFailure::None;
  TRole Role = TRole::OtherStaff;  // meaningful only when the login succeeded
  std::string Code;                // Authenticate's result code, for diagnostics

  bool LoggedIn() const { return Failure == TLoginFailure::None; }
};

// The typed form of an Authenticate result code: the four failure codes, or a role.
TLoginResult LoginResultOf(std::string_view code);

// Authenticate for the program's own callers: `password` is wiped (overwritten, then emptied)
// as soon as it has been checked, whatever the outcome. A successful login also records the
// role in the session.
TLoginResult LogIn(TSession& session, std::string_view login, std::string& password);

// The message a failed login shows; empty for a successful one. `lockCause` ends the message
// of a blocked account.
std::string LoginFailureMessage(TLoginFailure failure, std::string_view lockCause);
