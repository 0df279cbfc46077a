/*
 * Converts the value a query holds at the field's Index (an integer, a double, text or none of
 * these) into the type the caller asks for. A value that does not convert throws DbError with a
 * Russian message. TField reads its name, type and value through its query each time rather than
 * keeping them. A value of no matching kind, such as null, gives 0 or empty text. Text parsing
 * accepts a comma as the decimal separator, and doubles print with one.
 */
#include "platform/db/field.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/db/query.h"
#include "platform/text/functions.h"

namespace {

[[noreturn]] void NotConvertible(const std::string& text, const char* what) {
  throw DbError("\"" + text + "\" не является " + what);
}

// Commas become dots and blanks at both ends are ignored. The '+' is skipped because from_chars
// rejects a leading plus. The whole trimmed text must parse, so "1,5" gives 1.5, while "1.5x" or
// all blanks throw.
double ParseFloat(const std::string& text) {
  std::string normal = text;
  for (char& c : normal)
    if (c == ',') c = '.';
  const auto first = normal.find_first_not_of(' ');
  const auto last = normal.find_last_not_of(' ');
  double value = 0;
  if (first != std::string::npos) {
    const char* begin = normal.data() + first;
    const char* end = normal.data() + last + 1;
    if (*begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec == std::errc() && result.ptr == end) return value;
  }
  NotConvertible(text, "числом");
}

// "dd.mm.yyyy", then " h:mm:ss" when the time is not midnight.
std::string DateTimeText(TDateTime value) {
  const TStamp stamp = DecodeStamp(value);
  char text[40];
  int length = std::snprintf(text, sizeof text, "%02u.%02u.%u", unsigned{stamp.Day},
                             unsigned{stamp.Month}, unsigned{stamp.Year});
  // At midnight the time is left out and only the date is written.
  if (stamp.Hour || stamp.Minute || stamp.Second)
    length += std::snprintf(text + length, sizeof text - length, " %u:%02u:%02u",
                            unsigned{stamp.Hour}, unsigned{stamp.Minute}, unsigned{stamp.Second});
  return std::string(text, length);
}

}  // namespace

const std::string& TField::FieldName() const { return query_->Column(Index).Name; }
TDataType TField::DataType() const { return query_->Column(Index).Type; }
const TDbValue& TField::Value() const { return query_->Cell(Index); }
bool TField::IsNull() const { return IsNullValue(Value()); }

long long TField::AsLargeInt() const {
  const TDbValue& value = Value();
  if (const auto* integer = std::get_if<long long>(&value)) return *integer;
  if (const auto* number = std::get_if<double>(&value)) {
    // 9.2e18 stays below the long long maximum of about 9.22e18, so the cast cannot overflow; NaN
    // and infinities fail too.
    if (!std::isfinite(*number) || std::fabs(*number) > 9.2e18)
      NotConvertible(AsString(), "целым числом");
    // nearbyint rounds by the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return static_cast<long long>(std::nearbyint(*number));
  }
  if (const auto* text = std::get_if<std::string>(&value)) {
    // Binary data is named by its field in the message instead of putting its bytes there.
    if (DataType() == TDataType::Blob) NotConvertible(FieldName(), "числовым полем");
    // Blanks after the digits too: fixed-width character columns come padded.
    long long result = 0;
    if (TryStrToInt64(*text, result, {.TrailingBlanks = true})) return result;
    NotConvertible(*text, "целым числом");
  }
  return 0;
}

int TField::AsInteger() const {
  const long long value = AsLargeInt();
  // For example, 3000000000 throws here instead of wrapping to a negative int.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw DbError("Значение " + std::to_string(value) + " поля \"" + FieldName() +
                  "\" не помещается в целое число");
  return static_cast<int>(value);
}

double TField::AsFloat() const {
  const TDbValue& value = Value();
  if (const auto* integer = std::get_if<long long>(&value)) return static_cast<double>(*integer);
  if (const auto* number = std::get_if<double>(&value)) return *number;
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (DataType() == TDataType::Blob) NotConvertible(FieldName(), "числовым полем");
    return ParseFloat(*text);
  }
  return 0;
}

// A date-time is the same double, so an integer or a numeric text converts as well.
TDateTime TField::AsDateTime() const { return AsFloat(); }

// Goes through AsLargeInt, so a double is rounded first: 0.4 is false and 0.6 is true.
bool TField::AsBoolean() const { return AsLargeInt() != 0; }

std::string TField::AsString() const {
  const TDbValue& value = Value();
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* integer = std::get_if<long long>(&value)) return std::to_string(*integer);
  if (const auto* number = std::get_if<double>(&value)) {
    // DateTime columns hold a double and print as a date rather than a number.
    if (DataType() == TDataType::DateTime) return DateTimeText(*number);
    char buffer[64];
    // %.15g keeps at most 15 significant digits and drops trailing zeros, so 0.1 prints as "0,1"
    // once the dot becomes a comma.
    std::snprintf(buffer, sizeof buffer, "%.15g", *number);
    std::string text = buffer;
    for (char& c : text)
      if (c == '.') c = ',';
    return text;
  }
  return {};
}
