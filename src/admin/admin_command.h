// vesk-admin's commands: each is one row of the command table (commands.cpp) with its name, its
// usage line and the function that runs it. A command reads its arguments, prints through the
// run (UTF-8, as the terminal takes it), asks the run for the database only when it needs it,
// and fails by throwing TAdminError, with nothing written.
#pragma once

#include <iostream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/session.h"

// A failure of a command; what() is the Russian message printed before exit code 1.
// A command may ask for another exit code than 1 (verify-result's 2 for an unprotected file).
class TAdminError : public std::runtime_error {
 public:
  explicit TAdminError(const std::string& what, int exitCode = 1)
      : std::runtime_error(what), ExitCode(exitCode) {}
  int ExitCode;
};

// One run of a command: its arguments and what it may use.
class TAdminRun {
 public:
  // `programDir` ends with '/': main.ini is looked for there first (ConfigFilePath). `roles`
  // are the roles whose login lets the command reach the database.
  TAdminRun(std::vector<std::string> args, std::string programDir, std::ostream& out,
            std::vector<TRole> roles = {}, std::istream& in = std::cin);
  // A run on a database connection that is open and logged in already (a program that embeds
  // the commands); Database() returns it without a login.
  TAdminRun(std::vector<std::string> args, Connection& database, std::ostream& out, std::istream& in = std::cin);
  ~TAdminRun();

  const std::vector<std::string>& Args() const { return args_; }  // after the command's name, UTF-8
  // Writes one line of text; the program's "\r" line breaks become the terminal's.
  void Print(const std::string& line);
  // Hands what was printed to the terminal now (a line that must not wait in a buffer).
  void Flush() { out_.flush(); }
  // What the user types (or a script pipes) to the command.
  std::istream& Input() { return in_; }
  // The program's database session, opened on first use with the settings of main.ini found
  // as the window program finds it (ConfigFilePath), after a staff member of one of the
  // command's roles has logged in (AdminLogIn). Throws TAdminError when it cannot connect or
  // the login is refused; nothing has been read or written then.
  Connection& Database();

 private:
  std::vector<std::string> args_;
  std::string programDir_;
  std::ostream& out_;
  std::istream& in_;
  std::vector<TRole> roles_;
  std::unique_ptr<TSession> session_;
  Connection* database_ = nullptr;
};

struct TAdminCommand {
  const char* Name;     // as typed: "import-test"
  const char* Usage;    // the arguments after the name, as --help shows them
  const char* Summary;  // one line for --help
  void (*Run)(TAdminRun& run);
  std::vector<TRole> Roles;  // who may run it: the roles whose login opens the database to it
};

// The staff member's login that vesk-admin asks for before a command touches the database:
// VESK_LOGIN and VESK_PASSWORD from the environment (for scripts), otherwise typed on the
// terminal (/dev/tty; the password not echoed). The account is checked as the login window
// checks it (the same hash, blocked accounts and unverifiable hashes refused), then its role
// against `roles`. Throws TAdminError with the reason on any refusal.
void AdminLogIn(TSession& session, const std::vector<TRole>& roles);

// The command table, in the order --help lists it.
const std::vector<TAdminCommand>& AdminCommands();

// Runs vesk-admin with its arguments (argv[0] left out): the command's output to `out`, a
// failure's message to `err`. Returns the exit code: 0 on success, 1 on failure (or the
// code the command's TAdminError asks for).
int RunAdmin(const std::vector<std::string>& args, const std::string& programDir, std::ostream& out,
             std::ostream& err, std::istream& in = std::cin);
// The same on a connection that is open already: no main.ini is read and no login asked for.
int RunAdminOn(Connection& database, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               std::istream& in = std::cin);

// --- Helpers for commands ----------------------------------------------------------------

// Arguments split into the positional ones, options with a value ("--discipline 5" or
// "--discipline=5") and flags ("--dry-run"). Throws TAdminError for an option the command does
// not know or one without its value.
struct TAdminArgs {
  std::vector<std::string> Positional;
  std::vector<std::pair<std::string, std::string>> Options;
  std::vector<std::string> Flags;

  bool Has(const std::string& flag) const;
  // The value of an option given once; null when not given. Throws TAdminError when it was
  // given twice (an option that may repeat is read from Options).
  const std::string* Option(const std::string& name) const;
};
TAdminArgs ParseAdminArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                          const std::vector<std::string>& flags);
// Text as the terminal shows it: CR and CR LF as line ends (a terminal shows only what follows
// a bare CR).
std::string TerminalText(const std::string& message);
// A positive whole number in plain decimal digits given for `name`. Throws TAdminError.
int PositiveId(const std::string& text, const std::string& name);

// A table to print: the field names (the CSV heading), the Russian headings (the heading for
// reading) and the rows, a cell per field.
struct TAdminTable {
  std::vector<std::string> Fields, Headings;
  std::vector<std::vector<std::string>> Rows;
};
// Prints the table lined up for reading, or with `csv` as comma-separated values (CsvField).
void PrintAdminTable(TAdminRun& run, const TAdminTable& table, bool csv);
// A value as one CSV field: quoted when it holds a comma, a quote or a line break, and with an
// apostrophe in front when it begins with =, +, -, @, a tab or a CR, which a spreadsheet would
// take for a formula.
std::string CsvField(const std::string& value);

// The rows of the command table, each defined in the file of its command.
TAdminCommand ImportTestCommand();
TAdminCommand ImportStudentsCommand();
TAdminCommand ImportPlanCommand();
TAdminCommand SetPasswordCommand();
TAdminCommand ReportCommand();
TAdminCommand VerifyResultCommand();
TAdminCommand ImportResultCommand();
TAdminCommand RegradeCommand();
TAdminCommand ListCommand();
TAdminCommand ExamCommand();
