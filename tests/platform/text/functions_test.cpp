/*
 * Checks the platform text helpers against fixed cases: splitting and searching fields, where
 * positions count characters; trimming by a set of characters; Russian plural forms; the
 * repeating-key XOR and the wiping of a string's buffer; integer parsing with its syntax and
 * range; spreadsheet column letters; serial date stamps; line offsets; word wrapping; and the
 * version note read from an executable. Most tests loop over a table under SCOPED_TRACE, so a
 * failure names the input that broke it. The tests share no state, and the files they create are
 * removed before they end.
 */
#include "platform/text/functions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/text/date_time.h"

// GetField numbers fields from 1, and field 0 gives the first field too. A number past the last
// field gives an empty string, and a delimiter of several characters, such as "<>", counts as one
// separator.
TEST(Fields, SearchAndSplit) {
  struct {
    const char* s;
    const char* delim;
    std::size_t n;
    const char* expected;
  } cases[] = {
      {"a;b;c", ";", 2, "b"},          {"a;b;c", ";", 4, ""},     {"a;b;c", ";", 0, "a"},
      {"a;b;c", ";", 3, "c"},          {"abc", ";", 1, "abc"},    {"abc", ";", 2, ""},
      {"", ";", 1, ""},                {" a ; b ", ";", 2, " b "}, {"a;;c", ";", 2, ""},
      {"x<>y<>z", "<>", 3, "z"},       {";", ";", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.s) + " #" + std::to_string(c.n));
    EXPECT_EQ(GetField(c.s, c.delim, c.n), c.expected);
  }
  // PosFrom returns a 1-based position, or 0 when there is no match, and the start is inclusive.
  // "bc" lies at 2 and 5 in "abcabc", so a start of 3 finds 5. A start of 6 is past the second
  // match and finds none, as do a start beyond the end and a pattern longer than the text.
  EXPECT_EQ(PosFrom("abcabc", "bc", 0), 2u);
  EXPECT_EQ(PosFrom("abcabc", "bc", 3), 5u);
  EXPECT_EQ(PosFrom("abcabc", "bc", 6), 0u);
  EXPECT_EQ(PosFrom("abc", "abcd", 1), 0u);
  EXPECT_EQ(PosFrom("abc", "c", 99), 0u);
  // Positions count characters, whatever their size in bytes.
  EXPECT_EQ(PosFrom("Ёлка × ёлка", "ёлка", 1), 8u);
  // In "α ≤ β ≤ γ" the signs are characters 3 and 7, so a start of 3 finds the first one and a
  // start of 4 skips to the second. In "αβ" no match begins at or after 3.
  EXPECT_EQ(PosFrom("α ≤ β ≤ γ", "≤", 3), 3u);
  EXPECT_EQ(PosFrom("α ≤ β ≤ γ", "≤", 4), 7u);
  EXPECT_EQ(PosFrom("αβ", "β", 3), 0u);
  // Occurrences may overlap: "aa" sits at 1 and 2 in "aaa", giving 2. The multi-byte "××" counts
  // the same way.
  EXPECT_EQ(CountOf("×××", "××"), 2u);
  EXPECT_EQ(CountOf("aaa", "aa"), 2u);
  EXPECT_EQ(CountOf("", "a"), 0u);
  // The count is the number of delimiters plus one, so text without any delimiter is one field.
  EXPECT_EQ(FieldCount("a;b;c", ";"), 3u);
  EXPECT_EQ(FieldCount("abc", ";"), 1u);
}

// Positions past 65535 must not wrap around to the start of the text.
TEST(Fields, TextsLongerThan64K) {
  std::string s(70000, 'x');
  s += ";tail;";
  // The first delimiter is byte 10, which is character 11 in 1-based positions. The appended
  // ";tail;" puts the other two at 70001 and 70006.
  s.replace(10, 1, ";");
  EXPECT_EQ(PosFrom(s, ";", 12), 70001u);
  // 65547 reduced modulo 65536 is 11, exactly where the first delimiter sits. A start that wrapped
  // would therefore return 11 instead of 70001.
  EXPECT_EQ(PosFrom(s, ";", 65536 + 11), 70001u);
  // The fields are ten x's, the long run, "tail", and the empty field after the last delimiter,
  // which makes four.
  EXPECT_EQ(GetField(s, ";", 3), "tail");
  EXPECT_EQ(FieldCount(s, ";"), 4u);
}

