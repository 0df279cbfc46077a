/*
 * Finds a report template, fills its first sheet from the data sets and named values, and writes
 * the workbook to one of four places: exactly delivery.OutFile, a PDF made by the office converter
 * when the report is not to be left open, a path the user picks through ChooseFile, or a newly
 * reserved name in the folder. A template that is missing or does not open is told through
 * delivery.Message and yields an empty path. Faults of filling, saving and converting propagate to
 * the caller. An OutFile or chosen path in the template's own folder is refused. When Show is set,
 * the written file is opened afterwards.
 */
#include "reports/excel_report.h"

#include <filesystem>

#include "platform/office/atomic_file.h"
#include "platform/office/office_convert.h"
#include "platform/office/office_error.h"
#include "platform/office/workbook.h"
#include "platform/text/encoding.h"
#include "reports/template_engine.h"

namespace fs = std::filesystem;

namespace {

void Tell(const TReportDelivery& delivery, TReportNote kind, const std::string& caption, const std::string& text) {
  // Without a Message callback the note is dropped silently, so callers need not check for one.
  if (delivery.Message) delivery.Message(kind, caption, text);
}

// Only the end of `text` is lowercased, so `tail` must already be lowercase: "Rep.XLSX" matches
// ".xlsx".
bool EndsWith(const std::string& text, const char* tail) {
  const std::string t = tail;
  if (text.size() < t.size()) return false;
  std::string end = text.substr(text.size() - t.size());
  for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
  return end == t;
}

// Writes `bytes`-making `save` into a new file of the report's name in the folder, removing
// the empty reservation when saving fails.
template <class TSave>
std::string SaveAsNew(const std::string& folder, const TReportDelivery& delivery, const char* extension,
                      TSave save) {
  // A Date of 0 stands for the current time, the same rule ExcelReport uses for the proposed name.
  const std::string path = NewReportFile(folder, delivery.Title, extension, delivery.Date ? delivery.Date : Now());
  try {
    save(path);
  } catch (...) {
    // The error_code overload keeps a failed cleanup from throwing over the exception being
    // rethrown.
    std::error_code ignored;
    fs::remove(path, ignored);
    throw;
  }
  return path;
}

}  // namespace

std::string SaveNewReport(const TReportDelivery& delivery, const char* extension,
                          const std::function<void(const std::string&)>& save) {
  return SaveAsNew(delivery.Folder.empty() ? DocumentsFolder() : delivery.Folder, delivery, extension, save);
}

// For a name ending in .xls or .xlsx, both extensions are tried, .xlsx first. So "rep.xls" yields
// "rep.xlsx" when that exists. Any other name is returned only if it is itself a regular file.
// Filesystem errors count as "not found".
std::string FindTemplate(const std::string& templateFile) {
  std::error_code error;
  std::string stem;
  // The 5 and 4 are the lengths of ".xlsx" and ".xls".
  if (EndsWith(templateFile, ".xlsx"))
    stem = templateFile.substr(0, templateFile.size() - 5);
  else if (EndsWith(templateFile, ".xls"))
    stem = templateFile.substr(0, templateFile.size() - 4);
  else
    return fs::is_regular_file(templateFile, error) ? templateFile : std::string();
  for (const char* extension : {".xlsx", ".xls"})
    if (fs::is_regular_file(stem + extension, error)) return stem + extension;
  return {};
}

std::string ExcelReport(const std::string& templateFile, const std::vector<TReportDataSet*>& dataSets,
                        const std::vector<TConst>& params, bool leaveOpen, const TReportDelivery& delivery) {
  const std::string found = FindTemplate(templateFile);
  // Messages show the name as asked for, not the resolved template path.
  const std::string shownName = templateFile;
  if (found.empty()) {
    Tell(delivery, TReportNote::Error, "Ошибка!", "Шаблон отчета не найден.\r" + shownName);
    return {};
  }
  // std::optional lets the Workbook be constructed inside the try block and still be used after
  // it.
  std::optional<Workbook> book;
  try {
    book.emplace(found);
  } catch (const OfficeError& e) {
    // The layer's own words say why (a damaged file, an .xls without LibreOffice).
    Tell(delivery, TReportNote::Error, "Ошибка!", "Ошибка открытия файла.\r" + shownName + "\r" + e.what());
    return {};
  }
  // Only sheet 1 is filled; other sheets of the template are written unchanged.
  FillReportSheet(book->Sheet(1), dataSets, params);

  // The program's own templates are never an output: the next report would start from this one.
  auto inTemplates = [&](const std::string& path) {
    std::error_code error;
    // weakly_canonical resolves paths whose files do not exist yet, so a new output name can be
    // compared with the template's folder. Any error makes the check pass. The extension test is
    // case-sensitive.
    const fs::path out = fs::weakly_canonical(path, error);
    if (!error && out.parent_path() == fs::weakly_canonical(found, error).parent_path() && !error &&
        (out.extension() == ".xlsx" || out.extension() == ".xls")) {
      Tell(delivery, TReportNote::Error, "Ошибка!", "Отчёт не записан: " + path + " лежит в папке шаблонов отчётов.");
      return true;
    }
    return false;
  };
  // An explicit OutFile returns before the Show step, so such a file is never opened.
  if (!delivery.OutFile.empty()) {
    if (inTemplates(delivery.OutFile)) return {};
    book->SaveAs(delivery.OutFile);
    return delivery.OutFile;
  }
  const std::string folder = delivery.Folder.empty() ? DocumentsFolder() : delivery.Folder;
  std::string shown;
  // The PDF route is taken only when the report may be closed and a converter exists. Otherwise
  // the workbook itself is written.
  if (!leaveOpen && OfficeConverterFound()) {
    TTempFolder work;
    const std::string workbook = work.Path() + "/report.xlsx";
    // The converter works from a file on disk, so the workbook is first saved inside a temporary
    // folder.
    book->SaveAs(workbook);
    const std::string pdf = ConvertWithOffice(workbook, "pdf", work.Path() + "/pdf", kSaveErrorPrefix);
    // The PDF's bytes are copied into the reserved name; a failed write removes that name again.
    shown = SaveAsNew(folder, delivery, ".pdf", [&](const std::string& path) {
      WriteFileAtomically(path, ReadWholeFile(pdf));
    });
  } else if (delivery.ChooseFile) {
    const std::optional<std::string> chosen = delivery.ChooseFile(
        folder + "/" + ReportFileName(delivery.Title, delivery.Date ? delivery.Date : Now()) + ".xlsx");
    // An empty answer counts as a cancel, like nullopt.
    if (!chosen || chosen->empty()) return {};
    // "list" becomes "list.xlsx", while "list.ods" keeps its own extension.
    shown = fs::path(*chosen).extension().empty() ? *chosen + ".xlsx" : *chosen;
    if (inTemplates(shown)) return {};
    book->SaveAs(shown);
  } else {
    shown = SaveAsNew(folder, delivery, ".xlsx", [&](const std::string& path) { book->SaveAs(path); });
  }
  if (delivery.Show) {
    // A failure to open is reported only as information, and the saved path is still returned.
    const bool opened = delivery.Opener ? delivery.Opener(shown) : XdgOpen(shown);
    if (!opened)
      Tell(delivery, TReportNote::Information, "Отчет",
                  "Отчет сохранен в файле\r" + shown + "\rПрограмма для его просмотра не найдена.");
  }
  return shown;
}
