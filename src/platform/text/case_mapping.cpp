// The code page's pairs come from its table: two characters are a pair when both are in CP1251
// and are an upper/lower pair (Cyrillic is offset by 0x20 within U+0410..U+044F, the others are
// listed). Code points below U+0800 (Latin, Greek, Cyrillic) are mapped once into two tables;
// the rest asks glib for Unicode's mapping.
#include "platform/text/case_mapping.h"

#include <glib.h>

#include <array>

#include "platform/text/encoding.h"

namespace {

constexpr char32_t kTabled = 0x800;

// Unicode lower-case letter for an upper-case one among the characters CP1251 holds.
char32_t Cp1251LowerOf(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;  // А..Я
  if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;  // Ѐ..Џ (Ё, Ђ, Ѓ, Є, Ѕ, І, Ї, Ј, Љ, Њ, Ћ, Ќ, Ў, Џ)
  if (cp == 0x0490) return 0x0491;                     // Ґ
  return cp;
}

bool InCp1251(char32_t cp) {
  unsigned char byte = 0;
  return TryCodePointToCp1251(cp, byte);
}

struct TCaseTables {
  std::array<char32_t, kTabled> Upper{};
  std::array<char32_t, kTabled> Lower{};
};

const TCaseTables& Tables() {
  static const TCaseTables tables = [] {
    TCaseTables t;
    for (char32_t cp = 0; cp < kTabled; ++cp) {
      t.Upper[cp] = InCp1251(cp) ? cp : g_unichar_toupper(cp);
      t.Lower[cp] = InCp1251(cp) ? cp : g_unichar_tolower(cp);
    }
    for (int byte = 0; byte < 256; ++byte) {
      const char32_t cp = Cp1251ToCodePoint(static_cast<unsigned char>(byte));
      const char32_t lower = Cp1251LowerOf(cp);
      if (lower == cp || !InCp1251(lower)) continue;
      t.Lower[cp] = lower;
      t.Upper[lower] = cp;
    }
    return t;
  }();
  return tables;
}

template <typename TMap>
std::string MapCase(std::string_view text, TMap map) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(map(byte));
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    const char32_t cp = NextCodePoint(text, pos);
    if (pos == start + 1) out += text[start];  // a malformed byte stays as it was
    else AppendCodePoint(out, map(cp));
  }
  return out;
}

}  // namespace

char32_t UpperCodePoint(char32_t c) {
  if (c < kTabled) return Tables().Upper[c];
  return InCp1251(c) ? c : g_unichar_toupper(c);
}

char32_t LowerCodePoint(char32_t c) {
  if (c < kTabled) return Tables().Lower[c];
  return InCp1251(c) ? c : g_unichar_tolower(c);
}

std::string UpperCase(std::string_view text) { return MapCase(text, UpperCodePoint); }

std::string LowerCase(std::string_view text) { return MapCase(text, LowerCodePoint); }

bool SameText(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    if (ca < 0x80 && cb < 0x80) {
      if (ca != cb && Tables().Lower[ca] != Tables().Lower[cb]) return false;
      ++i;
      ++j;
      continue;
    }
    if (LowerCodePoint(NextCodePoint(a, i)) != LowerCodePoint(NextCodePoint(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}
