/*
 * Converts Windows colours to ARGB and mixes two ARGB colours channel by channel.
 */
#include "platform/image/color.h"

#include <cmath>

TArgb ColorRefToARGB(TWinColor winColor, std::uint8_t alpha) {
  const std::uint32_t c = winColor.Value;
  return MakeArgb(alpha, c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

TArgb WithAlpha(TArgb c, std::uint8_t alpha) { return (c & 0x00FFFFFFu) | (TArgb(alpha) << 24); }

TArgb BlendColors(TArgb c1, TArgb c2, std::uint8_t percent) {
  auto mix = [percent](unsigned a, unsigned b) {
    // nearbyint in the default rounding mode rounds ties to even: a 10, b 13, percent 50 gives
    // 1.5, rounded to 2, so 12.
    double v = double(a) + std::nearbyint((double(b) - double(a)) / 100.0 * percent);
    return static_cast<unsigned>(static_cast<long>(v)) & 255u;
  };
  return MakeArgb(AlphaOf(c1), mix(RedOf(c1), RedOf(c2)), mix(GreenOf(c1), GreenOf(c2)),
                  mix(BlueOf(c1), BlueOf(c2)));
}
