/*
 * Turns the report command's words into a report name, its id options and an output file, then
 * runs that report on a database connection and prints the path it wrote. Both RunReportCommand
 * overloads start with ParseRequest. The one without a connection checks usage before opening one
 * from main.ini, then passes the raw words to the other, which parses them again and dispatches.
 * Report messages reach the error stream through the delivery's Message callback, and an Error
 * message fails the command. Exit codes are 0 done, 1 failed, 2 bad usage.
 */
#include "reports/report_commands.h"

#include <algorithm>
#include <map>
#include <optional>

#include "session/config.h"
#include "session/session.h"
#include "data/accounts_store.h"
#include "platform/office/office_error.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "platform/text/ini_file.h"
#include "reports/attempt_sheet.h"
#include "reports/item_report.h"
#include "reports/report_files.h"
#include "reports/report_text.h"
#include "reports/student_reports.h"

const char* const kReportUsage =
    "Использование: vesk-admin report student-card --account ID [--out FILE]\n"
    "               vesk-admin report group-sheet --group ID [--out FILE]\n"
    "               vesk-admin report item-analysis --test ID [--out FILE]\n"
    "               vesk-admin report attempt --account ID --test ID --try N [--out FILE]\n"
    "Записывает карточку студента, ведомость группы или анализ вопросов теста по шаблонам рядом\n"
    "с программой, лист попытки - документом Word; без --out в новый файл в папке документов.\n"
    "Печатает имя записанного файла.\n";

namespace {

struct TReportRequest {
  std::string Report;  // "student-card", "group-sheet", "item-analysis" or "attempt"
  std::map<std::string, int> Ids;  // "--account" -> 5
  std::string OutFile;
  // at throws for an option that was not given; ParseRequest requires every option of the chosen
  // report, and the dispatch asks only for those.
  int Id(const std::string& option) const { return Ids.at(option); }
};

// The options each report requires, each a positive whole number.
const std::map<std::string, std::vector<std::string>> kReportOptions = {
    {"student-card", {"--account"}},
    {"group-sheet", {"--group"}},
    {"item-analysis", {"--test"}},
    {"attempt", {"--account", "--test", "--try"}},
};
const char* const kReportNames = "student-card, group-sheet, item-analysis или attempt";

// The request, or nothing with the reason in `error`. An option's value follows it
// ("--group 5") or is joined to it ("--group=5").
std::optional<TReportRequest> ParseRequest(std::vector<std::string> args, std::string& error) {
  // Only the first word is dropped, so "report student-card" and "student-card" both work, but in
  // "report report" the second word is taken as the report name.
  if (!args.empty() && args.front() == "report") args.erase(args.begin());
  if (args.empty()) {
    error = std::string("не указан отчёт: ") + kReportNames;
    return std::nullopt;
  }
  TReportRequest request;
  request.Report = args[0];
  const auto kind = kReportOptions.find(request.Report);
  if (kind == kReportOptions.end()) {
    error = "неизвестный отчёт «" + request.Report + "»: " + kReportNames;
    return std::nullopt;
  }
  const std::vector<std::string>& idOptions = kind->second;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::size_t equals = args[i].find('=');
    // Without '=' the substr takes the whole word, so "--group" and "--group=5" both give the
    // option "--group".
    const std::string option = args[i].substr(0, equals);
    if (option != "--out" && std::find(idOptions.begin(), idOptions.end(), option) == idOptions.end()) {
      error = "неизвестный параметр " + args[i];
      return std::nullopt;
    }
    // Only the separate form can lack a value; "--group=" passes here with an empty value, which
    // the digit check below rejects.
    if (equals == std::string::npos && i + 1 >= args.size()) {
      error = "у параметра " + option + " нет значения";
      return std::nullopt;
    }
    // ++i consumes the next word so the loop does not read it as an option; a repeated option
    // overwrites the earlier value.
    const std::string value = equals != std::string::npos ? args[i].substr(equals + 1) : args[++i];
    if (option == "--out") {
      request.OutFile = value;
      continue;
    }
    // At most nine digits keeps the value below 1000000000, inside int; signs and spaces fail
    // here. For example "007" gives 7, while "0" passes the digit check but fails id <= 0.
    const bool digits = !value.empty() && value.size() <= 9 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    int id = 0;
    if (!digits || !TryStrToInt(value, id) || id <= 0) {
      error = "значение " + option + " должно быть положительным целым числом, а не «" + value + "»";
      return std::nullopt;
    }
    request.Ids[option] = id;
  }
  // Checked after the loop so options may come in any order; the first missing one, in
  // kReportOptions order, is reported.
  for (const std::string& option : idOptions)
    if (!request.Ids.count(option)) {
      error = "не указан " + option + (option == "--try" ? " N" : " ID");
      return std::nullopt;
    }
  return request;
}

}  // namespace

