// Values that travel between the program and the database: parameters going in, fields coming
// out. Text is UTF-8, BLOBs are raw bytes in a std::string, dates are TDateTime.
#pragma once

#include <string>
#include <variant>

#include "platform/text/date_time.h"

// What a parameter is declared as, or what a field holds.
enum class TDataType { Unknown, String, Integer, Float, DateTime, Blob };

// NULL (monostate), an integer, a floating value (also a TDateTime) or text/bytes.
using TDbValue = std::variant<std::monostate, long long, double, std::string>;

inline bool IsNullValue(const TDbValue& value) {
  return std::holds_alternative<std::monostate>(value);
}
