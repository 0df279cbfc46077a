// Text word-wrapped at a column (WrapLines of platform/text), measured and drawn with a canvas's
// font: the message box lays its text out with these.
#pragma once

#include <string_view>

#include "platform/graphics/canvas.h"

// Pixel width, with the canvas font, of the widest line of `text` wrapped at `maxCol`.
int WrappedMaxWidth(const TCanvas& canvas, std::string_view text, int maxCol);
// The same with a font (no canvas needed).
int WrappedMaxWidth(const TFont& font, std::string_view text, int maxCol, TTextHint hint = TextRenderingHint);
// Distance in pixels between the tops of two wrapped lines drawn by DrawWrapped with this font.
int WrappedLineStep(const TFont& font, int lineSpacing, TTextHint hint = TextRenderingHint);
// Draws the wrapped lines from y down, each h + round(lineSpacing * 0.1 * h) below the previous
// (h = height of "1"); align 0: lines start at x, 1: end at x, 2: centred on x. Colour: the font
// colour, opaque. Returns the number of lines.
int DrawWrapped(TCanvas& canvas, int x, int y, int align, int lineSpacing, int maxCol,
                std::string_view text);
