// Logging in: the server's procedure log_in checks the account, counts wrong passwords and
// opens a session; here its answer fills in the session's token, account, role and display
// line and becomes a typed result. Nothing here shows anything: the login window and
// vesk-admin turn a failure into their own message (LoginFailureMessage).
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

// Why a login failed; None when it succeeded. Wait: too many wrong passwords of the account,
// the try came before the server's wait was over and was not checked.
enum class TLoginFailure { None, NoUser, WrongPassword, Locked, Error, UnverifiablePassword, Wait };

struct TLoginResult {
  TLoginFailure Failure = TLoginFailure::None;
  TRole Role = TRole::OtherStaff;  // meaningful only when the login succeeded
  std::string RoleCode;            // the role as the database spells it ("ADM", "STU", ...)
  std::string Error;               // the database's message when Failure is Error
  // Wait: the seconds still to wait; WrongPassword: the seconds the next try must wait (0 for
  // the first wrong passwords). Counted by the server.
  int WaitSeconds = 0;

  bool LoggedIn() const { return Failure == TLoginFailure::None; }
};

// Logs in with `login` as typed and `password` by the server's procedure log_in (the login is
// trimmed and matched in any case; the password goes as its PasswordHash). A success sets the
// session's connection its Session key, and AccountId, Role, RoleCode and UserInfo; a blocked account sets
// LockCause. An account whose stored hash is sixteen zeros is UnverifiablePassword whatever the
// password. After three wrong passwords of one account in a row, from any client, the server
// makes every further try wait (Wait, or WrongPassword with WaitSeconds). Throws DbError when
// the database fails (never returns Error).
//
// An administrator may write "/id=<number>" after the login to open the cabinet of that
// account: the role is then the student's and AccountId that number; a text there that is no
// number is a DbError. For every other role the text after "/id=" is ignored and the program
// acts for the account that logged in, so nobody else can take another account's identity.
TLoginResult CheckLogin(TSession& session, std::string_view login, std::string_view password);

// CheckLogin for the login window: `password` is wiped (overwritten, then emptied) as soon as
// it has been checked, whatever the outcome, and a database failure is the result Error with
// the database's message. Never throws.
TLoginResult LogIn(TSession& session, std::string_view login, std::string& password);

// The one message a failed login shows; empty for a successful one. A blocked account's
// message ends with the session's `lockCause`; a wrong password that makes the next try wait
// says how long.
std::string LoginFailureMessage(const TLoginResult& result, std::string_view lockCause);
