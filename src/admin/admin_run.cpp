/*
 * Runs vesk-admin. RunAdmin and RunAdminOn both go through RunCommandOf, which answers --help,
 * finds the command by name in the command table and builds a TAdminRun for it. It then turns a
 * thrown TAdminError or DbError into a message on err and an exit code. A TAdminRun opens its
 * database only when Database() is first called: it reads main.ini, opens the session, then checks
 * the login against the command's roles. The argument helpers that commands share are also here.
 */
#include <algorithm>

#include "admin/admin_command.h"
#include "session/config.h"
#include "session/config_files.h"
#include "session/session.h"
#include "platform/db/db_error.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "platform/text/ini_file.h"

namespace {

// Lists the commands in table order. It goes to err when no command is given and to out for
// --help.
void PrintUsage(std::ostream& out) {
  out << "vesk-admin: пакетные операции из командной строки.\n"
         "Настройки базы данных берутся из main.ini рядом с программой,\n"
         "а если его там нет, из ~/.config/vesk/main.ini или /etc/vesk/main.ini.\n\n"
         "Команды:\n";
  for (const TAdminCommand& command : AdminCommands())
    out << "  vesk-admin " << command.Name << ' ' << command.Usage << "\n      "
        << command.Summary << '\n';
  out << "\n  vesk-admin --help\n      эта справка\n"
         "\nКод выхода: 0 при успехе, 1 при ошибке (сообщение в stderr).\n"
         "import-students и import-plan записывают строки документа по одной: у них 1 значит,\n"
         "что обработаны не все строки, а записанные строки остаются в базе (их называет сводка).\n"
         "Остальные команды при ошибке ничего не записывают.\n";
}

// A linear, exact and case-sensitive match on Name; null for an unknown name.
const TAdminCommand* FindCommand(const std::string& name) {
  for (const TAdminCommand& command : AdminCommands())
    if (name == command.Name) return &command;
  return nullptr;
}

}  // namespace

TAdminRun::TAdminRun(std::vector<std::string> args, std::string programDir, std::ostream& out,
                     std::vector<TRole> roles, std::istream& in)
    : args_(std::move(args)), programDir_(std::move(programDir)), out_(out), in_(in), roles_(std::move(roles)) {}

TAdminRun::TAdminRun(std::vector<std::string> args, Connection& database, std::ostream& out, std::istream& in)
    : args_(std::move(args)), out_(out), in_(in), database_(&database) {}

TAdminRun::~TAdminRun() = default;

std::string TerminalText(const std::string& message) {
  std::string text;
  text.reserve(message.size());
  // CR LF keeps only its LF, and a bare CR becomes LF, so "a\rb" and "a\r\nb" both give "a\nb",
  // and a trailing "\r" gives "\n". A lone LF is copied as it is.
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] != '\r') {
      text += message[i];
    } else if (i + 1 >= message.size() || message[i + 1] != '\n') {
      text += '\n';
    }
  }
  return text;
}

void TAdminRun::Print(const std::string& line) { out_ << TerminalText(line) << '\n'; }

// The session is kept only after the login succeeds. When AdminLogIn throws, the new session is
// destroyed, database_ stays null, and a later call asks again. The constructor that takes a
// connection sets database_, so this returns it at once.
Connection& TAdminRun::Database() {
  if (!database_) {
    auto session = std::make_unique<TSession>();
    try {
      const TIniFile ini(ConfigFilePath(programDir_));
      session->Open(ConnectionStringFor(ReadConfig(ini)));
    } catch (const DbError& error) {
      throw TAdminError("Нет соединения с сервером! " + ConnectionFailureText(error));
    }
    // Stays outside the try because it throws TAdminError itself, with its own message.
    AdminLogIn(*session, roles_);
    session_ = std::move(session);
    database_ = &session_->MainConnection;
  }
  return *database_;
}

