// Reads a file through the office readers as the program would, every table, cell, picture,
// sheet and cell, then moves rows and columns and builds the workbook anew: what the fuzz
// targets run on each input, and the regression test on the stored corpus. Bad input may
// throw OfficeError; anything else (a crash, a sanitizer report) is a fault.
#pragma once

#include <string>

#include "platform/office/office_convert.h"
#include "platform/office/office_error.h"
#include "platform/office/word_document.h"
#include "platform/office/workbook.h"

inline void ReadAsWordDocument(const std::string& path) {
  TZipLimits limits;
  limits.MaxEntryBytes = 16 << 20;
  limits.MaxTotalBytes = 64 << 20;
  try {
    WordDocument doc(path, limits);
    for (int t = 1; t <= doc.TableCount(); ++t) {
      const TWordTable table = doc.Table(t);
      for (int r = 1; r <= table.RowCount(); ++r)
        for (int c = 1; c <= table.CellCount(r); ++c) {
          TWordCell cell = table.Cell(r, c);
          cell.Text();
          // As the test import does: a picture stating more than 25 million pixels is refused
          // before it is decoded.
          for (const TWordPicture& picture : cell.Pictures())
            if ((long long)picture.Width * picture.Height <= 25'000'000) cell.DecodePicture(picture);
          cell.SetColor(TWinColor(255));
          cell.SetText("x\ry");
        }
    }
  } catch (const OfficeError&) {
  }
}

inline void ReadAsWorkbook(const std::string& path, const std::string& savePath) {
  TZipLimits limits;
  limits.MaxEntryBytes = 16 << 20;
  limits.MaxTotalBytes = 64 << 20;
  try {
    Workbook book(path, limits);
    for (int n = 1; n <= book.SheetCount(); ++n) {
      TWorksheet& sheet = book.Sheet(n);
      const TCellRange used = sheet.UsedRange();
      for (int r = used.FirstRow; r <= used.LastRow && r < used.FirstRow + 200; ++r)
        for (int c = used.FirstColumn; c <= used.LastColumn && c < used.FirstColumn + 50; ++c) sheet.CellText(r, c);
      sheet.InsertRows(2, 2);
      sheet.CopyRows(1, 2, 3);
      sheet.DeleteRows(1, 1);
      sheet.DeleteColumns(1, 1);
      sheet.SetDate(1, 1, 45000);
    }
    book.SaveAs(savePath);
  } catch (const OfficeError&) {
  }
}
