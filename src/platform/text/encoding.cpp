// CP1251 is a fixed table of 128 upper characters; the lower half is ASCII. The reverse map is
// built once from the same table, so both directions always agree.
#include "platform/text/encoding.h"

#include <array>
#include <unordered_map>

namespace {

// Besides being the result of any malformed sequence, this value fills the slot of the unassigned
// byte 0x98, which ReverseTable skips.
constexpr char32_t kReplacement = 0xFFFD;

// Code points of the bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// Built on first use and kept for the program's life. Each assigned code point maps to 0x80 plus
// its index; for example index 0x28, U+0401, maps to 0xA8.
const std::unordered_map<char32_t, unsigned char>& ReverseTable() {
  static const auto table = [] {
    std::unordered_map<char32_t, unsigned char> map;
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i)
      if (kUpperHalf[i] != kReplacement) map.emplace(kUpperHalf[i], static_cast<unsigned char>(0x80 + i));
    return map;
  }();
  return table;
}

}  // namespace

// Expects pos < text.size(). For D0 96, the lead gives length 2 and cp 0x10, and the next byte
// adds 0x16, so cp is (0x10 << 6) | 0x16 = U+0416.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    ++pos;
    return kReplacement;
  }
  // A sequence cut off by the end of the text consumes only its lead byte.
  if (pos + length > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    // Only the lead byte is consumed, so the byte that broke the sequence is read again as a lead
    // of its own.
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms such as C0 80 (which would be 0) fall below the minimum for their length.
  // Surrogates and values past U+10FFFF, which leads F5..F7 produce, are rejected in the same way.
  if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return cp;
}

namespace {

// A lone surrogate, or a high one not followed by a low one, consumes one unit and gives U+FFFD.
// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
char32_t NextUtf16(std::u16string_view text, std::size_t& pos) {
  const char16_t unit = text[pos++];
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit <= 0xDBFF && pos < text.size() && text[pos] >= 0xDC00 && text[pos] <= 0xDFFF) {
    const char16_t low = text[pos++];
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
  }
  return kReplacement;
}

}  // namespace

// The byte count follows the code point's range without checking it; U+20AC gives E2 82 AC.
void AppendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// Code points above U+FFFF become a surrogate pair; U+1F600 gives D83D DE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

}  // namespace

char32_t Cp1251ToCodePoint(unsigned char byte) {
  return byte < 0x80 ? char32_t(byte) : char32_t(kUpperHalf[byte - 0x80]);
}

bool TryCodePointToCp1251(char32_t codePoint, unsigned char& byte) {
  if (codePoint < 0x80) {
    byte = static_cast<unsigned char>(codePoint);
    return true;
  }
  // А..я, the bulk of any Russian text, without the table.
  if (codePoint >= 0x0410 && codePoint <= 0x044F) {
    byte = static_cast<unsigned char>(codePoint - 0x0410 + 0xC0);
    return true;
  }
  const auto& table = ReverseTable();
  const auto found = table.find(codePoint);
  if (found == table.end()) return false;
  byte = found->second;
  return true;
}

char CodePointToCp1251(char32_t codePoint) {
  unsigned char byte = 0;
  // U+FFFD has no entry in ReverseTable, so malformed UTF-8 also turns into '?'.
  return TryCodePointToCp1251(codePoint, byte) ? static_cast<char>(byte) : '?';
}

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  // Each byte becomes one to three UTF-8 bytes (U+2116 takes three), so the reserve is only a
  // hint.
  for (const char c : text) AppendCodePoint(out, Cp1251ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out += CodePointToCp1251(NextCodePoint(text, pos));
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // Every UTF-8 sequence, and every malformed byte, yields at most as many UTF-16 units as it has
  // bytes, so the reserve is never exceeded.
  for (std::size_t pos = 0; pos < text.size();) AppendUtf16(out, NextCodePoint(text, pos));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  // A lone surrogate comes out as U+FFFD, encoded as EF BF BD.
  for (std::size_t pos = 0; pos < text.size();) AppendCodePoint(out, NextUtf16(text, pos));
  return out;
}

std::size_t FirstInvalidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    // Both conditions are needed because a well-formed EF BF BD also decodes to U+FFFD but
    // advances three bytes.
    if (NextCodePoint(text, pos) == kReplacement && pos == start + 1) return start;
  }
  return text.size();
}

bool IsValidUtf8(std::string_view text) { return FirstInvalidUtf8(text) == text.size(); }

std::size_t CharCount(std::string_view text) {
  // Counted as NextCodePoint steps, so that a malformed byte is one character here as well.
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    else NextCodePoint(text, pos);
  }
  return count;
}

std::size_t CharOffset(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  // Index 0 gives 0; an index past the last character stops at text.size().
  for (; pos < text.size() && index > 0; --index) NextCodePoint(text, pos);
  return pos;
}
