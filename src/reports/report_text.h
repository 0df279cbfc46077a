// Small text helpers of the reports: Latin-only upper case (how control texts and names are
// matched), and the reports' own error.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// 'a'..'z' raised to 'A'..'Z'; every other byte (Cyrillic included) unchanged.
std::string AsciiUpper(std::string_view text);
// True when the texts are equal after AsciiUpper.
bool SameAsciiText(std::string_view a, std::string_view b);

// A report that cannot be made: a template the engine cannot walk (a block size that is not a
// number, a data set or a grouping field that does not exist), a group that does not exist.
// what() is the whole Russian message.
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Ошибка в шаблоне отчета: " + reason.
[[noreturn]] void ThrowTemplateError(const std::string& reason);
