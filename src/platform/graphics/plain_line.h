// One line of plain text drawn from glyph pictures learnt once per font, with the same pixels
// as pango's full layout of it (a test holds the two equal) at a fraction of the cost. The
// canvas tries this way first for every text and falls back to the layout.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/image/bitmap.h"
#include "platform/image/color.h"
#include "platform/graphics/font.h"
#include "platform/image/geometry.h"

// One plain line of text (see DrawTextInRect) is drawn from kept glyph pictures, with the same
// pixels as laying it out in full; off, every text takes the full layout (tests compare the two).
void SetTextFastPath(bool on);
// How many texts took that way since the start (tests check that it is taken).
std::uint64_t PlainLinesDrawn();

// The logical width and height (pango units) of one plain line of text (every character a glyph
// of the font itself, no line break), from what was learnt of the font: the width the line is
// drawn with here. It is the full layout's, except after a run of kerned pairs ("1111"), where
// pango rounds the kerning of the whole line at once and comes out up to a pixel per pair
// narrower than the pairs learnt one by one. False for any other text, measured in full.
bool PlainLineExtents(const TFont& font, TTextHint hint, std::string_view text, int& width, int& height);

// For the canvas: DrawTextInRect for one plain line that fits its box; false (nothing drawn)
// for anything else. `inked` receives the changed part of the picture.
// The caller flushes and marks the picture for cairo when a canvas is open on it.
struct TTextStyle;

bool DrawPlainLine(TBitmap& target, const TFont& font, TTextHint hint, std::string_view text, TRect rect,
                   const TTextStyle& style, TRect& inked);
