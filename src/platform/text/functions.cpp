/*
 * Text helpers for UTF-8 strings. Character positions are 1-based counts that CharOffset and
 * CharCount convert to and from byte offsets, while searching, splitting, counting and trimming
 * compare bytes. Integer parsing, plural forms, column letters and line splitting and wrapping
 * build on these. Line wrapping first makes every break a single LF with OneLineFeedPerBreak, then
 * splits with SplitLines and cuts each line at blanks, tabs or hyphens.
 */
#include "platform/text/functions.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "platform/text/encoding.h"

// --- Searching and splitting --------------------------------------------------------------

std::size_t PosFrom(std::string_view s, std::string_view sub, std::size_t start) {
  // Positions are 1-based and start 0 counts as 1. In "абв", searching for "в" from 1 finds byte
  // 4, and CharCount("аб") = 2 gives 3.
  if (start == 0) start = 1;
  const std::size_t from = CharOffset(s, start - 1);
  // A start past the last character, or a sub longer than what remains, returns 0, meaning not
  // found.
  if (from >= s.size() || sub.size() > s.size() - from) return 0;
  const std::size_t found = s.find(sub, from);
  // Whole characters of well-formed text match only at character starts, so the byte offset
  // converts to a character position.
  return found == std::string_view::npos ? 0 : start + CharCount(s.substr(from, found - from));
}

// An empty sub counts 0. "aaa" holds "aa" twice, at bytes 0 and 1.
std::size_t CountOf(std::string_view s, std::string_view sub) {
  if (sub.empty()) return 0;
  std::size_t count = 0;
  // Byte by byte: every start counts, overlapping ones included.
  for (std::size_t pos = s.find(sub); pos != std::string_view::npos; pos = s.find(sub, pos + 1)) ++count;
  return count;
}

// An empty delimiter, or a text without one, makes one field, so this never returns 0.
std::size_t FieldCount(std::string_view s, std::string_view delim) {
  return CountOf(s, delim) + 1;
}

// Fields are 1-based and n 0 counts as 1. ("a;b;c", ";", 2) gives "b", and an n past the last
// field gives an empty string.
std::string GetField(std::string_view s, std::string_view delim, std::size_t n) {
  if (n == 0) n = 1;
  if (s.empty()) return {};
  if (delim.empty()) return n == 1 ? std::string(s) : std::string();
  std::size_t begin = 0;
  for (std::size_t field = 1; field < n; ++field) {
    const std::size_t next = s.find(delim, begin);
    if (next == std::string_view::npos) return {};
    begin = next + delim.size();
  }
  const std::size_t end = s.find(delim, begin);
  return std::string(s.substr(begin, end == std::string_view::npos ? s.npos : end - begin));
}

// --- Trimming by a set of characters ------------------------------------------------------

