// Tables that vesk-admin prints: lined up under Russian headings for reading, or as CSV under
// the field names for scripts and spreadsheets.
#include "admin/admin_command.h"

#include <algorithm>

#include "platform/text/encoding.h"

namespace {

// A text padded with blanks to `width` characters (not bytes: the names are Cyrillic).
std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t length = CharCount(text);
  return length >= width ? text : text + std::string(width - length, ' ');
}

}  // namespace

std::string CsvField(const std::string& value) {
  // A spreadsheet takes a cell that begins with one of these as a formula (or its sign), and a
  // name such as "=WEBSERVICE(...)" typed into a student list would run when the file opens:
  // an apostrophe in front keeps it text, as spreadsheets themselves write it.
  std::string text = value;
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) text = "'" + text;
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void PrintAdminTable(TAdminRun& run, const TAdminTable& table, bool csv) {
  auto line = [&](const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i) text += csv ? "," : "  ";
      text += csv ? CsvField(cells[i]) : i + 1 < cells.size() ? Padded(cells[i], widths[i]) : cells[i];
    }
    return text;
  };
  const std::vector<std::string>& heading = csv ? table.Fields : table.Headings;
  std::vector<std::size_t> widths(heading.size(), 0);
  for (std::size_t i = 0; i < heading.size(); ++i) widths[i] = CharCount(heading[i]);
  for (const auto& cells : table.Rows)
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) widths[i] = std::max(widths[i], CharCount(cells[i]));
  run.Print(line(heading, widths));
  for (const auto& cells : table.Rows) run.Print(line(cells, widths));
}
