/*
 * Measures and draws text that WrapLines breaks at a character column, with the canvas's font or a
 * given one. DrawWrapped advances by WrappedLineStep, so measured and drawn layouts agree.
 */
#include "platform/graphics/wrapped_text.h"

#include <algorithm>
#include <cmath>

#include "platform/text/functions.h"

int WrappedMaxWidth(const TFont& font, std::string_view text, int maxCol, TTextHint hint) {
  float widest = 0;
  for (const std::string& line : WrapLines(text, maxCol))
    widest = std::max(widest, TextWidth(font, line, hint));
  // Rounds to the nearest pixel, so a widest line of 120.6 gives 121. When there are no lines the
  // result is 0.
  return int(std::nearbyint(widest));
}

int WrappedMaxWidth(const TCanvas& canvas, std::string_view text, int maxCol) {
  return WrappedMaxWidth(canvas.Font, text, maxCol, canvas.TextHint);
}

int WrappedLineStep(const TFont& font, int lineSpacing, TTextHint hint) {
  const int h = int(std::nearbyint(TextHeight(font, "1", hint)));
  // lineSpacing counts tenths of the line height: with h = 16 and lineSpacing 5, round(8.0) = 8 is
  // added, giving a step of 24.
  return h + int(std::nearbyint(lineSpacing * 0.1 * h));
}

int DrawWrapped(TCanvas& canvas, int x, int y, int align, int lineSpacing, int maxCol,
                std::string_view text) {
  const std::vector<std::string> lines = WrapLines(text, maxCol);
  const int step = WrappedLineStep(canvas.Font, lineSpacing, canvas.TextHint);
  const TArgb color = ColorRefToARGB(canvas.Font.Color, 255);
  float top = float(y);
  for (const std::string& line : lines) {
    float lx = float(x);
    // With 1 the line ends at x and with 2 it is centred on x. Any other value starts it at x.
    if (align == 1 || align == 2) {
      const float w = TextWidth(canvas.Font, line, canvas.TextHint);
      lx = align == 1 ? x - w : x - w / 2;
    }
    canvas.DrawText(lx, top, line, color);
    top += float(step);
  }
  return int(lines.size());
}
