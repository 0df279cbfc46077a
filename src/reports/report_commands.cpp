#include "reports/report_commands.h"

#include <optional>

#include "app/config.h"
#include "app/session.h"
#include "platform/db/query.h"
#include "platform/office/office_error.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "platform/text/ini_file.h"
#include "reports/item_report.h"
#include "reports/report_files.h"
#include "reports/report_text.h"
#include "reports/student_reports.h"

const char* const kReportUsage =
    "Использование: vesk-admin report student-card --account ID [--out FILE]\n"
    "               vesk-admin report group-sheet --group ID [--out FILE]\n"
    "               vesk-admin report item-analysis --test ID [--out FILE]\n"
    "Записывает карточку студента, ведомость группы или анализ вопросов теста по шаблонам рядом\n"
    "с программой; без --out в новый файл в папке документов. Печатает имя записанного файла.\n";

namespace {

struct TReportRequest {
  std::string Report;  // "student-card", "group-sheet" or "item-analysis"
  int Id = 0;
  std::string OutFile;
};

// The request, or nothing with the reason (CP1251) in `error`. An option's value follows it
// ("--group 5") or is joined to it ("--group=5").
std::optional<TReportRequest> ParseRequest(std::vector<std::string> args, std::string& error) {
  if (!args.empty() && args.front() == "report") args.erase(args.begin());
  if (args.empty()) {
    error = "не указан отчёт: student-card, group-sheet или item-analysis";
    return std::nullopt;
  }
  TReportRequest request;
  request.Report = args[0];
  const std::string idOption = request.Report == "student-card" ? "--account"
                               : request.Report == "group-sheet"   ? "--group"
                               : request.Report == "item-analysis" ? "--test"
                                                                   : "";
  if (idOption.empty()) {
    error = "неизвестный отчёт «" + Utf8ToCp1251(request.Report) + "»: student-card, group-sheet или item-analysis";
    return std::nullopt;
  }
  bool haveId = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::size_t equals = args[i].find('=');
    const std::string option = args[i].substr(0, equals);
    if (option != idOption && option != "--out") {
      error = "неизвестный параметр " + Utf8ToCp1251(args[i]);
      return std::nullopt;
    }
    if (equals == std::string::npos && i + 1 >= args.size()) {
      error = "у параметра " + option + " нет значения";
      return std::nullopt;
    }
    const std::string value = equals != std::string::npos ? args[i].substr(equals + 1) : args[++i];
    if (option == "--out") {
      request.OutFile = value;
      continue;
    }
    const bool digits = !value.empty() && value.size() <= 9 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || !TryStrToInt(value, request.Id) || request.Id <= 0) {
      error = "значение " + option + " должно быть положительным целым числом, а не «" + Utf8ToCp1251(value) + "»";
      return std::nullopt;
    }
    haveId = true;
  }
  if (!haveId) {
    error = "не указан " + idOption + " ID";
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
    err << Cp1251ToUtf8(error + "\n" + kReportUsage);
    return 2;
  }
  Connection connection;
  try {
    connection.ConnectionString = ConnectionStringFor(ReadConfig(TIniFile(ProgramFolder() + "/main.ini")));
    OpenWithStoredCredentials(connection);
  } catch (const std::exception& e) {
    err << Cp1251ToUtf8(e.what()) << "\n";
    return 1;
  }
  return RunReportCommand(connection, args, out, err);
}

int RunReportCommand(Connection& connection, const std::vector<std::string>& args, std::ostream& out,
                     std::ostream& err, const std::string& templateFolder) {
  std::string error;
  const std::optional<TReportRequest> request = ParseRequest(args, error);
  if (!request) {
    err << Cp1251ToUtf8(error + "\n" + kReportUsage);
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
    err << Cp1251ToUtf8(line) << "\n";
    failed = failed || kind == TDialogKind::Error;
  };
  try {
    std::string written;
    if (request->Report == "student-card") {
      const std::optional<std::string> name = FullNameOf(connection, request->Id);
      if (!name) {
        err << Cp1251ToUtf8("Студент с кодом " + std::to_string(request->Id) + " не найден.")
            << "\n";
        return 1;
      }
      written = ReportStudentCard(connection, request->Id, *name, delivery, templateFolder);
    } else if (request->Report == "group-sheet") {
      written = ReportGroupSheet(connection, request->Id, delivery, templateFolder);
    } else {
      written = ReportItemAnalysis(connection, request->Id, delivery, templateFolder);
    }
    if (failed || written.empty()) return 1;
    out << written << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << Cp1251ToUtf8(e.what()) << "\n";
    return 1;
  }
}
