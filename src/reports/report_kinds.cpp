/*
 * Holds the static table of report kinds and looks them up by name. Each entry pairs a command
 * name with its summary, the id options it needs, its file extension and a run function. The run
 * functions receive the whole TReportIds and pass on only the ids their report uses.
 */
#include "reports/report_kinds.h"

#include <optional>

#include "data/accounts_store.h"
#include "reports/attempt_sheet.h"
#include "reports/item_report.h"
#include "reports/report_text.h"
#include "reports/student_reports.h"

namespace {

// A student's card: staff accounts have personal data too, but no plan or marks, so their
// "card" would be an empty form under a real name.
std::string StudentCard(Connection& connection, const TReportIds& ids, const TReportDelivery& delivery,
                        const std::string& templateFolder) {
  const TAccountsStore accounts(connection);
  const std::optional<std::string> name = accounts.FindFullName(ids.Account);
  // Both checks throw ReportError before anything is written; the second is for an account that
  // exists but is not a student.
  if (!name) throw ReportError("Студент с кодом " + std::to_string(ids.Account) + " не найден.");
  if (!accounts.IsStudent(ids.Account))
    throw ReportError("Учётная запись с кодом " + std::to_string(ids.Account) + " - это не студент.");
  return ReportStudentCard(connection, ids.Account, *name, delivery, templateFolder);
}

std::string GroupSheet(Connection& connection, const TReportIds& ids, const TReportDelivery& delivery,
                       const std::string& templateFolder) {
  return ReportGroupSheet(connection, ids.Group, delivery, templateFolder);
}

std::string ItemAnalysis(Connection& connection, const TReportIds& ids, const TReportDelivery& delivery,
                         const std::string& templateFolder) {
  return ReportItemAnalysis(connection, ids.Test, delivery, templateFolder);
}

// The attempt sheet takes no template folder, so the argument is ignored.
std::string AttemptPaper(Connection& connection, const TReportIds& ids, const TReportDelivery& delivery,
                         const std::string&) {
  return ReportAttemptSheet(connection, {ids.Account, ids.Test, ids.Try}, delivery);
}

// Each option carries a pointer to member, so a value parsed for it can be stored with ids.*Field.
constexpr TReportIdOption kAccount{"--account", "ID", &TReportIds::Account};
constexpr TReportIdOption kGroup{"--group", "ID", &TReportIds::Group};
constexpr TReportIdOption kTest{"--test", "ID", &TReportIds::Test};
constexpr TReportIdOption kTry{"--try", "N", &TReportIds::Try};

}  // namespace

const std::vector<TReportKind>& ReportKinds() {
  // A function-local static is initialised once, on the first call, and lives until the program
  // ends, so FindReportKind can return pointers into it.
  static const std::vector<TReportKind> kinds = {
      {"student-card", "карточка студента", {kAccount}, ".xlsx", StudentCard},
      {"group-sheet", "ведомость группы", {kGroup}, ".xlsx", GroupSheet},
      {"item-analysis", "анализ теста", {kTest}, ".xlsx", ItemAnalysis},
      {"attempt", "лист попытки (документ Word)", {kAccount, kTest, kTry}, ".docx", AttemptPaper},
  };
  return kinds;
}

const TReportKind* FindReportKind(std::string_view name) {
  for (const TReportKind& kind : ReportKinds())
    if (name == kind.Name) return &kind;
  return nullptr;
}
