// A table's condition in a report template ("id_faculty=3", "gname='ИС-1' and session<=2"):
// comparisons of a field with a number or a quoted text, joined by "and". It is read once and
// then tested on each record of the data set, so no SQL text is ever made of a template's words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/report_data_set.h"

struct TFieldComparison {
  std::string Field;
  std::string Operator;  // = <> != < > <= >=
  TReportValue Value;    // a number or a text
};

struct TRecordCondition {
  std::vector<TFieldComparison> Terms;  // all must hold

  // Whether the current record of `data` meets every term. A NULL meets none (as in SQL); a
  // number is compared with a number, anything else as text without regard to letter case.
  // A field the data set does not have is `missingField` and the result false.
  bool Matches(const TReportDataSet& data, std::string* missingField = nullptr) const;
};

// The condition written in `text`; nothing, with the reason in `error`, when it is not made of
// such comparisons (a text in quotes may hold anything but its own quote, doubled to stand
// for itself).
std::optional<TRecordCondition> ReadRecordCondition(std::string_view text, std::string& error);
