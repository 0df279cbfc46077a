// Measuring text without drawing it: widths and heights of a text in a font, the height of a
// word-wrapped paragraph, the character under a pixel column and the bounds of a run of
// characters. Text is UTF-8 and character indices count characters; results are pixels, laid out by pango at 96 dpi.
#pragma once

#include <string_view>

#include "platform/graphics/font.h"
#include "platform/image/geometry.h"

// Width of the text's bounding box from the origin, trailing spaces counted.
float TextWidth(const TFont& font, std::string_view text, TTextHint hint = TextRenderingHint);
// Height of the text's bounding box without wrapping (one line per line break).
float TextHeight(const TFont& font, std::string_view text, TTextHint hint = TextRenderingHint);
// Height of the text laid out into a box `layoutWidth` wide (word-wrapped), unlimited height.
float MeasureTextHeight(const TFont& font, std::string_view text, float layoutWidth,
                        TTextHint hint = TextRenderingHint);
// 1-based index of the character under x: the text's length when the text is narrower
// than x, else the first N whose prefix is at least x wide (0 for x <= 0).
int CharIndexAt(const TFont& font, std::string_view text, int x, TTextHint hint = TextRenderingHint);
// Bounds of the characters [first, first + length) (0-based) of one line of text laid out from
// (0, 0) without wrapping, in pixels.
TRectF CharacterRangeBounds(const TFont& font, std::string_view text, int first, int length,
                            TTextHint hint = TextRenderingHint);
