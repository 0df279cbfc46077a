// The program's text is UTF-8. These are the conversions to the encodings of the edges (UTF-16
// for ODBC, CP1251 for the files that are CP1251 by format) and the few character-wise helpers
// that positions and the edit control need. Never throws: a malformed UTF-8 or UTF-16 sequence
// decodes as U+FFFD, and a character that CP1251 cannot hold becomes '?' in CP1251.
#pragma once

#include <string>
#include <string_view>

// Unicode code point of one CP1251 byte (0x98, the one unassigned byte, maps to U+FFFD).
char32_t Cp1251ToCodePoint(unsigned char byte);
// CP1251 byte of a code point, or '?' when CP1251 has no such character.
char CodePointToCp1251(char32_t codePoint);

// The CP1251 byte of a code point; false when CP1251 has no such character.
bool TryCodePointToCp1251(char32_t codePoint, unsigned char& byte);

std::string Cp1251ToUtf8(std::string_view text);
std::string Utf8ToCp1251(std::string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// True when the bytes are well-formed UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view text);
// Offset of the first byte that is not part of well-formed UTF-8, or text.size() when all is.
std::size_t FirstInvalidUtf8(std::string_view text);

// --- Characters of UTF-8 text ---------------------------------------------------------------

// The code point at byte `pos`, which moves past it; a malformed sequence gives U+FFFD and
// moves one byte, so a loop always makes progress.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);
void AppendCodePoint(std::string& out, char32_t codePoint);
// Number of characters (code points) in the text.
std::size_t CharCount(std::string_view text);
// Byte offset where character `index` (0-based) begins; text.size() when the text has no more.
std::size_t CharOffset(std::string_view text, std::size_t index);
// Number of characters before byte `offset`.
inline std::size_t CharsBefore(std::string_view text, std::size_t offset) {
  return CharCount(text.substr(0, offset));
}
// The first `count` characters.
inline std::string_view FirstChars(std::string_view text, std::size_t count) {
  return text.substr(0, CharOffset(text, count));
}
