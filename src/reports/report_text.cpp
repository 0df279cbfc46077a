#include "reports/report_text.h"

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return upper;
}

void ThrowTemplateError(const std::string& reason) { throw ReportError("Ошибка в шаблоне отчета: " + reason); }
