#include <gtest/gtest.h>
#include <iconv.h>

#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"

// The program's literals are UTF-8; CP1251 is what the edges of that format get.
TEST(Encoding, CyrillicLiteralToCp1251) {
  EXPECT_EQ(Utf8ToCp1251("Вход Ёё"), std::string("\xC2\xF5\xEE\xE4\x20\xA8\xB8"));
  EXPECT_EQ(Cp1251ToUtf8("\xC2\xF5\xEE\xE4\x20\xA8\xB8"), "Вход Ёё");
}

// Our table against glibc's converter for every byte of the code page.
TEST(Encoding, TableAgreesWithIconv) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      EXPECT_EQ(byte, 0x98);  // the one byte without a character
      continue;
    }
    const std::string expected(out, outPtr);
    EXPECT_EQ(Cp1251ToUtf8(std::string(1, in[0])), expected);
    EXPECT_EQ(Utf8ToCp1251(expected), std::string(1, in[0]));
  }
  iconv_close(cd);
}

TEST(Encoding, RoundTripsAndUnmappable) {
  const std::string russian = "Ёлкина Пётр, №5 «ёж»";
  EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(russian)), russian);
  const std::string symbols = "23 × 4, π² ≈ 9,87, α ≤ β, √2, ½, 😀, 中";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(symbols)), symbols);
  EXPECT_EQ(Utf8ToUtf16("π😀"), std::u16string(u"\u03C0\U0001F600"));

  struct {
    const char* id;
    std::string utf8;
    std::string cp1251;
  } cases[] = {
      {"chinese", "a\xE4\xB8\xAD" "b", "a?b"},
      {"emoji (4 bytes)", "\xF0\x9F\x98\x80", "?"},
      {"truncated sequence", "x\xD0", "x?"},
      {"stray continuation", "\x80z", "?z"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"encoded surrogate", "\xED\xA0\x80", "???"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
  }
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\uFFFDx");  // lone surrogate
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_FALSE(IsValidUtf8("\xC2\xF5"));
  EXPECT_TRUE(IsValidUtf8("\xD0\x81 plain"));
}

TEST(CaseMapping, RussianAndLatin) {
  struct {
    const char* lower;
    const char* upper;
  } cases[] = {
      {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
      {"abcxyz", "ABCXYZ"},
      {"ґєіїўђ", "ҐЄІЇЎЂ"},
      {"1;№-« »", "1;№-« »"},
      // Beyond the code page: Unicode's mapping; symbols have no case.
      {"αβγ éñ ж", "ΑΒΓ ÉÑ Ж"},
      {"23 × 4 ≤ √2 π²", "23 × 4 ≤ √2 Π²"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.upper);
    EXPECT_EQ(UpperCase(c.lower), c.upper);
    EXPECT_EQ(LowerCase(c.upper), c.lower);
  }
  // µ is in the code page without an upper case there: it stays, where Unicode would give Μ.
  EXPECT_EQ(UpperCase("µ"), "µ");
  EXPECT_TRUE(SameText("ИвАнОв", "иванов"));
  EXPECT_FALSE(SameText("Иванов", "Иванова"));
  EXPECT_TRUE(SameText("Математика × Физика: α ≤ β", "МАТЕМАТИКА × ФИЗИКА: Α ≤ Β"));
  EXPECT_FALSE(SameText("ёж", "еж"));
  EXPECT_FALSE(SameText("я", "z"));
}

// Positions in text count characters: what the edit control and the 1-based helpers rest on.
TEST(Encoding, CharactersOfUtf8) {
  struct {
    const char* text;
    std::size_t chars;
    std::size_t offsetOf2;  // byte offset where character 2 (0-based) begins
  } cases[] = {
      {"", 0, 0},
      {"abc", 3, 2},
      {"Ёлка", 4, 4},
      {"α≤β", 3, 5},
      {"😀x", 2, 5},
      {"\x80z", 2, 2},  // a stray byte is one character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CharCount(c.text), c.chars);
    EXPECT_EQ(CharOffset(c.text, 2), c.offsetOf2);
    EXPECT_EQ(CharOffset(c.text, 99), std::string_view(c.text).size());
  }
  EXPECT_EQ(FirstChars("π² ≈ 9,87", 2), "π²");
  EXPECT_EQ(FirstInvalidUtf8("ok \xD0\x81 \xC0\xAF"), 6u);
  EXPECT_EQ(FirstInvalidUtf8("ok ×"), 5u);
}
