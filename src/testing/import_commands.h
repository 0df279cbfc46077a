// The command-line forms of the two list imports, for vesk-admin:
//   import-students FILE          students from a Word table, logins and passwords written back
//   import-plan FILE [--check]    a study plan from a Word table; --check only colours red what
//                                 the database does not know, and writes nothing to it
// Each prints the import's messages as they come (import-students also each new login and
// password as its row commits) and its summary to `out`, a failure to `err`, and returns the exit code: 0 when every row that holds something was
// imported (or found in the plan already, or checked), 1 otherwise (bad arguments, a document
// that cannot be opened, no database, a row refused or not processed); a failure before the
// import writes nothing anywhere.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

class Connection;

// The program's database session, opened on first use; throws an exception whose what() is the
// Russian message when it cannot be opened.
using TOpenDatabase = std::function<Connection&()>;

// The arguments after the command's name, as vesk-admin shows them in its help.
extern const char* const kImportStudentsUsage;    // "FILE"
extern const char* const kImportStudentsSummary;  // one line
extern const char* const kImportPlanUsage;        // "FILE [--check]"
extern const char* const kImportPlanSummary;      // one line

// `args` are the arguments after the command's name (UTF-8).
int RunImportStudents(const std::vector<std::string>& args, const TOpenDatabase& database, std::ostream& out,
                      std::ostream& err);
int RunImportPlan(const std::vector<std::string>& args, const TOpenDatabase& database, std::ostream& out,
                  std::ostream& err);
