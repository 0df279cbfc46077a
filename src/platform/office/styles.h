// The styles part of a workbook (`xl/styles.xml`), as far as cell values need it: which cell
// formats show dates, and a date format made on demand for a cell whose format shows none.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TStyles {
 public:
  TStyles();
  // Reads the part from its UTF-8 text. False when it does not parse; no format is then a date,
  // and none can be added.
  bool Parse(std::string_view xml);
  TStyles(TStyles&&) noexcept;
  TStyles& operator=(TStyles&&) noexcept;
  ~TStyles();

  // True when cell format `xfIndex` shows a date or a time.
  bool IsDate(int xfIndex) const;
  // A cell format that looks like `xfIndex` and shows a date: the format itself when it does,
  // otherwise a copy with the short date number format (added once per source format).
  int DateFormatLike(int xfIndex);
  bool Changed() const { return changed_; }
  std::string Xml() const;

 private:
  struct TXml;
  std::unique_ptr<TXml> xml_;
  std::vector<bool> isDate_;      // per cell format
  std::vector<int> dateCopyOf_;   // per cell format: its date copy, or -1
  bool changed_ = false;
};

// True for a number format code that shows a date or time ("DD.MM.YYYY", "h:mm"), ignoring
// quoted text, escapes and [colour]/[condition] sections.
bool IsDateFormatCode(std::string_view code);
