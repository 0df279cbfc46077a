#include <gtest/gtest.h>
#include <iconv.h>

#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"

// The sources are compiled with CP1251 as the execution character set.
TEST(Encoding, CyrillicLiteralIsCp1251) {
  EXPECT_EQ(std::string("Вход Ёё"), std::string("\xC2\xF5\xEE\xE4\x20\xA8\xB8"));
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
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(russian)), russian);
  EXPECT_EQ(Utf16ToCp1251(Cp1251ToUtf16(russian)), russian);
  EXPECT_EQ(Utf8ToUtf16(Cp1251ToUtf8(russian)), Cp1251ToUtf16(russian));
  EXPECT_EQ(Utf16ToUtf8(Cp1251ToUtf16(russian)), Cp1251ToUtf8(russian));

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
  EXPECT_EQ(Utf16ToCp1251(u"\xD800x"), "?x");  // lone surrogate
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.upper);
    EXPECT_EQ(UpperCase(c.lower), c.upper);
    EXPECT_EQ(LowerCase(c.upper), c.lower);
  }
  EXPECT_TRUE(SameText("ИвАнОв", "иванов"));
  EXPECT_FALSE(SameText("Иванов", "Иванова"));
}
