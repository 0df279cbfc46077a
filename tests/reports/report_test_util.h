// Helpers of the report tests: tiny templates written inline as rows of cell texts, and a
// filled sheet read back as such rows.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/office/office_test_util.h"
#include "platform/office/workbook.h"
#include "platform/text/encoding.h"

using TRows = std::vector<std::vector<std::string>>;

inline std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// An .xlsx of one sheet at `path`: the k-th text of row r goes into column k + 1 ("" leaves
// the cell out); a text starting with '=' is a formula, "#5" the number 5, anything else
// text (CP1251). The workbook has a date format (style 1) for the date tests.
inline void WriteTemplate(const std::string& path, const TRows& rows) {
  std::string data;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    data += "<row r=\"" + std::to_string(r + 1) + "\">";
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& text = rows[r][c];
      if (text.empty()) continue;
      const std::string ref = CellName(int(r + 1), int(c + 1));
      if (text[0] == '=')
        data += "<c r=\"" + ref + "\"><f>" + XmlEscaped(text.substr(1)) + "</f></c>";
      else if (text[0] == '#')
        data += "<c r=\"" + ref + "\"><v>" + text.substr(1) + "</v></c>";
      else
        data += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + XmlEscaped(text) + "</t></is></c>";
    }
    data += "</row>";
  }
  WriteBytes(path, WorkbookZip(data));
}

// The sheet's rows 1..last used row, each up to its last used column: formulas as "=..." and
// every other cell as CellText.
inline TRows SheetRows(const TWorksheet& sheet) {
  TRows rows;
  const TCellRange used = sheet.UsedRange();
  for (int r = 1; r <= used.LastRow; ++r) {
    std::vector<std::string> row;
    for (int c = 1; c <= used.LastColumn; ++c) {
      const TCellValue value = sheet.Cell(r, c);
      row.push_back(value.Formula.empty() ? sheet.CellText(r, c) : "=" + value.Formula);
    }
    while (!row.empty() && row.back().empty()) row.pop_back();
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}