namespace {

// Trimming tests one byte at a time against the set.
template <typename TIsMember>
std::string TrimBy(std::string_view s, bool left, bool right, TIsMember isMember) {
  if (left)
    while (!s.empty() && isMember(s.front())) s.remove_prefix(1);
  if (right)
    while (!s.empty() && isMember(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The lambda holds a view of chars, so it must be used while chars is alive, as the Trim functions
// do.
auto InString(std::string_view chars) {
  return [chars](char c) { return chars.find(c) != std::string_view::npos; };
}

auto InArray(const std::vector<char>& chars) {
  return [&chars](char c) { return CharInArray(c, chars); };
}

}  // namespace

bool CharInArray(char c, const std::vector<char>& chars) {
  for (const char member : chars)
    if (member == c) return true;
  return false;
}

std::string TrimLeftChars(std::string_view s, std::string_view chars) {
  return TrimBy(s, true, false, InString(chars));
}
std::string TrimRightChars(std::string_view s, std::string_view chars) {
  return TrimBy(s, false, true, InString(chars));
}
std::string TrimChars(std::string_view s, std::string_view chars) {
  return TrimBy(s, true, true, InString(chars));
}
std::string TrimLeftChars(std::string_view s, const std::vector<char>& chars) {
  return TrimBy(s, true, false, InArray(chars));
}
std::string TrimRightChars(std::string_view s, const std::vector<char>& chars) {
  return TrimBy(s, false, true, InArray(chars));
}
std::string TrimChars(std::string_view s, const std::vector<char>& chars) {
  return TrimBy(s, true, true, InArray(chars));
}

// --- Numbers and text -----------------------------------------------------------------------

std::string PluralForm(long long n, std::string_view forms) {
  // Negative counts take the form of their magnitude.
  const unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : n;
  // With forms "one;few;many", 21 takes form 1, 104 takes form 2 and 5 takes form 3.
  const unsigned d = magnitude % 10;
  const unsigned h = magnitude % 100;
  std::size_t form = 3;
  if (d == 1) form = 1;
  else if (d >= 2 && d <= 4) form = 2;
  // Numbers ending in 10..19, such as 12 or 111, take form 3 whatever their last digit.
  if (h >= 10 && h <= 19) form = 3;
  return GetField(forms, ";", form);
}

// Applying this again with the same key restores the text. The output may contain NUL bytes, and
// an empty text or key gives an empty string.
std::string XorCipher(std::string_view text, std::string_view key) {
  if (text.empty() || key.empty()) return {};
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

void WipeText(std::string& secret) {
  // The whole buffer: an earlier, longer content may still lie past the current size.
  secret.resize(secret.capacity());
  // explicit_bzero is not removed by the optimiser even though the buffer is cleared right after.
  // The capacity is kept.
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

namespace {

// The text as an integer in [minimum, maximum]; the magnitude is gathered as unsigned, so the
// most negative value of a type reads without overflow.
bool ParseInteger(std::string_view text, long long minimum, long long maximum, TIntegerRules rules,
                  long long& value) {
  std::size_t i = 0;
  // at() yields '\0' past the end, so the look-ahead for sign and prefix needs no bounds checks.
  const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
  while (at(i) == ' ') ++i;
  const bool negative = at(i) == '-';
  if (at(i) == '-' || at(i) == '+') ++i;
  unsigned base = 10;
  // Hex may be written "$FF", "xFF" or "0xFF", after an optional sign; "-$FF" gives -255. Only
  // spaces are skipped before it, not tabs.
  if (at(i) == '$' || at(i) == 'x' || at(i) == 'X') {
    base = 16;
    i += 1;
  } else if (at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X')) {
    base = 16;
    i += 2;
  }
  // For a negative number the limit is the magnitude of the minimum, for example 2147483648 for
  // INT_MIN.
  const unsigned long long limit =
      negative ? 0ULL - static_cast<unsigned long long>(minimum) : static_cast<unsigned long long>(maximum);
  unsigned long long magnitude = 0;
  const std::size_t digitsFrom = i;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = unsigned(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
    else break;
    // With the int limit 2147483647 and a magnitude of 214748364 so far, digit 8 fails because
    // 214748364 > (2147483647 - 8) / 10 = 214748363, while digit 7 passes.
    if (digit > limit || magnitude > (limit - digit) / base) return false;  // past the type's range
    magnitude = magnitude * base + digit;
  }
  // Text with no digits after the sign and prefix fails, for example "", "-" or "0x".
  if (i == digitsFrom) return false;
  if (rules.TrailingBlanks)
    while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return false;
  // For the minimum, 0 - 2147483648 converts back to -2147483648 without overflow.
  value = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
  return true;
}

}  // namespace

bool TryStrToInt(std::string_view text, int& value, TIntegerRules rules) {
  long long wide = 0;
  if (!ParseInteger(text, INT_MIN, INT_MAX, rules, wide)) return false;
  // The range was checked against INT_MIN and INT_MAX, so the narrowing is exact.
  value = static_cast<int>(wide);
  return true;
}

bool TryStrToInt64(std::string_view text, long long& value, TIntegerRules rules) {
  return ParseInteger(text, LLONG_MIN, LLONG_MAX, rules, value);
}

int StrToIntDef(std::string_view text, int defaultValue, TIntegerRules rules) {
  int value = defaultValue;
  return TryStrToInt(text, value, rules) ? value : defaultValue;
}

// Letters count A = 1 .. Z = 26 in base 26: "Z" is 26, "AA" is 27 and "AB" is 1 × 26 + 2 = 28. Any
// other character counts as 0.
long long ColumnNumber(std::string_view letters) {
  long long number = 0;
  for (const char c : letters) {
    // Horner's form of the sum of 26^(n-i) x digit.
    number = number * 26 + (c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0);
  }
  return number;
}

// --- Multi-line text ----------------------------------------------------------------------

std::vector<std::string_view> SplitLines(std::string_view text) {
  // CR, LF and CRLF each end a line. "a\r\nb\n" gives "a", "b" and "", and empty text gives one
  // empty line.
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(begin, i - begin));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  lines.push_back(text.substr(begin));
  return lines;
}

namespace {

// Blanks, tabs and hyphens are where WrapLines may break a line.
bool IsBreakChar(char c) { return c == ' ' || c == '-' || c == '\t'; }

}  // namespace

std::size_t TextOffset(TTextPos pos, std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  // Line is 1-based; a line outside the text gives 0.
  if (pos.Line < 1 || static_cast<std::size_t>(pos.Line) > lines.size()) return 0;
  std::size_t offset = pos.Column;
  for (int i = 0; i < pos.Line - 1; ++i) offset += CharCount(lines[i]) + 2;
  return offset;
}

std::string OneLineFeedPerBreak(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') {
      lines += c;
      continue;
    }
    lines += '\n';
    const char pair = c == '\n' ? '\r' : '\n';
    // CRLF and LFCR each become one LF, but "\n\n" stays two breaks.
    if (i + 1 < text.size() && text[i + 1] == pair) ++i;
  }
  return lines;
}

std::vector<std::string> WrapLines(std::string_view text, int maxCol) {
  std::vector<std::string> out;
  const std::string breaks = OneLineFeedPerBreak(text);
  for (std::string_view line : SplitLines(breaks)) {
    // Columns count characters; the break characters are ASCII, so they are found byte-wise.
    while (maxCol > 0 && CharCount(line) > static_cast<std::size_t>(maxCol)) {
      // The last break character within the first maxCol + 1 columns: a blank right after
      // the limit still lets the full-length word before it stay on the line.
      std::size_t breakAt = std::string_view::npos;
      // The scan starts at the second character, so a break in the first column never produces an
      // empty line. With maxCol 5, "abcde fgh" finds the blank at index 5 and yields "abcde " and
      // "fgh".
      std::size_t at = CharOffset(line, 1);
      for (std::size_t i = 1; i <= static_cast<std::size_t>(maxCol) && at < line.size(); ++i) {
        if (IsBreakChar(line[at])) breakAt = at;
        NextCodePoint(line, at);
      }
      if (breakAt == std::string_view::npos) {
        // No break inside the limit: the word runs on to the next break character.
        std::size_t next = CharOffset(line, maxCol);
        while (next < line.size() && !IsBreakChar(line[next])) ++next;
        // When no break follows either, the rest stays as one overlong line.
        if (next >= line.size()) break;
        breakAt = next;
      }
      out.emplace_back(line.substr(0, breakAt + 1));
      // The break character stays at the end of the emitted piece. Blanks and tabs that follow are
      // dropped from the rest, but a hyphen stays.
      line.remove_prefix(breakAt + 1);
      while (!line.empty() && IsBreakChar(line.front()) && line.front() != '-') line.remove_prefix(1);
    }
    // This is the remaining piece, or the whole line when it is short enough; empty lines are
    // kept.
    out.emplace_back(line);
  }
  return out;
}

int WrappedLineCount(std::string_view text, int maxCol) {
  // SplitLines always yields at least one line, so the count is at least 1.
  return static_cast<int>(WrapLines(text, maxCol).size());
}
