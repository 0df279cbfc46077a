// A workbook (.xlsx) as the report engine uses it: its worksheets, opened from a file and saved
// to it or to a new file.
//
// .xls and .ods files are converted to .xlsx with LibreOffice into a temporary folder when
// `soffice` is installed (Save() converts back), otherwise refused with a message that says to
// save the workbook as .xlsx. Every fault is an OfficeError whose what() is the whole Russian
// message: opening faults start with "Ошибка при открытии файла: ", saving faults with
// "Ошибка при сохранении файла: " (the file on disk then unchanged).
//
// Saving rewrites only the parts that changed (the changed sheets, shared strings, styles, the
// workbook part); every other part is copied byte for byte. A changed workbook is saved with
// "recalculate on opening" set and without the calculation chain, which would be stale.
#pragma once

#include <memory>
#include <string>

#include "platform/office/atomic_file.h"
#include "platform/office/worksheet.h"
#include "platform/office/zip_package.h"

class Workbook {
 public:
  explicit Workbook(const std::string& utf8Path, TZipLimits limits = {});
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  ~Workbook();

  int SheetCount() const;
  // Sheet n (1-based); throws OfficeError (NoSuchItem) when there is none.
  TWorksheet& Sheet(int n);
  const TWorksheet& Sheet(int n) const;

  bool Modified() const;
  // Writes the workbook over the file it was opened from (nothing when nothing changed).
  void Save(TWriteStep failAt = TWriteStep::None);
  // Writes the workbook as an .xlsx file at a new path (always, changed or not).
  void SaveAs(const std::string& utf8Path, TWriteStep failAt = TWriteStep::None);

 private:
  std::unique_ptr<TWorkbookImpl> impl_;
};
