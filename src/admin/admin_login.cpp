// vesk-admin's login: a command that reaches the database runs only for a staff member of one of
// its roles, checked as the login window checks an account. The program is installed on desk
// computers that students use too, so nothing it can change is open without a login.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "admin/admin_command.h"
#include "session/login.h"
#include "platform/db/db_error.h"
#include "platform/text/functions.h"

namespace {

// The login and the password.
struct TCredentials {
  std::string Login;
  std::string Password;
  ~TCredentials() { WipeText(Password); }
};

// The terminal of the process, closed when done.
class TTerminal {
 public:
  TTerminal() : fd_(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~TTerminal() {
    if (fd_ >= 0) close(fd_);
  }
  TTerminal(const TTerminal&) = delete;
  TTerminal& operator=(const TTerminal&) = delete;

  bool Open() const { return fd_ >= 0; }

  // One line typed after `prompt`, without its line end; echo off when `secret`.
  // At most 256 bytes are kept: a login or a password is never longer.
  std::string ReadLine(const std::string& prompt, bool secret) {
    Write(prompt);
    termios saved{};
    const bool quiet = secret && tcgetattr(fd_, &saved) == 0;
    if (quiet) {
      termios silent = saved;
      silent.c_lflag &= ~tcflag_t(ECHO);
      tcsetattr(fd_, TCSAFLUSH, &silent);
    }
    std::string line;
    char c = 0;
    while (read(fd_, &c, 1) == 1 && c != '\n')
      if (c != '\r' && line.size() < 256) line.push_back(c);
    if (quiet) {
      tcsetattr(fd_, TCSAFLUSH, &saved);
      Write("\n");
    }
    return line;
  }

 private:
  void Write(const std::string& text) {
    if (write(fd_, text.data(), text.size()) < 0) return;  // a prompt that cannot be shown is no error
  }

  int fd_;
};

TCredentials ReadCredentials() {
  TCredentials credentials;
  if (const char* login = std::getenv("VESK_LOGIN"); login && *login) {
    const char* password = std::getenv("VESK_PASSWORD");
    credentials.Login = login;
    credentials.Password = password ? password : "";
    return credentials;
  }
  TTerminal terminal;
  if (!terminal.Open())
    throw TAdminError("команда доступна только сотрудникам центра после входа: задайте VESK_LOGIN и "
                      "VESK_PASSWORD или запустите её в терминале");
  credentials.Login = terminal.ReadLine("Имя пользователя: ", false);
  std::string typed = terminal.ReadLine("Пароль: ", true);
  credentials.Password = typed;
  WipeText(typed);
  return credentials;
}

// The role's name as the centre says it.
std::string RoleName(TRole role) {
  switch (role) {
    case TRole::Administrator: return "администратор";
    case TRole::Methodologist: return "методист";
    case TRole::Director: return "директор ВЕСК";
    case TRole::Consultant: return "консультант";
    case TRole::Student: return "студент";
    case TRole::OtherStaff: break;
  }
  return "другая роль";
}

}  // namespace

void AdminLogIn(TSession& session, const std::vector<TRole>& roles) {
  TCredentials credentials = ReadCredentials();
  if (credentials.Login.empty()) throw TAdminError("вход не выполнен: не указано имя пользователя");
  TLoginResult result;
  try {
    result = CheckLogin(session, credentials.Login, credentials.Password);
  } catch (const DbError& error) {
    throw TAdminError(std::string("Ошибка при авторизации: ") + error.what());
  }
  if (!result.LoggedIn()) {
    throw TAdminError("вход не выполнен: " + LoginFailureMessage(result, session.LockCause));
  }
  if (std::find(roles.begin(), roles.end(), result.Role) != roles.end()) return;
  std::string allowed;
  for (const TRole role : roles) allowed += (allowed.empty() ? "" : ", ") + RoleName(role);
  throw TAdminError("у пользователя " + credentials.Login + " (" + RoleName(result.Role) +
                    ") нет права на эту команду; её выполняют: " + allowed);
}
