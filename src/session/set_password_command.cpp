/*
 * Implements the set-password command: the login comes from the single argument and the new
 * password from the first line of standard input. SetAccountPassword makes the change over a
 * connection. The short overload builds that connection from main.ini beside the executable and
 * the stored credentials, then hands over to the long one. Exit codes are 0 when set, 1 when
 * refused or failed, 2 for wrong usage.
 */
#include "session/set_password_command.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "session/account_password.h"
#include "session/config.h"
#include "session/session.h"
#include "platform/text/functions.h"
#include "platform/text/ini_file.h"

namespace {

// A message as one line (the program's "\r" line breaks become newlines).
void Say(std::ostream& stream, std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  stream << text << '\n';
}

std::string ExecutableDir() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  // Falls back to the working directory when /proc/self/exe cannot be read.
  return error ? std::string("./") : path.parent_path().string() + "/";
}

}  // namespace

int RunSetPassword(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, Connection& connection) {
  if (args.size() != 1 || args[0].empty()) {
    Say(err, "Использование: vesk-admin set-password ЛОГИН\r(новый пароль читается из первой "
             "строки стандартного ввода)");
    return 2;
  }
  std::string line;
  std::getline(in, line);
  // A CRLF line keeps no trailing '\r' in the password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string password = line;
  // The line is wiped once copied; each path below wipes the copy too, on success and on exception
  // alike.
  WipeText(line);
  try {
    const TSetPasswordResult result = SetAccountPassword(connection, args[0], password);
    WipeText(password);
    Say(result.Status == TSetPasswordStatus::Set ? out : err, result.Message);
    return result.Status == TSetPasswordStatus::Set ? 0 : 1;
  } catch (const std::exception& error) {
    WipeText(password);
    Say(err, std::string("Ошибка при сохранении данных:\r") + error.what());
    return 1;
  }
}

int RunSetPassword(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  if (args.size() != 1 || args[0].empty()) {
    // Wrong usage is reported by the long overload without reading the settings or connecting;
    // this connection is never opened.
    Connection unused;
    return RunSetPassword(args, in, out, err, unused);
  }
  const std::string iniPath = ExecutableDir() + "main.ini";
  Connection connection;
  try {
    connection.ConnectionString = ConnectionStringFor(ReadConfig(TIniFile(iniPath)));
    OpenWithStoredCredentials(connection);
  } catch (const std::exception& error) {
    Say(err, "Нет соединения с сервером (настройки: " + iniPath + "):\r" + error.what());
    return 1;
  }
  return RunSetPassword(args, in, out, err, connection);
}