// Parsing first means bad usage returns 2 without touching the database.
int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  if (!ParseRequest(args, error)) {
    err << (error + "\n" + kReportUsage);
    return 2;
  }
  Connection connection;
  try {
    connection.ConnectionString = ConnectionStringFor(ReadConfig(TIniFile(ProgramFolder() + "/main.ini")));
    OpenWithStoredCredentials(connection);
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
  return RunReportCommand(connection, args, out, err);
}

int RunReportCommand(Connection& connection, const std::vector<std::string>& args, std::ostream& out,
                     std::ostream& err, const std::string& templateFolder) {
  std::string error;
  const std::optional<TReportRequest> request = ParseRequest(args, error);
  if (!request) {
    err << (error + "\n" + kReportUsage);
    return 2;
  }
  TReportDelivery delivery;
  delivery.OutFile = request->OutFile;
  delivery.Show = false;
  // The template errors come to the terminal instead of a dialog.
  bool failed = false;
  // Each '\r' becomes '\n' so a multi-line dialog text prints as separate lines, and the title is
  // dropped. Only an Error message sets failed; other kinds are printed but leave the exit code
  // alone.
  delivery.Message = [&](TDialogKind kind, const std::string&, const std::string& text) {
    std::string line = text;
    for (char& c : line)
      if (c == '\r') c = '\n';
    err << line << "\n";
    failed = failed || kind == TDialogKind::Error;
  };
  try {
    std::string written;
    // Checked here so that a missing account and a non-student account each end with their own
    // message and exit code 1 before any report starts.
    if (request->Report == "student-card") {
      const int accountId = request->Id("--account");
      const std::optional<std::string> name = TAccountsStore(connection).FindFullName(accountId);
      if (!name) {
        err << ("Студент с кодом " + std::to_string(accountId) + " не найден.")
            << "\n";
        return 1;
      }
      // Staff accounts have personal data too, but no plan or marks: their "card" would be an
      // empty form under a real name.
      if (!TAccountsStore(connection).IsStudent(accountId)) {
        err << ("Учётная запись с кодом " + std::to_string(accountId) + " - это не студент.") << "\n";
        return 1;
      }
      written = ReportStudentCard(connection, accountId, *name, delivery, templateFolder);
    } else if (request->Report == "group-sheet") {
      written = ReportGroupSheet(connection, request->Id("--group"), delivery, templateFolder);
    } else if (request->Report == "item-analysis") {
      written = ReportItemAnalysis(connection, request->Id("--test"), delivery, templateFolder);
    } else {
      // Only "attempt" reaches here, since ParseRequest lets no name outside kReportOptions
      // through.
      written = ReportAttemptSheet(connection, {request->Id("--account"), request->Id("--test"), request->Id("--try")},
                                   delivery);
    }
    // An empty name means the template was missing or did not open, which has already been told
    // through Message.
    if (failed || written.empty()) return 1;
    out << written << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
}
