// Upper and lower case of CP1251 text: Latin, Cyrillic (Ё/ё included) and the other letters
// of the code page that have a case pair. Other bytes are left as they are.
#pragma once

#include <string>
#include <string_view>

char UpperChar(char c);
char LowerChar(char c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Case-insensitive equality under the same rules.
bool SameText(std::string_view a, std::string_view b);
