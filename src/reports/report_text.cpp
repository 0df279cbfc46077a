/*
 * Latin-only case folding for template words and names, plus the prefix that every template error
 * carries.
 */
#include "reports/report_text.h"

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return upper;
}

bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Bytes outside 'a'..'z', UTF-8 Cyrillic included, compare exactly, so "Имя" and "имя" differ.
    const char x = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 'a' + 'A') : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? char(b[i] - 'a' + 'A') : b[i];
    if (x != y) return false;
  }
  return true;
}

void ThrowTemplateError(const std::string& reason) { throw ReportError("Ошибка в шаблоне отчета: " + reason); }
