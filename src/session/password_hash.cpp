/*
 * Folds a password's bytes into 32-bit words, multiplies two constants by them and prints the two
 * results as 16 hex digits. Non-ASCII UTF-8 input is first converted to CP1251, and that converted
 * copy is wiped after hashing.
 */
#include "session/password_hash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/text/encoding.h"
#include "platform/text/functions.h"

namespace {

std::string HashOfBytes(std::string_view password) {
  const std::size_t length = password.size();
  std::vector<std::uint32_t> words(length / 4 + (length % 4 != 0 ? 1 : 0), 0);
  std::uint32_t accumulator = 0;
  unsigned shift = 0;
  std::size_t word = 0;
  for (std::size_t i = 1; i <= length; ++i) {
    // Each new byte is added after the earlier ones shift left by one bit, with no shift for a
    // group's first byte: bytes 1, 2, 3, 4 give ((1*2+2)*2+3)*2+4 = 26.
    accumulator = (accumulator << shift) + static_cast<unsigned char>(password[i - 1]);
    shift = 1;
    if (i % 4 == 0) {
      words[word++] = accumulator;
      accumulator = 0;
      shift = 0;
    }
  }
  if (length % 4 == 1 || length % 4 == 2) words.back() = accumulator;

  std::uint32_t m1 = 0x2F4F8FBF;
  std::uint32_t m2 = 0x12345678;
  for (const std::uint32_t w : words) {
    m1 *= w;
    m2 *= w;
  }
  // 17 bytes hold 16 digits and the terminator; %08X keeps leading zeros, so the result is always
  // 16 characters.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%08X%08X", static_cast<unsigned>(m1 * m2),
                static_cast<unsigned>(m1 ^ m2));
  return hash;
}

}  // namespace

std::string PasswordHash(std::string_view password) {
  // ASCII (every result file, most passwords) is its own CP1251.
  if (std::all_of(password.begin(), password.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return HashOfBytes(password);
  std::string cp1251 = Utf8ToCp1251(password);
  std::string hash = HashOfBytes(cp1251);
  WipeText(cp1251);
  return hash;
}

bool HasUnverifiableHash(std::string_view password) { return PasswordHash(password) == kUnverifiableHash; }
