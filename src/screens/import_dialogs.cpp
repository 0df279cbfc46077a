/*
 * Runs the two Word imports, each from a file dialog to a single summary message. A cancelled
 * dialog returns before anything is imported.
 */
#include "screens/import_dialogs.h"

#include <optional>
#include <string>
#include <vector>

#include "session/random.h"
#include "platform/dialogs/dialogs.h"
#include "testing/list_import.h"
#include "testing/plan_import.h"
#include "testing/student_import.h"

void ImportStudents(Connection& connection) {
  // Seeded before the dialog opens; the import receives this generator for the new accounts'
  // passwords.
  TRandom random = TRandom::FromClock();
  const std::optional<std::string> file = Dialogs().OpenFile(kStudentListDialogTitle, kWordDocumentsFilter);
  if (!file) return;
  // The refused rows stand in the summary with their reasons, the other messages (a regional
  // office created) as notes.
  std::vector<std::string> notes;
  const TStudentImportResult result = ImportStudentList(connection, *file, random, [&](const std::string& message) {
    // The phrase is matched anywhere in the message. Every other message becomes a note, kept in
    // the order it arrived.
    if (message.find("Строка пропущена") == std::string::npos) notes.push_back(message);
  });
  ShowMessage(StudentImportSummary(result, true, notes));
}

void ImportDisciplinePlan(Connection& connection, bool checkOnly) {
  const std::optional<std::string> file = Dialogs().OpenFile(kPlanDialogTitle, kWordDocumentsFilter);
  if (!file) return;
  ShowMessage(PlanImportSummary(ImportPlanFile(connection, *file, checkOnly)));
}
