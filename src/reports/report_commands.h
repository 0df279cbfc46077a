// The report commands of vesk-admin:
//   vesk-admin report student-card --account ID [--out FILE]
//   vesk-admin report group-sheet --group ID [--out FILE]
//   vesk-admin report item-analysis --test ID [--out FILE]
//   vesk-admin report attempt --account ID --test ID --try N [--out FILE]   (a Word document)
// Without --out the report goes into the user's documents folder under a new name; the path of
// the file written is printed. `args` are the words after "report" (a leading "report" is
// skipped too). An option's value may be joined to it ("--group=5"). Messages go out in UTF-8,
// without the program's name (vesk-admin puts it before them). Exit codes: 0 done, 1 the
// report failed, 2 bad usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/db/connection.h"

extern const char* const kReportUsage;  // several lines

// On the database of main.ini beside the program, as the client connects.
int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// On a connection the caller has opened; `templateFolder` empty: beside the program.
int RunReportCommand(Connection& connection, const std::vector<std::string>& args, std::ostream& out,
                     std::ostream& err, const std::string& templateFolder = {});
