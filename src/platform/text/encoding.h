// Conversions between the program's 8-bit Windows-1251 text and the UTF-8 / UTF-16 used at the
// edges (pango, SDL, the clipboard, file names, ODBC, XML). Never throws: a character that
// CP1251 cannot hold becomes '?', a malformed UTF-8 or UTF-16 sequence becomes '?' as well.
#pragma once

#include <string>
#include <string_view>

// Unicode code point of one CP1251 byte (0x98, the one unassigned byte, maps to U+FFFD).
char32_t Cp1251ToCodePoint(unsigned char byte);
// CP1251 byte of a code point, or '?' when CP1251 has no such character.
char CodePointToCp1251(char32_t codePoint);

std::string Cp1251ToUtf8(std::string_view text);
std::string Utf8ToCp1251(std::string_view text);
std::u16string Cp1251ToUtf16(std::string_view text);
std::string Utf16ToCp1251(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// True when the bytes are well-formed UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view text);
