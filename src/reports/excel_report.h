// A report made from a template file: the template is found (.xlsx, then .xls, which LibreOffice
// converts), filled by the engine (template_engine.h), saved as a new file in the user's
// documents folder and shown with the desktop's default application. Asked not to be left
// open (the print-preview case) the report is shown as a PDF that LibreOffice makes of it, or as
// the workbook when LibreOffice is not installed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reports/report_data_set.h"
#include "reports/report_files.h"
#include "reports/report_value.h"

// What a report tells the user: a failure, or where the file went.
enum class TReportNote { Error, Information };

// Where the finished report goes and how it is shown; every member has a working default.
struct TReportDelivery {
  // What the new file is named after, with the date added ("Карточка успеваемости Ёлкина Ольга").
  std::string Title = "Отчет";
  // When set, the workbook is written exactly there (replacing a file) and not shown.
  std::string OutFile;
  // Where new files go; empty: the user's documents folder.
  std::string Folder;
  bool Show = true;
  TFileOpener Opener;  // empty: XdgOpen
  // Tells the user a message (the template errors, "nothing opens the file"): the window program
  // shows it in a dialog, vesk-admin prints it; empty: the message is dropped.
  std::function<void(TReportNote kind, const std::string& caption, const std::string& text)> Message;
  double Date = 0;  // the date in the file name; 0: today
  // When set, the workbook goes where this says, asked with the name proposed (the folder above,
  // the title and the date); nullopt: the user cancelled and nothing is written. A name without
  // an extension gets ".xlsx".
  std::function<std::optional<std::string>(const std::string& proposed)> ChooseFile;
};

// The template to use for `templateFile`: the file itself when it exists; for a name ending
// in .xlsx or .xls the .xlsx of that name first, then the .xls; empty when none exists.
std::string FindTemplate(const std::string& templateFile);

// Builds the report and returns the path of the file written (the workbook, or its PDF), or
// an empty string when the template is missing ("Шаблон отчета не найден.") or does not open
// ("Ошибка открытия файла."), both told through delivery.Message with the caption "Ошибка!"
// and nothing written.
// Faults of filling and saving are not caught here: ReportError, DbError, OfficeError.
std::string ExcelReport(const std::string& templateFile, const std::vector<TReportDataSet*>& dataSets,
                        const std::vector<TConst>& params, bool leaveOpen,
                        const TReportDelivery& delivery = {});

// Writes a report made otherwise (`save` writes the file at the path it is given) into a new
// file named after delivery.Title and Date in delivery.Folder (default: the documents folder);
// the reserved name is removed again when `save` throws. Returns the path.
std::string SaveNewReport(const TReportDelivery& delivery, const char* extension,
                          const std::function<void(const std::string&)>& save);