// Each set is passed both as a C string and as a vector of characters, and the two overloads must
// give the same results. Characters inside the text are kept, a text made only of set characters
// trims to empty, and the multi-byte Cyrillic letters are never matched by an ASCII set.
TEST(Trim, StringAndArraySets) {
  struct {
    const char* s;
    const char* set;
    const char* left;
    const char* right;
    const char* both;
  } cases[] = {
      {" ;abc; ", " ;", "abc; ", " ;abc", "abc"},
      {";;;", ";", "", "", ""},
      {"", " ", "", "", ""},
      {"a b", " ", "a b", "a b", "a b"},
      {"\t-Иван-\t", "\t-", "Иван-\t", "\t-Иван", "Иван"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    const std::vector<char> array(c.set, c.set + std::strlen(c.set));
    EXPECT_EQ(TrimLeftChars(c.s, c.set), c.left);
    EXPECT_EQ(TrimRightChars(c.s, c.set), c.right);
    EXPECT_EQ(TrimChars(c.s, c.set), c.both);
    EXPECT_EQ(TrimLeftChars(c.s, array), c.left);
    EXPECT_EQ(TrimRightChars(c.s, array), c.right);
    EXPECT_EQ(TrimChars(c.s, array), c.both);
  }
  // An empty list contains no character.
  EXPECT_TRUE(CharInArray(';', {' ', ';'}));
  EXPECT_FALSE(CharInArray('a', {}));
}

// The rule as stated, written independently, checked on many numbers.
std::string ReferencePlural(long long n) {
  const char* forms[] = {" балл", " балла", " баллов"};
  const long long d = n % 10, h = n % 100;
  int index = d == 1 ? 0 : (d >= 2 && d <= 4 ? 1 : 2);
  if (h >= 10 && h <= 19) index = 2;
  return forms[index];
}

TEST(PluralForm, RussianForms) {
  // The forms are separated by ';', and the blank before each form belongs to the form.
  const char* forms = " балл; балла; баллов";
  struct {
    long long n;
    const char* expected;
  } cases[] = {{0, " баллов"},  {1, " балл"},    {4, " балла"},   {5, " баллов"},
               {11, " баллов"}, {12, " баллов"}, {21, " балл"},   {22, " балла"},
               {100, " баллов"}, {111, " баллов"}, {101, " балл"}, {1014, " баллов"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(PluralForm(c.n, forms), c.expected);
  }
  // ASSERT stops at the first n that disagrees, instead of reporting up to ten thousand failures.
  for (long long n = 0; n < 10000; ++n) ASSERT_EQ(PluralForm(n, forms), ReferencePlural(n)) << n;
  // With only two forms, 3 takes the second one, while 5 asks for a third that is absent and gets
  // an empty string.
  EXPECT_EQ(PluralForm(3, "one;few"), "few");
  EXPECT_EQ(PluralForm(5, "one;few"), "");
}

// The output has the text's length, and a second pass with the same key restores the text. In the
// key-reuse case, 'A' (0x41) XORed with 0x01, 0x02, 0x03 and then 0x01 again gives '@', 'C', 'B',
// '@'.
TEST(XorCipher, RoundTripsAndKeyReuse) {
  struct {
    const char* text;
    const char* key;
  } cases[] = {{"vesk", "q7}.fw;k"}, {"a much longer text than the key", "q7}.fw;k"},
               {"Пароль", "k"}, {"x", "a long key"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string coded = XorCipher(c.text, c.key);
    EXPECT_EQ(coded.size(), std::strlen(c.text));
    EXPECT_EQ(XorCipher(coded, c.key), c.text);
  }
  // The key starts again from its first byte.
  EXPECT_EQ(XorCipher("AAAA", "\x01\x02\x03"), "@CB@");
  // An empty key yields an empty result, not the text unchanged.
  EXPECT_EQ(XorCipher("", "k"), "");
  EXPECT_EQ(XorCipher("text", ""), "");
}

// The whole buffer is overwritten, also what an earlier, longer content left past the end.
TEST(WipeText, OverwritesTheWholeBuffer) {
  std::string secret = "a password long enough to live on the heap";
  secret = "short";
  const char* buffer = secret.data();
  // Capacity is read before the wipe. The loop then checks every byte of that buffer, not only the
  // five of "short", so the tail left by the longer first content must be zero as well.
  const std::size_t capacity = secret.capacity();
  WipeText(secret);
  EXPECT_TRUE(secret.empty());
  // This is an ASSERT because, if the buffer were released or replaced, the loop below would read
  // memory the string no longer owns.
  ASSERT_EQ(secret.data(), buffer);  // the same memory, still owned by the string
  for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(buffer[i], '\0') << i;
}

// The accepted forms are leading spaces only, an optional sign, a hex prefix of $, 0x, 0X or x,
// and a value within the 32-bit range. Anything left after the digits fails.
TEST(IntegerFromText, PlatformRulesAndRange) {
  struct {
    const char* text;
    bool ok;
    long long value;  // when ok
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"  42", true, 42},  // blanks before
      {"+7", true, 7},
      {"-7", true, -7},
      {"007", true, 7},
      {"-0", true, 0},
      {"$1F", true, 31},
      {"$ff", true, 255},
      {"0x10", true, 16},
      {"0X10", true, 16},
      {"x10", true, 16},
      {"-$10", true, -16},
      {" -0x7FFFFFFF", true, -2147483647},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483648LL},
      {"$7FFFFFFF", true, 2147483647},
      {"2147483648", false, 0},   // one past the range: an error, not a wrapped value
      {"-2147483649", false, 0},
      {"$80000000", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"42 ", false, 0},  // blanks after: only where the caller allows them
      {"\t42", false, 0},  // only spaces count as blanks
      {"- 5", false, 0},
      {"+-5", false, 0},
      {"4 2", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"1e3", false, 0},
      {"$1G", false, 0},
      {"0b101", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    int value = -99;
    EXPECT_EQ(TryStrToInt(c.text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -99);  // untouched on failure
    // StrToIntDef returns its default, -5, in exactly the cases where TryStrToInt fails.
    EXPECT_EQ(StrToIntDef(c.text, -5), c.ok ? c.value : -5);
  }
  int value = 0;
  // The view holds '4' and a NUL as two characters, so a parser that stopped at the NUL would
  // accept 4.
  EXPECT_FALSE(TryStrToInt(std::string_view("4\0", 2), value));  // a NUL is no end of the text
}

// The 64-bit parser accepts 2147483648, which the int version refuses, and refuses
// $FFFFFFFFFFFFFFFF because it exceeds LLONG_MAX. TrailingBlanks allows spaces after the digits
// only: blanks alone, or a character after them, still fail.
TEST(IntegerFromText, SixtyFourBitsAndTrailingBlanks) {
  struct {
    const char* text;
    TIntegerRules rules;
    bool ok;
    long long value;
  } cases[] = {
      {"9223372036854775807", {}, true, LLONG_MAX},
      {"-9223372036854775808", {}, true, LLONG_MIN},
      {"9223372036854775808", {}, false, 0},
      {"-9223372036854775809", {}, false, 0},
      {"$7FFFFFFFFFFFFFFF", {}, true, LLONG_MAX},
      {"$FFFFFFFFFFFFFFFF", {}, false, 0},
      {"2147483648", {}, true, 2147483648LL},
      {" 42 ", {}, false, 0},
      {" 42 ", {.TrailingBlanks = true}, true, 42},
      {"+42   ", {.TrailingBlanks = true}, true, 42},
      {"   ", {.TrailingBlanks = true}, false, 0},
      {"42 x", {.TrailingBlanks = true}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    long long value = -99;
    EXPECT_EQ(TryStrToInt64(c.text, value, c.rules), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -99);
  }
}

// Letters count in base 26 with A as 1: AA = 26 + 1 = 27, IV = 9·26 + 22 = 256, and XFD = 24·676 +
// 6·26 + 4 = 16384. Lower case and empty text give 0.
TEST(ColumnNumber, Letters) {
  struct {
    const char* letters;
    long long expected;
  } cases[] = {{"A", 1}, {"B", 2}, {"Z", 26}, {"AA", 27}, {"AZ", 52}, {"IV", 256},
               {"XFD", 16384}, {"", 0}, {"a", 0}, {"A1", 26}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    EXPECT_EQ(ColumnNumber(c.letters), c.expected);
  }
}

// Day 0 is 1899-12-30, and the fraction of a day becomes the last field, the hour, so 1.5 is noon
// of 1899-12-31. For -1.25 the day is -1 (1899-12-29), and the 0.25 still counts forward from that
// midnight, giving 6. 36585 is 36526 + 59, which lands on the leap day 2000-02-29.
TEST(Stamp, DecodeEncode) {
  struct {
    TDateTime value;
    TStamp stamp;
  } cases[] = {
      {0.0, {1899, 12, 30, 0, 0, 0, 0}},
      {1.5, {1899, 12, 31, 0, 0, 0, 12}},
      {2.0, {1900, 1, 1, 0, 0, 0, 0}},
      {60.0, {1900, 2, 28, 0, 0, 0, 0}},
      {61.0, {1900, 3, 1, 0, 0, 0, 0}},  // 1900 was not a leap year
      {36526.0, {2000, 1, 1, 0, 0, 0, 0}},
      {36585.0, {2000, 2, 29, 0, 0, 0, 0}},
      {46368.75, {2026, 12, 12, 0, 0, 0, 18}},
      {-1.25, {1899, 12, 29, 0, 0, 0, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DecodeStamp(c.value), c.stamp);
    EXPECT_DOUBLE_EQ(EncodeStamp(c.stamp), c.value);
  }
  const TStamp precise{2024, 2, 29, 999, 59, 59, 23};
  // A round trip must return every field exactly, so the encoding and decoding must not lose the
  // large third field to floating-point rounding.
  EXPECT_EQ(DecodeStamp(EncodeStamp(precise)), precise);
  // -1.0 is 1899-12-29, a Friday, and gives 5; together with Saturday as 6, both results fit
  // Monday counted as 1.
  EXPECT_EQ(DayOfWeek(46368.0), 6);  // 2026-12-12 is a Saturday
  EXPECT_EQ(DayOfWeek(-1.0), 5);
}

// Column is 0-based and Line is 1-based, and the offset counts characters, with each CRLF counting
// two. Lines start at 0, 4, 9 and 11, so {1,2} is 4 + 1 = 5 and {1,4} is 12, just past "f"; a line
// past the last gives 0.
TEST(TextOffset, LinesCountTwoForTheBreak) {
  const char* text = "аб\r\n×≤√\r\n\r\nf";  // characters of two and three bytes count one
  struct {
    TTextPos pos;
    std::size_t expected;
  } cases[] = {{{0, 1}, 0}, {{2, 1}, 2}, {{1, 2}, 5}, {{0, 3}, 9}, {{1, 4}, 12}, {{0, 5}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pos.Column) + "," + std::to_string(c.pos.Line));
    EXPECT_EQ(TextOffset(c.pos, text), c.expected);
  }
}

// Twelve ten-column words minus the final blank make 119 characters. Five words fill a 50-column
// line, so the text wraps as 50, 50 and 19 characters, and each line keeps the blank after its
// last word.
TEST(WrapLines, WordWrapAtColumn) {
  const std::string word(9, 'w');  // nine letters and a blank: ten columns a word
  std::string text;
  for (int i = 0; i < 12; ++i) text += word + " ";
  text.pop_back();  // 119 characters
  const auto lines = WrapLines(text, 50);
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_LE(line.size(), 51u);
  // Empty text still counts as one line, and a lone CR, a CRLF and a lone LF each end a line.
  EXPECT_EQ(WrappedLineCount("one", 50), 1);
  EXPECT_EQ(WrappedLineCount("", 50), 1);
  EXPECT_EQ(WrappedLineCount("first\rsecond\r\nthird\nfourth", 50), 4);
  // The program's own break, LF CR, is one break; two of them leave one empty line.
  EXPECT_EQ(WrapLines("Тест уже добавлен.\n\rВыберите другой.", 50),
            (std::vector<std::string>{"Тест уже добавлен.", "Выберите другой."}));
  // Two LF CR pairs leave one empty line between a and b, and two CRLF pairs leave one between b
  // and c.
  EXPECT_EQ(WrapLines("a\n\r\n\rb\r\n\r\nc", 50), (std::vector<std::string>{"a", "", "b", "", "c"}));
  // A line may end after a hyphen, and the blank after "known" stays on its line, which makes six
  // columns.
  EXPECT_EQ(WrapLines("well-known fact", 6), (std::vector<std::string>{"well-", "known ", "fact"}));
  // Columns are characters: six Cyrillic letters fit six columns.
  EXPECT_EQ(WrapLines("хорошо-плохо α≤β", 6), (std::vector<std::string>{"хорошо-", "плохо ", "α≤β"}));
  // A word longer than the column stays whole.
  EXPECT_EQ(WrapLines(std::string(60, 'x') + " y", 50),
            (std::vector<std::string>{std::string(60, 'x') + " ", "y"}));
}

TEST(FileVersionText, ReadsOurNoteOnly) {
  // This test program carries the project's version note, as every executable we build.
  EXPECT_EQ(FileVersionText(""), FileVersionText("/proc/self/exe"));
  EXPECT_EQ(FileVersionText(""), VESK_VERSION);
  EXPECT_EQ(FileVersionText("/bin/sh"), "0.0.0.0");
  EXPECT_EQ(FileVersionText("/nonexistent/file"), "0.0.0.0");
  // The process id in the name keeps concurrent runs of the test from sharing the file.
  const auto text = std::filesystem::temp_directory_path() / ("vesk_not_elf_" + std::to_string(getpid()));
  // The file starts with the ELF magic bytes but has no valid ELF structure after them.
  std::ofstream(text) << "\x7F" "ELF but not really";
  EXPECT_EQ(FileVersionText(text.string()), "0.0.0.0");
  std::filesystem::remove(text);
}
