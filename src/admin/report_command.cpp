// vesk-admin report KIND --ID ... [--out FILE]: one of the program's reports (report_kinds.h)
// into a new file in the documents folder, or at FILE; prints the path of the file written.
// The arguments are checked before the login, so a mistyped line asks for no password.
#include <algorithm>

#include "admin/admin_command.h"
#include "reports/report_kinds.h"
#include "platform/text/case_mapping.h"
#include "reports/report_text.h"

namespace {

// One field of every report, as a list read out: "a, b, c или d".
std::string EveryReport(const char* TReportKind::*field) {
  std::string list;
  const auto& kinds = ReportKinds();
  for (std::size_t i = 0; i < kinds.size(); ++i)
    list += std::string(i == 0 ? "" : i + 1 == kinds.size() ? " или " : ", ") + kinds[i].*field;
  return list;
}

std::string ReportNames() { return EveryReport(&TReportKind::Name); }

void RunReport(TAdminRun& run) {
  std::vector<std::string> valueOptions = {"--out"};
  for (const TReportKind& kind : ReportKinds())
    for (const TReportIdOption& id : kind.Needs) valueOptions.push_back(id.Option);
  const TAdminArgs args = ParseAdminArgs(run.Args(), valueOptions, {});
  if (args.Positional.empty()) throw TAdminError("не указан отчёт: " + ReportNames());
  if (args.Positional.size() > 1) throw TAdminError("отчёт указывается один, а не «" + args.Positional[1] + "»");
  const TReportKind* kind = FindReportKind(args.Positional[0]);
  if (!kind) throw TAdminError("неизвестный отчёт «" + args.Positional[0] + "»: " + ReportNames());

  TReportIds ids;
  std::vector<std::string> given;
  for (const auto& [option, value] : args.Options) {
    if (std::find(given.begin(), given.end(), option) != given.end())
      throw TAdminError("параметр " + option + " указан дважды");
    given.push_back(option);
    if (option == "--out") continue;
    bool needed = false;
    for (const TReportIdOption& id : kind->Needs) {
      if (option != id.Option) continue;
      ids.*id.Field = PositiveId(value, option);
      needed = true;
    }
    if (!needed) throw TAdminError(std::string("отчёту ") + kind->Name + " не нужен параметр " + option);
  }
  for (const TReportIdOption& id : kind->Needs)
    if (ids.*id.Field == 0) throw TAdminError(std::string("не указан ") + id.Option + " " + id.Value);

  TReportDelivery delivery;
  if (const std::string* out = args.Option("--out")) {
    // An empty name would land in the current folder under a name of the program's choosing,
    // and a spreadsheet's extension on a Word document makes a file no program opens.
    if (out->empty()) throw TAdminError("после --out укажите имя файла");
    const std::string extension = out->size() > 5 ? LowerCase(out->substr(out->size() - 5)) : "";
    if (extension != kind->Extension)
      throw TAdminError(std::string("отчёт ") + kind->Name + " пишется в файл " + kind->Extension + ": укажите --out ИМЯ" +
                        kind->Extension + " вместо «" + *out + "»");
    delivery.OutFile = *out;
  }
  delivery.Show = false;
  // The template errors come to the terminal instead of a dialog.
  std::string failure;
  delivery.Message = [&](TReportNote note, const std::string&, const std::string& text) {
    if (note == TReportNote::Error) failure += (failure.empty() ? "" : "\n") + text;
    else run.Print(text);
  };
  std::string written;
  try {
    written = kind->Run(run.Database(), ids, delivery, {});
  } catch (const TAdminError&) {
    throw;
  } catch (const std::exception& error) {
    throw TAdminError(error.what());
  }
  if (!failure.empty() || written.empty()) throw TAdminError(failure.empty() ? "отчёт не записан" : failure);
  run.Print(written);
}

std::string ReportUsage() {
  std::string usage;
  for (const TReportKind& kind : ReportKinds()) {
    usage += usage.empty() ? "" : " | ";
    usage += kind.Name;
    for (const TReportIdOption& id : kind.Needs) usage += std::string(" ") + id.Option + " " + id.Value;
  }
  return usage + " [--out FILE]";
}

std::string ReportSummary() {
  return "отчёт: " + EveryReport(&TReportKind::Summary) + " (без --out: в папку документов)";
}

}  // namespace

TAdminCommand ReportCommand() {
  static const std::string usage = ReportUsage();
  static const std::string summary = ReportSummary();
  return {"report", usage.c_str(), summary.c_str(), RunReport,
          {TRole::Administrator, TRole::Methodologist, TRole::Director}};
}
