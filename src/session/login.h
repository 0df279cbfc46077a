// Logging in: the account check against accounts_list, which fills in the session's account,
// role and display line and returns a typed result. Nothing here shows anything: the login
// window and vesk-admin turn a failure into their own message (LoginFailureMessage).
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

// Why a login failed; None when it succeeded.
enum class TLoginFailure { None, NoUser, WrongPassword, Locked, Error, UnverifiablePassword };

struct TLoginResult {
  TLoginFailure Failure = TLoginFailure::None;
  TRole Role = TRole::OtherStaff;  // meaningful only when the login succeeded
  std::string RoleCode;            // the role as the database spells it ("ADM", "STU", ...)
  std::string Error;               // the database's message when Failure is Error

  bool LoggedIn() const { return Failure == TLoginFailure::None; }
};

// Checks `login` (any case) and `password` against accounts_list on the session's connection.
// A success sets the session's AccountId, Role, RoleCode and UserInfo; a blocked account sets
// LockCause. An account whose stored hash is sixteen zeros is UnverifiablePassword whatever the
// password. Throws DbError when the database fails (never returns Error).
//
// An administrator may write "/id=<number>" after the login to open the cabinet of that
// account: the role is then the student's and AccountId that number. For every other role the
// text after "/id=" is ignored and the program acts for the account that logged in, so nobody
// else can take another account's identity.
TLoginResult CheckLogin(TSession& session, std::string_view login, std::string_view password);

// CheckLogin for the login window: `password` is wiped (overwritten, then emptied) as soon as
// it has been checked, whatever the outcome, and a database failure is the result Error with
// the database's message. Never throws.
TLoginResult LogIn(TSession& session, std::string_view login, std::string& password);

// The one message a failed login shows; empty for a successful one. A blocked account's
// message ends with the session's `lockCause`.
std::string LoginFailureMessage(const TLoginResult& result, std::string_view lockCause);
