// Upper and lower case of UTF-8 text. The characters CP1251 holds keep the code page's rules
// (Latin, Cyrillic with Ё/ё and the other letters of the code page that have a case pair there;
// everything else in the code page stays as it is); every other character follows Unicode's
// simple case mapping. Malformed bytes are left as they are.
#pragma once

#include <string>
#include <string_view>

char32_t UpperCodePoint(char32_t c);
char32_t LowerCodePoint(char32_t c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Case-insensitive equality under the same rules.
bool SameText(std::string_view a, std::string_view b);
