// The program's database session: TSession, owned by the main form (or by vesk-admin's run),
// holds the one connection every read and write goes through, the account the program acts for
// after the login, its role and the user's display line. Beside it: the connection check with
// its reconnect loop. Nothing here shows anything: what to ask the
// user while the server stays away is the caller's answer to a question (TReconnectQuestion).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/db/command.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

// The roles the main screen knows, from the role code of table privileges ("ADM", "MET",
// "VESKDIR", "CON", "STU"); any other code is OtherStaff and gets the staff pages it qualifies for.
enum class TRole { Administrator, Methodologist, Director, Consultant, Student, OtherStaff };

// The role of a role code, compared exactly.
TRole RoleOfCode(std::string_view code);

// Asked while the server stays away: `attempt` counts the failed reconnects (1 for the first),
// `reason` is the driver's text of the last one. True: try again; false: give up.
using TReconnectQuestion = std::function<bool(int attempt, const std::string& reason)>;

class TSession {
 public:
  // The connection every read and write of the program goes through. Its Session is the key
  // the server's login handed out (32 hexadecimal digits), which every later call takes.
  Connection MainConnection;
  // The connection string as set at start-up; the reconnect loop restores it from here.
  std::string SavedConnectionString;

  // Set by a successful login and kept until the program ends (there is no log-out).
  int AccountId = 0;                       // the account every cabinet and test-run query uses
  TRole Role = TRole::OtherStaff;
  std::string RoleCode;                    // as the database spells it
  std::string UserInfo;                    // the line in the main screen's top bar
  // Why a blocked account is blocked; "[не указана]" until a blocked account is met.
  std::string LockCause = "[не указана]";

  // Sets the connection string (and its saved copy) and opens MainConnection with the stored
  // database credentials. Throws DbError when the server or the driver refuses.
  void Open(const std::string& connectionString);
  // CheckConnection on MainConnection with SavedConnectionString, asking AskReconnect.
  bool CheckConnection();

  // What the program asks the user while the server stays away; unset, the check gives up
  // after the first failed reconnect (a program without a window has nobody to ask).
  TReconnectQuestion AskReconnect;
};

// Opens `connection` (its ConnectionString as set) with the program's stored database user and
// password, decoded just for this call and wiped afterwards. Throws DbError.
void OpenWithStoredCredentials(Connection& connection);

// Makes sure the connection works before an operation: probes it with "select 1 from dual",
// and when that fails reconnects (time-out 20 s; 10 s for the probe) with `connectionString`,
// asking `askAgain` after each failed reconnect whether to try again, for as long as the server
// stays away. True when the connection works; false when the answer is no (or there is no
// one to ask) or the reconnect left driver messages without failing.
bool CheckConnection(Connection& connection, const std::string& connectionString,
                     const TReconnectQuestion& askAgain);
