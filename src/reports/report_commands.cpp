#include "reports/report_commands.h"

#include <optional>

#include "app/config.h"
#include "app/session.h"
#include "platform/db/query.h"
#include "platform/office/office_error.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "platform/text/ini_file.h"
#include "reports/report_files.h"
#include "reports/report_text.h"
#include "reports/student_reports.h"

const char* const kReportUsage =
    "usage: vesk-admin report student-card --account ID [--out FILE]\n"
    "       vesk-admin report group-sheet --group ID [--out FILE]\n"
    "Writes the student's record card or the group's progress sheet from the templates beside the\n"
    "program; without --out into a new file in the documents folder. Prints the file written.\n";

namespace {

struct TReportRequest {
  std::string Report;  // "student-card" or "group-sheet"
  int Id = 0;
  std::string OutFile;
};

// The request, or nothing with the reason in `error`.
std::optional<TReportRequest> ParseRequest(std::vector<std::string> args, std::string& error) {
  if (!args.empty() && args.front() == "report") args.erase(args.begin());
  if (args.empty()) {
    error = "no report named";
    return std::nullopt;
  }
  TReportRequest request;
  request.Report = args[0];
  const std::string idOption = request.Report == "student-card" ? "--account"
                               : request.Report == "group-sheet" ? "--group"
                                                                 : "";
  if (idOption.empty()) {
    error = "unknown report '" + request.Report + "'";
    return std::nullopt;
  }
  bool haveId = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (i + 1 >= args.size() || (option != idOption && option != "--out")) {
      error = i + 1 >= args.size() && (option == idOption || option == "--out") ? option + " needs a value"
                                                                                : "unexpected '" + option + "'";
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (option == "--out") {
      request.OutFile = value;
    } else if (!TryStrToInt(value, request.Id) || request.Id <= 0) {
      error = option + " takes a positive number, not '" + value + "'";
      return std::nullopt;
    } else {
      haveId = true;
    }
  }
  if (!haveId) {
    error = idOption + " is required";
    return std::nullopt;
  }
  return request;
}

// The students row's Full_Name of an account; nothing when the account has no personal data.
std::optional<std::string> FullNameOf(Connection& connection, int accountId) {
  Query query(connection);
  query.SetSQL("select concat_ws(' ', last_name, first_name, middle_name) as Full_Name from ravn.accounts_info "
               "where id_account = :id");
  query.SetIntegerParam("id", accountId);
  query.Open();
  if (query.Eof()) return std::nullopt;
  return query.FieldByName("Full_Name").AsString();
}

}  // namespace

int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  if (!ParseRequest(args, error)) {
    err << "vesk-admin report: " << error << "\n" << kReportUsage;
    return 2;
  }
  Connection connection;
  try {
    connection.ConnectionString = ConnectionStringFor(ReadConfig(TIniFile(ProgramFolder() + "/main.ini")));
    OpenWithStoredCredentials(connection);
  } catch (const std::exception& e) {
    err << "vesk-admin report: " << Cp1251ToUtf8(e.what()) << "\n";
    return 1;
  }
  return RunReportCommand(connection, args, out, err);
}

int RunReportCommand(Connection& connection, const std::vector<std::string>& args, std::ostream& out,
                     std::ostream& err, const std::string& templateFolder) {
  std::string error;
  const std::optional<TReportRequest> request = ParseRequest(args, error);
  if (!request) {
    err << "vesk-admin report: " << error << "\n" << kReportUsage;
    return 2;
  }
  TReportDelivery delivery;
  delivery.OutFile = request->OutFile;
  delivery.Show = false;
  // The template errors come to the terminal instead of a dialog.
  bool failed = false;
  delivery.Message = [&](TDialogKind kind, const std::string&, const std::string& text) {
    std::string line = text;
    for (char& c : line)
      if (c == '\r') c = '\n';
    err << "vesk-admin report: " << Cp1251ToUtf8(line) << "\n";
    failed = failed || kind == TDialogKind::Error;
  };
  try {
    std::string written;
    if (request->Report == "student-card") {
      const std::optional<std::string> name = FullNameOf(connection, request->Id);
      if (!name) {
        err << "vesk-admin report: " << Cp1251ToUtf8("Студент с кодом " + std::to_string(request->Id) + " не найден.")
            << "\n";
        return 1;
      }
      written = ReportStudentCard(connection, request->Id, *name, delivery, templateFolder);
    } else {
      written = ReportGroupSheet(connection, request->Id, delivery, templateFolder);
    }
    if (failed || written.empty()) return 1;
    out << written << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << "vesk-admin report: " << Cp1251ToUtf8(e.what()) << "\n";
    return 1;
  }
}
