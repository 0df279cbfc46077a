/*
 * Opens the main database connection with credentials kept enciphered in the program and watches
 * it with a one-row probe, reconnecting after asking the user. Writes are wrapped in transactions
 * that report a failure in a message instead of throwing. TSession keeps the connection string so
 * that CheckConnection can reopen with it.
 */
#include "app/session.h"

#include "db_credentials.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/functions.h"

namespace {

constexpr std::string_view kCredentialKey = "q7}.fw;k";
constexpr int kProbeTimeout = 10;
constexpr int kReconnectTimeout = 20;

const char* const kFirstLossText =
    "Нет соединения с сервером!\rПожалуйста, проверьте сетевое соединение (связь с "
    "интернетом)\r и затем нажмите ОК.";
const char* const kStillLostText =
    "А связи так и нет... Попробуйте ещё раз проверить работу интернета.\rПопытаться снова "
    "подсоединиться к серверу?\r";

// Runs XorCipher over the enciphered bytes with kCredentialKey; the plain result is held only in a
// TWiped.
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
    // Any exception while opening, including one from a lost connection, counts as no answer.
    Query probe(connection);
    probe.SetSQL("select 1 from dual");
    probe.Open();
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
  // A code that is not in the table, an empty one included, gives OtherStaff.
  return TRole::OtherStaff;
}

void TSession::Open(const std::string& connectionString) {
  MainConnection.ConnectionString = connectionString;
  // Kept apart from the connection's own field so that a reconnect can set it again.
  SavedConnectionString = connectionString;
  OpenWithStoredCredentials(MainConnection);
}

bool TSession::CheckConnection() { return ::CheckConnection(MainConnection, SavedConnectionString); }

void OpenWithStoredCredentials(Connection& connection) {
  const TWiped user{Decoded(kEncipheredDbUser, kEncipheredDbUserLength)};
  const TWiped password{Decoded(kEncipheredDbPassword, kEncipheredDbPasswordLength)};
  connection.Open(user.Text, password.Text);
}

bool CheckConnection(Connection& connection, const std::string& connectionString) {
  const std::string saved = connectionString;
  // The probe runs with the short timeout; after a reopen, the longer timeout stays set on the
  // connection.
  connection.CommandTimeout = kProbeTimeout;
  for (int pass = 1;; ++pass) {
    if (Answers(connection)) return true;
    try {
      connection.Close();
      connection.CommandTimeout = kReconnectTimeout;
      connection.ConnectionString = saved;
      OpenWithStoredCredentials(connection);
      return connection.Errors().empty();
    } catch (const std::exception& error) {
      // The first failed reopen only tells the user to check the network, then loops to probe
      // again; each later failure adds the error text and lets Cancel end the loop with false.
      if (pass == 1) {
        Dialogs().Message(TDialogKind::Error, "Ошибка", kFirstLossText, OkButtons());
      } else if (Dialogs().Message(TDialogKind::Error, "Ошибка",
                                   std::string(kStillLostText) + error.what(),
                                   OkCancelButtons()) != mrOk) {
        return false;
      }
    }
  }
}

int LastInsertId(Connection& connection) {
  Query query(connection);
  return LastInsertIdOn(query);
}

int LastInsertIdOn(Query& query) {
  // LAST_INSERT_ID is kept per connection, so this must run on the connection that made the
  // insert.
  query.SetSQL("SELECT LAST_INSERT_ID() as id");
  query.Open();
  const int id = query.FieldByName("id").AsInteger();
  query.Close();
  return id;
}

bool SaveInTransaction(Connection& connection, const std::function<void()>& write) {
  std::string failure;
  try {
    RunTransaction(connection, write);
    return true;
  } catch (const std::exception& error) {
    // The transaction is rolled back by now; the dialog holds no locks on the server.
    failure = error.what();
  }
  // The message is shown after the catch block has ended, outside the transaction's scope.
  ShowMessage("Ошибка при сохранении данных:\r" + failure);
  return false;
}

bool ExecuteInTransaction(Connection& connection, std::string_view sql,
                          const std::function<void(Command&)>& setParams) {
  return SaveInTransaction(connection, [&] {
    Command command(connection);
    command.SetSQL(sql);
    // setParams may be empty, for a statement without parameters.
    if (setParams) setParams(command);
    command.Execute();
  });
}
