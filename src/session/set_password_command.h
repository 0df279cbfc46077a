// The command line's "set-password LOGIN": reads the new password from the first line of the
// input and stores its hash for the account, refusing passwords that could not be checked.
// Messages are written in UTF-8.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/db/connection.h"

// `args` are the words after the command's name: exactly one, the login. Connects as the
// client does (main.ini beside the executable, the stored database account). Returns 0 when
// the password was set, 1 when it was refused or the database failed, 2 on wrong usage.
int RunSetPassword(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err);
// The same on a connection that is already open.
int RunSetPassword(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, Connection& connection);