namespace {

// The command named by args[0], its --help, or its run on the run that `makeRun` gives it.
template <class TMakeRun>
int RunCommandOf(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, TMakeRun makeRun) {
  if (args.empty()) {
    PrintUsage(err);
    return 1;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintUsage(out);
    return 0;
  }
  const TAdminCommand* command = FindCommand(args[0]);
  if (!command) {
    err << "vesk-admin: неизвестная команда " << args[0]
        << " (список команд: vesk-admin --help)" << '\n';
    return 1;
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  // Any "--help" after the name shows the command's usage instead of running it, even when it
  // stands as an option's value.
  if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
    out << "vesk-admin " << command->Name << ' ' << command->Usage << "\n    " << command->Summary
        << '\n';
    return 0;
  }
  try {
    TAdminRun run = makeRun(std::move(rest), *command);
    command->Run(run);
    // Output is flushed before err is written, so the command's own lines come before the error
    // when both streams reach one terminal.
    out.flush();
    return 0;
  } catch (const TAdminError& error) {
    out.flush();
    err << "vesk-admin " << command->Name << ": " << TerminalText(error.what()) << '\n';
    return error.ExitCode;
  } catch (const DbError& error) {
    out.flush();
    err << "vesk-admin " << command->Name << ": " << TerminalText(error.what()) << '\n';
  }
  return 1;
}

}  // namespace

int RunAdmin(const std::vector<std::string>& args, const std::string& programDir, std::ostream& out,
             std::ostream& err, std::istream& in) {
  return RunCommandOf(args, out, err, [&](std::vector<std::string> rest, const TAdminCommand& command) {
    return TAdminRun(std::move(rest), programDir, out, command.Roles, in);
  });
}

int RunAdminOn(Connection& database, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               std::istream& in) {
  // Roles are ignored here: the connection is already logged in, so no login is asked for.
  return RunCommandOf(args, out, err, [&](std::vector<std::string> rest, const TAdminCommand&) {
    return TAdminRun(std::move(rest), database, out, in);
  });
}

bool TAdminArgs::Has(const std::string& flag) const {
  return std::find(Flags.begin(), Flags.end(), flag) != Flags.end();
}

// The pointer points into Options and stays valid only while this TAdminArgs lives.
const std::string* TAdminArgs::Option(const std::string& name) const {
  const std::string* found = nullptr;
  for (const auto& [key, value] : Options) {
    if (key != name) continue;
    // "--test 1 --test 2" would otherwise act on one of them without a word.
    if (found) throw TAdminError("параметр " + name + " указан дважды");
    found = &value;
  }
  return found;
}

TAdminArgs ParseAdminArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                          const std::vector<std::string>& flags) {
  auto known = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  TAdminArgs parsed;
  bool onlyPositional = false;  // after "--" every argument is positional (a file named "--x")
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Anything not starting with "--", including "-h" or a lone "-", is positional.
    if (onlyPositional || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      parsed.Positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    // "--discipline=5" gives name "--discipline" and value "5". A flag written with '=' such as
    // "--dry-run=1" fails as an unknown parameter.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (known(valueOptions, name)) {
      if (equals != std::string::npos) {
        parsed.Options.emplace_back(name, arg.substr(equals + 1));
      } else if (i + 1 < args.size()) {
        // The next argument is taken as the value even when it starts with "--".
        parsed.Options.emplace_back(name, args[++i]);
      } else {
        throw TAdminError("у параметра " + name + " нет значения");
      }
    } else if (known(flags, name) && equals == std::string::npos) {
      parsed.Flags.push_back(name);
    } else {
      throw TAdminError("неизвестный параметр " + arg);
    }
  }
  return parsed;
}

// At most nine digits keeps the value under 1,000,000,000, so it fits an int. "0" and "000" pass
// the digit check but are refused as not positive.
int PositiveId(const std::string& text, const std::string& name) {
  int value = 0;
  // Plain decimal digits only: the general reader would take "0x10" as 16 and " 5" as 5.
  const bool digits = !text.empty() && text.size() <= 9 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || !TryStrToInt(text, value) || value <= 0)
    throw TAdminError("значение " + name + " должно быть положительным целым числом, а не «" + text +
                      "»");
  return value;
}
