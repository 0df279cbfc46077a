// The command table of vesk-admin. A new command is a file of its own defining a function that
// returns its row (declared at the end of admin_command.h) and one line here.
#include "admin/admin_command.h"

const std::vector<TAdminCommand>& AdminCommands() {
  static const std::vector<TAdminCommand> commands = {
      ImportTestCommand(),
      ImportStudentsCommand(),
      ImportPlanCommand(),
      SetPasswordCommand(),
      ReportCommand(),
      VerifyResultCommand(),
      ImportResultCommand(),
      RegradeCommand(),
      ListCommand(),
      ExamCommand(),
  };
  return commands;
}
