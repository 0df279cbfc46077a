// Logging in: the account check against accounts_list and the session state it leaves behind
// for the rest of the run.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/connection.h"

// The account the program acts for; every query of the cabinet and of the test run uses it.
extern int AccountId;
// The line shown in the main screen's top bar.
extern std::string UserInfo;
// Why a blocked account is blocked; "[не указана]" until a blocked account is met.
extern std::string LockCause;

// Result codes of Authenticate other than a role code.
inline constexpr const char* kAuthNoUser = "AUTH_NOUSER";
inline constexpr const char* kAuthNoPassword = "AUTH_NOPSW";
inline constexpr const char* kAuthLocked = "AUTH_LOCK";
inline constexpr const char* kAuthException = "AUTH_EXCEPT";

// Checks `login` (any case) and `password` against accounts_list. Returns the account's role
// code ("ADM", "MET", "VESKDIR", "CON", "STU", ...) and sets AccountId and UserInfo, or returns
// one of the codes above (LockCause set for a blocked account). A database error is shown as
// "Ошибка при авторизации:\r" + its text and gives "AUTH_EXCEPT"; it never throws.
//
// An administrator may write "/id=<number>" after the login to open the cabinet of that
// account: the role is then "STU" and AccountId that number. For every other role the text
// after "/id=" is ignored and the program acts for the account that logged in, so nobody else
// can take another account's identity.
std::string Authenticate(Connection& connection, std::string_view login, std::string_view password);

// The message a failed login shows for its result code; empty for a role code.
std::string AuthFailureMessage(std::string_view code);
