/*
 * Parses and evaluates record filters of the form `field op value`, joined by "and".
 * TConditionReader walks the text with one cursor, reading for each term a field name, a
 * comparison, and a quoted text or a number. Any failure produces a message naming what was
 * expected and the 1-based position. Matches checks the terms in order against the data set's
 * current field values, and every term must hold. A comparison is numeric when either side is a
 * number and both read as numbers; otherwise it compares texts without regard to letter case.
 */
#include "reports/record_condition.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/text/case_mapping.h"
#include "reports/report_text.h"

namespace {

class TConditionReader {
 public:
  explicit TConditionReader(std::string_view text) : text_(text) {}

  // Empty text fails at the first field, and a trailing "and" with nothing after it fails the same
  // way. There is no "or" and there are no parentheses.
  std::optional<TRecordCondition> Read(std::string& error) {
    TRecordCondition condition;
    for (;;) {
      TFieldComparison term;
      if (!Field(term.Field)) return Fail(error, "ожидалось имя поля");
      if (!Operator(term.Operator)) return Fail(error, "ожидалось сравнение (=, <>, <, >, <=, >=)");
      if (!Value(term.Value)) return Fail(error, "ожидалось число или текст в кавычках");
      condition.Terms.push_back(std::move(term));
      SkipBlanks();
      // Only the end of the text after a value finishes the condition; anything else must be
      // "and".
      if (at_ == text_.size()) return condition;
      if (!Word("and")) return Fail(error, "ожидалось \"and\"");
    }
  }

 private:
  std::optional<TRecordCondition> Fail(std::string& error, const std::string& expected) {
    // For "x = ", the cursor stands at 4 after the operator and blanks, so the message says
    // position 5.
    error = expected + " на месте " + std::to_string(at_ + 1) + " в условии \"" + std::string(text_) + "\"";
    return std::nullopt;
  }
  void SkipBlanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // The dot is a name character, so a qualified name is read as one word before its prefix is cut.
  static bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
  bool Field(std::string& name) {
    SkipBlanks();
    const std::size_t start = at_;
    while (at_ < text_.size() && NameChar(text_[at_])) ++at_;
    name = text_.substr(start, at_ - start);
    // "g.gname" names the field gname, as a query's result calls it.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    return !name.empty();
  }
  bool Operator(std::string& op) {
    SkipBlanks();
    // Two-character comparisons are tried before their one-character prefixes, so "<=" is not read
    // as "<" followed by "=". "!=" is stored as "<>".
    for (const char* candidate : {"<=", ">=", "<>", "!=", "=", "<", ">"}) {
      const std::string_view c = candidate;
      if (text_.substr(at_, c.size()) == c) {
        op = c == "!=" ? "<>" : std::string(c);
        at_ += c.size();
        return true;
      }
    }
    return false;
  }
  bool Value(TReportValue& value) {
    SkipBlanks();
    // Either quote character may open a text. Inside it, a doubled quote stands for one, so
    // 'it''s' reads as it's, and the other quote character is kept literally.
    if (at_ < text_.size() && (text_[at_] == '\'' || text_[at_] == '"')) {
      const char quote = text_[at_++];
      std::string text;
      while (at_ < text_.size()) {
        if (text_[at_] == quote) {
          if (at_ + 1 < text_.size() && text_[at_ + 1] == quote) {
            text += quote;
            at_ += 2;
            continue;
          }
          ++at_;
          value = TReportValue::OfText(std::move(text));
          return true;
        }
        text += text_[at_++];
      }
      return false;  // no closing quote
    }
    const std::size_t start = at_;
    // Only a sign, digits and dots are taken, so "1e5" reads as 1 and then fails where "and" is
    // expected.
    if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+')) ++at_;
    while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.')) ++at_;
    const std::string number(text_.substr(start, at_ - start));
    char* end = nullptr;
    const double parsed = std::strtod(number.c_str(), &end);
    // strtod must consume the whole token: "1.2.3" and a lone "-" are both rejected.
    if (number.empty() || end != number.c_str() + number.size()) return false;
    value = TReportValue::OfNumber(parsed);
    return true;
  }
  bool Word(std::string_view word) {
    // The word matches in any letter case and needs no blank before it, but must not run on into a
    // name: "andx" is refused.
    if (at_ + word.size() > text_.size() || !SameAsciiText(text_.substr(at_, word.size()), word)) return false;
    if (at_ + word.size() < text_.size() && NameChar(text_[at_ + word.size()])) return false;
    at_ += word.size();
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

bool IsNumber(const TReportValue& value) {
  // Dates and booleans count as numbers through their Number member.
  return value.Kind == TReportValue::TKind::Number || value.Kind == TReportValue::TKind::Date ||
         value.Kind == TReportValue::TKind::Boolean;
}

// The value as a number, when it is one or is a text that reads whole as one ("5" for an id).
std::optional<double> AsNumber(const TReportValue& value) {
  // "5" reads as 5, but "5 " and "" give none, because the whole text must be consumed.
  if (IsNumber(value)) return value.Number;
  char* end = nullptr;
  const double parsed = std::strtod(value.Text.c_str(), &end);
  if (value.Text.empty() || end != value.Text.c_str() + value.Text.size()) return std::nullopt;
  return parsed;
}

std::string AsText(const TReportValue& value) {
  if (!IsNumber(value)) return value.Text;
  char text[32];
  // With 15 significant digits, 3 prints as "3" and 0.1 as "0.1".
  std::snprintf(text, sizeof text, "%.15g", value.Number);
  return text;
}

// -1, 0 or 1 as `a` sorts before, with or after `b`: as numbers when either is a number and both
// read as one, otherwise as texts without regard to letter case.
int Compare(const TReportValue& a, const TReportValue& b) {
  const std::optional<double> x = AsNumber(a), y = AsNumber(b);
  // A text "10" against the number 9 compares as numbers, so 10 > 9. Two texts "10" and "9"
  // compare as text, so "10" sorts first.
  if ((IsNumber(a) || IsNumber(b)) && x && y) return *x < *y ? -1 : *x > *y ? 1 : 0;
  const std::string left = LowerCase(AsText(a)), right = LowerCase(AsText(b));
  return left < right ? -1 : left > right ? 1 : 0;
}

}  // namespace

// Terms are checked in order and the first failure stops the check. A missing field is named
// through missingField when asked for.
bool TRecordCondition::Matches(const TReportDataSet& data, std::string* missingField) const {
  for (const TFieldComparison& term : Terms) {
    const std::optional<TReportValue> value = data.FieldValue(term.Field);
    if (!value) {
      if (missingField) *missingField = term.Field;
      return false;
    }
    // A Null or unassigned field fails every comparison, "<>" included.
    if (value->Kind == TReportValue::TKind::Null || value->Kind == TReportValue::TKind::Unassigned) return false;
    const int order = Compare(*value, term.Value);
    // The last branch stands for ">=", the only comparison the reader can produce beyond the five
    // tested before it.
    const bool holds = term.Operator == "=" ? order == 0 : term.Operator == "<>" ? order != 0
                     : term.Operator == "<" ? order < 0 : term.Operator == ">" ? order > 0
                     : term.Operator == "<=" ? order <= 0 : order >= 0;
    if (!holds) return false;
  }
  return true;
}

std::optional<TRecordCondition> ReadRecordCondition(std::string_view text, std::string& error) {
  // Each call uses a fresh reader, so the cursor starts at the beginning of `text`.
  return TConditionReader(text).Read(error);
}
