// ARGB colour arithmetic. An ARGB colour is 32 bits: alpha in bits 24..31, then red,
// green, blue. A Windows colour is the platform's 0x00BBGGRR form.
#pragma once

#include <cstdint>

using TArgb = std::uint32_t;

// A Windows colour, 0x00BBGGRR: red in the low byte. A type of its own, so that it is never taken
// for an ARGB colour (alpha, then red, in the high bytes) nor the other way round.
struct TWinColor {
  std::uint32_t Value = 0;
  constexpr TWinColor() = default;
  constexpr explicit TWinColor(std::uint32_t value) : Value(value) {}
  friend constexpr bool operator==(TWinColor, TWinColor) = default;
};

constexpr std::uint8_t AlphaOf(TArgb c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr std::uint8_t RedOf(TArgb c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t GreenOf(TArgb c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(TArgb c) { return static_cast<std::uint8_t>(c); }
constexpr TArgb MakeArgb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (TArgb(a & 255) << 24) | (TArgb(r & 255) << 16) | (TArgb(g & 255) << 8) | TArgb(b & 255);
}

// ARGB with the given alpha; red = low byte of the Windows colour, green the second, blue the third.
TArgb ColorRefToARGB(TWinColor winColor, std::uint8_t alpha);
// `c` with its alpha byte replaced.
TArgb WithAlpha(TArgb c, std::uint8_t alpha);
// Alpha of c1; each colour channel c1 + round((c2 - c1) / 100 * percent), ties to even.
TArgb BlendColors(TArgb c1, TArgb c2, std::uint8_t percent);
