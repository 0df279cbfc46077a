// The password hash stored in accounts_list.apsw: 16 upper-case hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

// The CP1251 bytes of `password` (UTF-8; a character CP1251 lacks counts as '?', as it always
// did when such text was typed) in groups of four, each group folded to one 32-bit word
// with a one-bit shift per byte (b1 b2 b3 b4 -> 8*b1 + 4*b2 + 2*b3 + b4), a last group of one
// or two bytes folded the same way and a last group of three bytes left as a zero word; the
// words multiply two start values (0x2F4F8FBF, 0x12345678) in 32-bit arithmetic; the hash is
// their product followed by their exclusive or, eight digits each.
// The stored hashes depend on this rule exactly as it is, including its weakness: every
// password whose length leaves 3 when divided by 4 hashes to sixteen zeros.
std::string PasswordHash(std::string_view password);

// The hash of every password whose length leaves 3 when divided by 4: such a stored hash
// accepts any password of such a length, so it proves nothing.
inline constexpr std::string_view kUnverifiableHash = "0000000000000000";

// Whether `password` would be stored as kUnverifiableHash.
bool HasUnverifiableHash(std::string_view password);
