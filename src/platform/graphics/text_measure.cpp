#include "platform/graphics/text_measure.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/graphics/font_pango.h"
#include "platform/graphics/plain_line.h"
#include "platform/text/encoding.h"

namespace {

// A layout on the shared measuring context (GUI thread only).
PangoLayout* MeasureLayout(const TFont& font, std::string_view text, TTextHint hint) {
  EnsureFontConfig();
  static TPangoContext measuring;
  PangoLayout* layout = pango_layout_new(measuring.For(hint));
  ConfigureLayout(layout, font, text);
  return layout;
}

// The texts last laid out in full and their extents. A text is often measured several times in a
// row (a line fitted into a text block, then its width and its height as a piece of it), and a
// full layout costs tens of microseconds where a look-up costs nothing. The colour plays no part.
class TMeasuredTexts {
 public:
  const PangoRectangle* Find(const TFont& font, TTextHint hint, int wrapWidth, std::string_view text) const {
    for (const TEntry& e : entries_)
      if (e.Hint == hint && e.WrapWidth == wrapWidth && e.Text == text && SameShape(e.Font, font)) return &e.Logical;
    return nullptr;
  }
  void Keep(const TFont& font, TTextHint hint, int wrapWidth, std::string_view text, const PangoRectangle& logical) {
    TEntry& e = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    e.Font = font;
    e.Hint = hint;
    e.WrapWidth = wrapWidth;
    e.Text.assign(text);
    e.Logical = logical;
  }

 private:
  static constexpr std::size_t kEntries = 8;
  struct TEntry {
    TFont Font;
    std::optional<TTextHint> Hint;
    int WrapWidth = 0;
    std::string Text;
    PangoRectangle Logical{};
  };
  static bool SameShape(const TFont& a, const TFont& b) {
    return a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline &&
           a.StrikeOut == b.StrikeOut && a.Name == b.Name;
  }
  TEntry entries_[kEntries];
  std::size_t next_ = 0;
};

// The logical extents of a text, unwrapped (wrapWidth 0) or wrapped at wrapWidth pango units.
// A plain line that fits the width is measured from the glyph widths learnt for the drawing of
// plain lines, which give what the layout gives.
PangoRectangle LogicalExtents(const TFont& font, std::string_view text, TTextHint hint, int wrapWidth = 0) {
  int width = 0, height = 0;
  if (PlainLineExtents(font, hint, text, width, height) && (wrapWidth <= 0 || width <= wrapWidth))
    return PangoRectangle{0, 0, width, height};
  static TMeasuredTexts measured;  // GUI thread only, as the measuring context
  if (const PangoRectangle* kept = measured.Find(font, hint, wrapWidth, text)) return *kept;
  PangoLayout* l = MeasureLayout(font, text, hint);
  if (wrapWidth > 0) {
    pango_layout_set_width(l, wrapWidth);
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
  }
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  g_object_unref(l);
  measured.Keep(font, hint, wrapWidth, text, logical);
  return logical;
}

}  // namespace

float TextWidth(const TFont& font, std::string_view text, TTextHint hint) {
  if (text.empty()) return 0;
  return float(LogicalExtents(font, text, hint).width) / PANGO_SCALE;
}

float TextHeight(const TFont& font, std::string_view text, TTextHint hint) {
  if (text.empty()) return 0;
  return float(LogicalExtents(font, text, hint).height) / PANGO_SCALE;
}

float MeasureTextHeight(const TFont& font, std::string_view text, float layoutWidth, TTextHint hint) {
  if (text.empty()) return 0;
  const int wrapWidth = layoutWidth > 0 ? std::max(1, int(layoutWidth * PANGO_SCALE)) : 0;
  return float(LogicalExtents(font, text, hint, wrapWidth).height) / PANGO_SCALE;
}

int CharIndexAt(const TFont& font, std::string_view text, int x, TTextHint hint) {
  const int n = int(CharCount(text));
  if (TextWidth(font, text, hint) < float(x)) return n;
  // Prefix widths grow with N (characters), so the first N with width >= x is found by bisection.
  int lo = 0, hi = n;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (TextWidth(font, FirstChars(text, std::size_t(mid)), hint) >= float(x)) hi = mid; else lo = mid + 1;
  }
  return lo;
}

TRectF CharacterRangeBounds(const TFont& font, std::string_view text, int first, int length, TTextHint hint) {
  const int n = int(CharCount(text));
  first = std::clamp(first, 0, n);
  length = std::clamp(length, 0, n - first);
  PangoLayout* l = MeasureLayout(font, text, hint);
  auto byteIndex = [&](int chars) { return int(CharOffset(text, std::size_t(chars))); };
  PangoRectangle a, b, logical;
  pango_layout_get_extents(l, nullptr, &logical);
  pango_layout_index_to_pos(l, byteIndex(first), &a);
  float x1 = float(a.x) / PANGO_SCALE, x2 = x1;
  if (length > 0) {
    pango_layout_index_to_pos(l, byteIndex(first + length - 1), &b);
    x2 = float(b.x + b.width) / PANGO_SCALE;
    if (x2 < x1) std::swap(x1, x2);
  }
  g_object_unref(l);
  return TRectF{x1, 0, x2 - x1, float(logical.height) / PANGO_SCALE};
}
