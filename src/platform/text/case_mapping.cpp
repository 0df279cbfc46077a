// The pairs come from the code page table: two bytes are a pair when their Unicode characters
// are an upper/lower pair (Cyrillic is offset by 0x20 within U+0410..U+044F, the others are
// listed), so the mapping is built once into two 256-byte tables.
#include "platform/text/case_mapping.h"

#include <array>

#include "platform/text/encoding.h"

namespace {

struct TCaseTables {
  std::array<char, 256> Upper{};
  std::array<char, 256> Lower{};
};

// Unicode lower-case letter for an upper-case one among the characters CP1251 holds.
char32_t LowerOf(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;  // А..Я
  if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;  // Ѐ..Џ (Ё, Ђ, Ѓ, Є, Ѕ, І, Ї, Ј, Љ, Њ, Ћ, Ќ, Ў, Џ)
  if (cp == 0x0490) return 0x0491;                     // Ґ
  return cp;
}

const TCaseTables& Tables() {
  static const TCaseTables tables = [] {
    TCaseTables t;
    for (int i = 0; i < 256; ++i) {
      t.Upper[i] = static_cast<char>(i);
      t.Lower[i] = static_cast<char>(i);
    }
    for (int i = 0; i < 256; ++i) {
      const char32_t cp = Cp1251ToCodePoint(static_cast<unsigned char>(i));
      const char32_t lower = LowerOf(cp);
      if (lower == cp) continue;
      const char lowerByte = CodePointToCp1251(lower);
      if (lowerByte == '?') continue;
      t.Lower[i] = lowerByte;
      t.Upper[static_cast<unsigned char>(lowerByte)] = static_cast<char>(i);
    }
    return t;
  }();
  return tables;
}

}  // namespace

char UpperChar(char c) { return Tables().Upper[static_cast<unsigned char>(c)]; }
char LowerChar(char c) { return Tables().Lower[static_cast<unsigned char>(c)]; }

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}
