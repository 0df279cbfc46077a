/*
 * Measures and draws text wrapped by WrapLines at maxCol. One function returns the width of the
 * widest wrapped line in the canvas font; the other draws the lines downward from (x, y) and
 * returns how many it drew.
 */
#include "rgn/core/text_layout.h"

#include <cmath>

#include "platform/text/functions.h"

int WrappedMaxWidth(const TCanvas& canvas, std::string_view text, int maxCol) {
  float widest = 0;
  for (const std::string& line : WrapLines(text, maxCol))
    widest = std::max(widest, TextWidth(canvas.Font, line, canvas.TextHint));
  return int(std::nearbyint(widest));
}

int DrawWrapped(TCanvas& canvas, int x, int y, int align, int lineSpacing, int maxCol,
                std::string_view text) {
  const std::vector<std::string> lines = WrapLines(text, maxCol);
  const int h = int(std::nearbyint(TextHeight(canvas.Font, "1", canvas.TextHint)));
  // lineSpacing counts tenths of the line height: with h = 20 and lineSpacing = 5, step is 20 + 10
  // = 30 pixels.
  const int step = h + int(std::nearbyint(lineSpacing * 0.1 * h));
  const TArgb color = ColorRefToARGB(canvas.Font.Color, 255);
  float top = float(y);
  for (const std::string& line : lines) {
    float lx = float(x);
    // With align 1, x is the right edge of each line; with 2, x is its centre; any other value
    // starts the line at x.
    if (align == 1 || align == 2) {
      const float w = TextWidth(canvas.Font, line, canvas.TextHint);
      lx = align == 1 ? x - w : x - w / 2;
    }
    canvas.DrawText(lx, top, line, color);
    top += float(step);
  }
  return int(lines.size());
}
