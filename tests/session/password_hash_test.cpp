#include "session/password_hash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, KnownValues) {
  struct TCase {
    const char* Id;
    std::string Password;
    const char* Hash;
  };
  const TCase cases[] = {
      {"empty: the two start values alone", "", "88618B883D7BD9C7"},
      {"one byte, one word", "a", "8929518808F1B427"},
      {"two bytes, one word", "ab", "6898A080350D553C"},
      {"three bytes: zero word", "abc", "0000000000000000"},
      {"four bytes, one full word", "abcd", "F85C7720D22A00F6"},
      {"five bytes, two words", "abcde", "9C86DA209C464CEE"},
      // The text is UTF-8; the hash is over its CP1251 bytes, as the stored accounts have it.
      {"Cyrillic CP1251 bytes", "пароль", "BC776480C1EA7634"},
      {"high bytes, one-bit shift wraps nothing", "яяяяяяяяя", "85C8A98874EC2EA9"},
      // A character CP1251 lacks was always typed in as '?'.
      {"outside the code page", "π²ab", "BC9FF2002BF58EA8"},
      {"seven bytes: zero word", "1234567", "0000000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(PasswordHash(c.Password), c.Hash);
  }
}

TEST(PasswordHash, EveryLengthLeavingThreeHashesToZeros) {
  for (const char* password : {"xyz", "Qwerty7", "длинный-пароль1", "\x01\x02\x03", "α≤β"}) {
    SCOPED_TRACE(password);
    EXPECT_EQ(PasswordHash(password), "0000000000000000");
  }
  // Only the group's weighted sum counts: these two four-byte passwords collide (8a+4b+2c+d).
  EXPECT_EQ(PasswordHash("BAAA"), PasswordHash("ACAA"));
  EXPECT_NE(PasswordHash("abcd"), PasswordHash("abce"));
}
