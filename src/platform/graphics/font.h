// Fonts as the screens name them ("Arial", "Trebuchet MS", ...) and their set-up: fontconfig
// reads our aliases of those names before the first text is measured or drawn, so that they all
// come out as Liberation Sans (Arial's metrics, Cyrillic included). Sizes are points at 96 dpi.
#pragma once

#include <string>

#include "platform/image/color.h"

// How text is rasterised, numbered as the platform numbers its rendering hints. The two
// single-bit ones draw without anti-aliasing; AntiAlias and SingleBitPerPixel fit the glyphs
// slightly to the pixel grid.
enum class TTextHint {
  SystemDefault = 0,
  SingleBitPerPixelGridFit = 1,
  SingleBitPerPixel = 2,
  AntiAliasGridFit = 3,
  AntiAlias = 4,
  ClearTypeGridFit = 5,
};
inline bool Aliased(TTextHint hint) {
  return hint == TTextHint::SingleBitPerPixelGridFit || hint == TTextHint::SingleBitPerPixel;
}

// The global text-rendering hint; AntiAlias at start-up.
extern TTextHint TextRenderingHint;

// A platform font: family name, size in points at 96 dpi, Windows colour, style.
struct TFont {
  std::string Name = "Trebuchet MS";
  int Size = 10;
  TWinColor Color = TWinColor(0);
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  friend bool operator==(const TFont&, const TFont&) = default;
};

// Makes fontconfig read `fileName` (our aliases of the Windows family names) on top of the system
// configuration. With an empty name: the file named by VESK_FONTS_CONF, else "fonts.conf" beside
// the running program or in one of its three parent folders. Called once automatically before the
// first text is measured or drawn; returns true when a file was loaded.
bool InitFontConfig(const std::string& fileName = {});
