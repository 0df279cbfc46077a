/*
 * Maps role codes to roles, opens connections with built-in database credentials decoded only for
 * the call, and keeps a connection usable by probing and reconnecting. TSession::Open stores the
 * string twice, so the reconnect loop can restore it from SavedConnectionString.
 * TSession::CheckConnection hands over to the free function with the session's question callback.
 */
#include "session/session.h"

#include "db_credentials.h"
#include "session/config.h"
#include "platform/text/functions.h"

namespace {

constexpr std::string_view kCredentialKey = "q7}.fw;k";
constexpr int kProbeTimeout = 10;
constexpr int kReconnectTimeout = 20;

// Decodes a stored byte array with XorCipher and the fixed key; callers keep the result only
// inside a TWiped.
std::string Decoded(const unsigned char* bytes, unsigned length) {
  return XorCipher(std::string_view(reinterpret_cast<const char*>(bytes), length), kCredentialKey);
}

// Overwrites a string that held a secret before its memory goes back to the heap.
struct TWiped {
  std::string Text;
  ~TWiped() { WipeText(Text); }
};

// The probe: does the connection still answer with a record?
bool Answers(Connection& connection) {
  try {
    Query probe(connection);
    probe.SetSQL("select 1 from dual");
    probe.Open();
    // Any exception, a driver failure included, counts as no answer.
    return probe.RecordCount() > 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

TRole RoleOfCode(std::string_view code) {
  static constexpr struct {
    std::string_view Code;
    TRole Role;
  } kRoles[] = {
      {"ADM", TRole::Administrator}, {"MET", TRole::Methodologist}, {"VESKDIR", TRole::Director},
      {"CON", TRole::Consultant},    {"STU", TRole::Student},
  };
  for (const auto& role : kRoles)
    if (role.Code == code) return role.Role;
  return TRole::OtherStaff;
}

void TSession::Open(const std::string& connectionString) {
  MainConnection.ConnectionString = connectionString;
  SavedConnectionString = connectionString;
  OpenWithStoredCredentials(MainConnection);
}

bool TSession::CheckConnection() {
  return ::CheckConnection(MainConnection, SavedConnectionString, AskReconnect);
}

void OpenWithStoredCredentials(Connection& connection) {
  const TWiped user{Decoded(kEncipheredDbUser, kEncipheredDbUserLength)};
  const TWiped password{Decoded(kEncipheredDbPassword, kEncipheredDbPasswordLength)};
  connection.Open(user.Text, password.Text);
}

bool CheckConnection(Connection& connection, const std::string& connectionString,
                     const TReconnectQuestion& askAgain) {
  // Copied so the loop still has it if the reference is the connection's own ConnectionString,
  // which the loop reassigns.
  const std::string saved = connectionString;
  connection.CommandTimeout = kProbeTimeout;
  // pass counts failed reconnects for askAgain; after each failed reconnect, the next pass probes
  // again before reopening.
  for (int pass = 1;; ++pass) {
    if (Answers(connection)) return true;
    try {
      connection.Close();
      connection.CommandTimeout = kReconnectTimeout;
      connection.ConnectionString = saved;
      OpenWithStoredCredentials(connection);
      // An Open that did not throw but left driver messages counts as failure, without asking the
      // user.
      return connection.Errors().empty();
    } catch (const DbError& error) {
      if (!askAgain || !askAgain(pass, ConnectionFailureText(error))) return false;
    } catch (const std::exception& error) {
      if (!askAgain || !askAgain(pass, error.what())) return false;
    }
  }
}
