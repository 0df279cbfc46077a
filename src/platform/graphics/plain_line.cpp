#include "platform/graphics/plain_line.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/graphics/font_pango.h"
#include "platform/graphics/text_place.h"
#include "platform/text/encoding.h"

// Laying a text out with pango costs far more than putting its glyphs on the picture: a record
// list shows dozens of new values per page. A line of plain text (every character a glyph of the
// font itself, no line break, fitting its box) is therefore drawn from kept glyph pictures at the
// places pango gives them, with the same arithmetic as the general path, so the pixels are the
// same. What pango does is learnt once per font: the glyph and width of each character, and the
// width of a character followed by another (kerning); a pair that pango shapes otherwise (a
// ligature, a mark) sends its texts down the general path. The characters are kept by their
// CP1251 byte, so the tables stay small and direct: a line with a character outside the code
// page (×, ≤, π) takes the general path as well.

namespace {

bool gTextFastPath = true;
std::uint64_t gPlainLines = 0;

struct TGlyphPicture {
  bool Ready = false;
  int Left = 0, Top = 0, Width = 0, Height = 0;  // from the rounded glyph origin
  std::vector<std::uint8_t> Coverage;            // Width x Height, 0..255
  std::vector<std::uint16_t> RowStart, RowEnd;   // per row, the covered columns [start, end)
  std::vector<std::uint32_t> Colored;            // the coverage through the colour ColoredAs
  TArgb ColoredAs = 0;
  // The outline's box from the origin in 1/256 pixel, as cairo keeps it to tell whether the
  // glyphs of a line overlap.
  int BoxLeft = 0, BoxTop = 0, BoxRight = 0, BoxBottom = 0;
};

struct TLineFont {
  TFont Font;
  TTextHint Hint = TTextHint::AntiAlias;
  PangoFont* Pango = nullptr;       // the font pango draws these characters with (referenced)
  int LineHeight = 0, Baseline = 0; // pango units
  struct TChar {
    std::uint8_t State = 0;  // 0 not learnt, 1 plain glyph of the font, 2 anything else
    PangoGlyph Glyph = 0;
    int Width = 0;  // pango units
    TGlyphPicture* Picture = nullptr;  // once drawn
  };
  TChar Chars[256];
  std::vector<int> Pairs = std::vector<int>(256 * 256, 0);  // width + 1 of a before b; -1: not plain; 0: not learnt
  std::map<PangoGlyph, TGlyphPicture> Glyphs;
};

PangoFont* SingleRunFont(PangoLayout* l, PangoGlyphString** glyphs) {
  if (pango_layout_get_line_count(l) != 1) return nullptr;
  PangoLayoutLine* line = pango_layout_get_line_readonly(l, 0);
  if (!line || !line->runs || line->runs->next) return nullptr;
  auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
  *glyphs = run->glyphs;
  return run->item->analysis.font;
}

// The glyph and width of character c alone; false when pango does anything but one plain glyph
// of the font.
bool LearnChar(TLineFont& f, unsigned char c) {
  TLineFont::TChar& ch = f.Chars[c];
  if (ch.State) return ch.State == 1;
  ch.State = 2;
  if (c < 32 || c == 127) return false;
  const char text[1] = {char(c)};
  PangoLayout* l = pango_layout_new(DrawingContextForImages(f.Hint));
  ConfigureLayout(l, f.Font, Cp1251ToUtf8(std::string_view(text, 1)));
  PangoGlyphString* g = nullptr;
  PangoFont* font = SingleRunFont(l, &g);
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  const int baseline = pango_layout_get_baseline(l);
  if (font && g->num_glyphs == 1 && !(g->glyphs[0].glyph & PANGO_GLYPH_UNKNOWN_FLAG) &&
      g->glyphs[0].geometry.x_offset == 0 && g->glyphs[0].geometry.y_offset == 0) {
    if (!f.Pango) {
      f.Pango = PANGO_FONT(g_object_ref(font));
      f.LineHeight = logical.height;
      f.Baseline = baseline;
    }
    if (font == f.Pango && logical.height == f.LineHeight && baseline == f.Baseline) {
      ch.State = 1;
      ch.Glyph = g->glyphs[0].glyph;
      ch.Width = g->glyphs[0].geometry.width;
    }
  }
  g_object_unref(l);
  return ch.State == 1;
}

// Width of character a when b follows it (pango units), or -1 when the pair is not two plain glyphs.
int LearnPair(TLineFont& f, unsigned char a, unsigned char b) {
  int& kept = f.Pairs[a * 256 + b];
  if (kept) return kept > 0 ? kept - 1 : -1;
  kept = -1;
  const char text[2] = {char(a), char(b)};
  PangoLayout* l = pango_layout_new(DrawingContextForImages(f.Hint));
  ConfigureLayout(l, f.Font, Cp1251ToUtf8(std::string_view(text, 2)));
  PangoGlyphString* g = nullptr;
  PangoFont* font = SingleRunFont(l, &g);
  if (font == f.Pango && g->num_glyphs == 2 && g->glyphs[0].glyph == f.Chars[a].Glyph &&
      g->glyphs[1].glyph == f.Chars[b].Glyph && g->glyphs[1].geometry.width == f.Chars[b].Width &&
      g->glyphs[0].geometry.x_offset == 0 && g->glyphs[0].geometry.y_offset == 0 &&
      g->glyphs[1].geometry.x_offset == 0 && g->glyphs[1].geometry.y_offset == 0)
    kept = g->glyphs[0].geometry.width + 1;
  g_object_unref(l);
  return kept > 0 ? kept - 1 : -1;
}

// The coverage cairo puts on the picture for a glyph at a whole-pixel origin.
TGlyphPicture& GlyphPicture(TLineFont& f, PangoGlyph glyph) {
  TGlyphPicture& p = f.Glyphs[glyph];
  if (p.Ready) return p;
  p.Ready = true;
  cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(f.Pango));
  cairo_glyph_t one{glyph, 0, 0};
  cairo_text_extents_t e;
  cairo_scaled_font_glyph_extents(scaled, &one, 1, &e);
  auto fixed = [](double v) { return int(std::lround(v * 256)); };
  p.BoxLeft = fixed(e.x_bearing);
  p.BoxTop = fixed(e.y_bearing);
  p.BoxRight = fixed(e.x_bearing + e.width);
  p.BoxBottom = fixed(e.y_bearing + e.height);
  if (e.width <= 0 || e.height <= 0) return p;
  const int ox = 2 - int(std::floor(e.x_bearing)), oy = 2 - int(std::floor(e.y_bearing));
  const int w = int(std::ceil(e.width)) + 5, h = int(std::ceil(e.height)) + 5;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_scaled_font(cr, scaled);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  one.x = ox;
  one.y = oy;
  cairo_show_glyphs(cr, &one, 1);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int left = w, top = h, right = 0, bottom = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (data[y * stride + x]) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = y + 1;
      }
  if (right > left) {
    p.Left = left - ox;
    p.Top = top - oy;
    p.Width = right - left;
    p.Height = bottom - top;
    p.Coverage.resize(std::size_t(p.Width) * p.Height);
    p.RowStart.assign(std::size_t(p.Height), 0);
    p.RowEnd.assign(std::size_t(p.Height), 0);
    for (int y = 0; y < p.Height; ++y) {
      const unsigned char* row = data + (top + y) * stride + left;
      std::copy(row, row + p.Width, p.Coverage.begin() + std::ptrdiff_t(y) * p.Width);
      int a = 0, b = p.Width;
      while (a < b && !row[a]) ++a;
      while (b > a && !row[b - 1]) --b;
      p.RowStart[std::size_t(y)] = std::uint16_t(std::min(a, 65535));
      p.RowEnd[std::size_t(y)] = std::uint16_t(std::min(b, 65535));
    }
  }
  cairo_surface_destroy(s);
  return p;
}

TLineFont& LineFont(const TFont& font, TTextHint hint) {
  static std::vector<std::unique_ptr<TLineFont>> fonts;
  for (const auto& f : fonts)
    if (f->Hint == hint && f->Font == font) return *f;
  if (fonts.size() >= 32) fonts.erase(fonts.begin());  // its pango font stays referenced: a few bytes
  fonts.push_back(std::make_unique<TLineFont>());
  fonts.back()->Font = font;
  fonts.back()->Hint = hint;
  return *fonts.back();
}

// x * a / 255 per channel, rounded as the compositing library rounds.
inline std::uint32_t MulChannels(std::uint32_t x, unsigned a) {
  std::uint32_t rb = (x & 0x00FF00FFu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((x >> 8) & 0x00FF00FFu) * a + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

inline std::uint32_t AddChannels(std::uint32_t a, std::uint32_t b) {
  std::uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
  rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
  std::uint32_t ag = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu);
  ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// The colour of a text through every coverage: the premultiplied pixel cairo paints for it,
// scaled by 0..255 as the compositing library scales it.
struct TTextColor {
  std::uint32_t Through[256];
};

const TTextColor& TextColor(TArgb color) {
  static std::map<TArgb, TTextColor> kept;
  if (auto it = kept.find(color); it != kept.end()) return it->second;
  std::uint32_t px = 0;
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(&px),
                                                            CAIRO_FORMAT_ARGB32, 1, 1, 4);
  cairo_t* cr = cairo_create(s);
  SetSource(cr, color);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  if (kept.size() > 256) kept.clear();
  TTextColor& c = kept[color];
  for (unsigned i = 0; i < 256; ++i) c.Through[i] = i == 255 ? px : MulChannels(px, i);
  return c;
}

// The line's characters as their CP1251 bytes: the text itself when it is ASCII, otherwise
// converted into `buffer`; false when a character is outside the code page.
bool CodePageLine(std::string_view text, std::string& buffer, std::string_view& bytes) {
  std::size_t pos = 0;
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  if (pos == text.size()) {
    bytes = text;
    return true;
  }
  buffer.assign(text.substr(0, pos));
  while (pos < text.size()) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
      buffer += char(c);
      ++pos;
      continue;
    }
    unsigned char byte = 0;
    if (!TryCodePointToCp1251(NextCodePoint(text, pos), byte)) return false;
    buffer += char(byte);
  }
  bytes = buffer;
  return true;
}

// Where each character of a plain line starts (pango units, into `places` when given) and the
// line's width; false when the text is not a plain line of the font.
bool PlaceChars(TLineFont& f, std::string_view text, int* places, int& lineWidth) {
  lineWidth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (f.Chars[c].State != 1 && !LearnChar(f, c)) return false;
    if (places) places[i] = lineWidth;
    if (i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (f.Chars[next].State != 1 && !LearnChar(f, next)) return false;
      const int kept = f.Pairs[c * 256 + next];
      const int w = kept > 0 ? kept - 1 : LearnPair(f, c, next);
      if (w < 0) return false;
      lineWidth += w;
    } else {
      lineWidth += f.Chars[c].Width;
    }
  }
  return true;
}

}  // namespace

void SetTextFastPath(bool on) { gTextFastPath = on; }

bool PlainLineExtents(const TFont& font, TTextHint hint, std::string_view utf8, int& width, int& height) {
  if (!gTextFastPath || utf8.empty() || font.Underline || font.StrikeOut || Aliased(hint)) return false;
  static std::string buffer;
  std::string_view text;
  if (!CodePageLine(utf8, buffer, text)) return false;
  EnsureFontConfig();
  TLineFont& f = LineFont(font, hint);
  if (!PlaceChars(f, text, nullptr, width)) return false;
  height = f.LineHeight;
  return true;
}
std::uint64_t PlainLinesDrawn() { return gPlainLines; }

bool DrawPlainLine(TBitmap& target, const TFont& font, TTextHint hint, std::string_view utf8, TRect rect,
                   const TTextStyle& style, TRect& inked) {
  const TArgb color = style.Color;
  inked = TRect{};
  if (!gTextFastPath || font.Underline || font.StrikeOut || Aliased(hint) || utf8.size() > 1024)
    return false;
  static std::string buffer;
  std::string_view text;
  if (!CodePageLine(utf8, buffer, text) || text.size() > 512) return false;
  EnsureFontConfig();
  TLineFont& f = LineFont(font, hint);
  static std::vector<int> places;  // pango units from the line's start
  places.resize(text.size());
  int lineWidth = 0;
  if (!PlaceChars(f, text, places.data(), lineWidth)) return false;
  // The box and alignment as the general path lays them out; within the box's width pango
  // aligns the line itself, in its own units.
  const TTextPlace place(rect, style);
  int lineX = 0;  // pango units, where pango puts the line in its box
  if (!place.ByHand) {
    const int layoutWidth = int(place.BoxW * PANGO_SCALE);
    if (lineWidth > layoutWidth) return false;  // pango would wrap or shorten it
    if (style.Alignment == saFar) {
      lineX = layoutWidth - lineWidth;
    } else if (style.Alignment == saCenter) {
      lineX = (layoutWidth - lineWidth) / 2;
      if (((layoutWidth | lineWidth) & (PANGO_SCALE - 1)) == 0) lineX = (lineX + PANGO_SCALE / 2) & ~(PANGO_SCALE - 1);
    }
  }
  const double x = place.Left(double(lineWidth) / PANGO_SCALE);
  const double y = place.Top(double(f.LineHeight) / PANGO_SCALE);
  ++gPlainLines;

  TRect clip{0, 0, target.Width(), target.Height()};
  if (!(style.Flags & kFormatNoClip)) clip = IntersectRect(clip, rect);
  if (clip.Empty()) return true;
  // Glyph places as pango hands them to cairo, rounded to whole pixels as cairo composites them.
  const double baseX = x + double(lineX) / PANGO_SCALE;
  const int gy = int(std::floor(y + double(f.Baseline) / PANGO_SCALE + 0.5));
  // cairo puts the glyphs of a line on the picture one after the other, unless the box of one
  // overlaps the boxes of those before it: then their coverages add up (saturating) in one mask
  // that takes the colour onto the picture once. Both ways are followed here.
  struct TPlaced {
    TGlyphPicture* Picture;
    int X, Y;
  };
  static std::vector<TPlaced> placed;
  placed.clear();
  TRect ink{};
  bool overlap = false;
  int boxLeft = INT_MAX, boxTop = INT_MAX, boxRight = INT_MIN, boxBottom = INT_MIN;
  for (std::size_t i = 0; i < text.size(); ++i) {
    TLineFont::TChar& ch = f.Chars[static_cast<unsigned char>(text[i])];
    if (!ch.Picture) ch.Picture = &GlyphPicture(f, ch.Glyph);
    TGlyphPicture& g = *ch.Picture;
    const int gx = int(std::floor(baseX + double(places[i]) / PANGO_SCALE + 0.5));
    const int x1 = gx * 256 + g.BoxLeft, x2 = gx * 256 + g.BoxRight;
    const int y1 = gy * 256 + g.BoxTop, y2 = gy * 256 + g.BoxBottom;
    if (!overlap && x1 != x2 && y1 != y2)
      overlap = x2 > boxLeft && x1 < boxRight && y2 > boxTop && y1 < boxBottom;
    boxLeft = std::min(boxLeft, x1);
    boxTop = std::min(boxTop, y1);
    boxRight = std::max(boxRight, x2);
    boxBottom = std::max(boxBottom, y2);
    if (g.Coverage.empty()) continue;
    placed.push_back({&g, gx + g.Left, gy + g.Top});
    ink = UnionRect(ink, TRect{gx + g.Left, gy + g.Top, gx + g.Left + g.Width, gy + g.Top + g.Height});
  }
  // cairo limits the drawing to the glyph boxes, rounded out to whole pixels: a glyph inked past
  // its outline's box (hinting) is cut there.
  auto floorDiv = [](int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); };
  if (boxLeft <= boxRight && boxTop <= boxBottom)
    clip = IntersectRect(clip, TRect{floorDiv(boxLeft), floorDiv(boxTop), -floorDiv(-boxRight), -floorDiv(-boxBottom)});
  ink = IntersectRect(ink, clip);
  if (ink.Empty()) return true;
  inked = ink;
  const TTextColor& through = TextColor(color);
  // A pixel of the colour through some coverage over a picture's pixel, with the compositing
  // library's rounding. Coverage 0 gives 0, and 0 over a pixel leaves it as it was.
  auto over = [](std::uint32_t& d, std::uint32_t s) {
    const unsigned a = s >> 24;
    d = a == 255 || !d ? s : AddChannels(s, MulChannels(d, 255 - a));
  };
  if (!overlap) {
    // Each glyph in the text's colour, kept with the glyph for the colour it was last drawn in.
    for (const TPlaced& p : placed) {
      TGlyphPicture& g = *p.Picture;
      if (g.Colored.size() != g.Coverage.size() || g.ColoredAs != color) {
        g.Colored.resize(g.Coverage.size());
        for (std::size_t i = 0; i < g.Coverage.size(); ++i) g.Colored[i] = through.Through[g.Coverage[i]];
        g.ColoredAs = color;
      }
      const TRect r = IntersectRect(ink, TRect{p.X, p.Y, p.X + g.Width, p.Y + g.Height});
      for (int yy = r.Top; yy < r.Bottom; ++yy) {
        const std::size_t gy = std::size_t(yy - p.Y);
        const std::uint32_t* src = g.Colored.data() + gy * g.Width - p.X;
        std::uint32_t* d = target.Row(yy);
        int xx = std::max(r.Left, p.X + g.RowStart[gy]);
        const int to = std::min(r.Right, p.X + g.RowEnd[gy]);
#if defined(__SSE2__)
        // Four pixels at a time where the picture is still transparent (a cleared cell): the
        // glyph's pixels as they are.
        for (; xx + 4 <= to; xx += 4) {
          const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + xx));
          if (_mm_movemask_epi8(_mm_cmpeq_epi32(dv, _mm_setzero_si128())) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + xx),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + xx)));
            continue;
          }
          for (int k = 0; k < 4; ++k) over(d[xx + k], src[xx + k]);
        }
#endif
        for (; xx < to; ++xx) over(d[xx], src[xx]);
      }
    }
  } else {
    static std::vector<std::uint8_t> mask;
    const int mw = ink.Width();
    mask.assign(std::size_t(mw) * ink.Height(), 0);
    for (const TPlaced& p : placed) {
      const TRect r = IntersectRect(ink, TRect{p.X, p.Y, p.X + p.Picture->Width, p.Y + p.Picture->Height});
      for (int yy = r.Top; yy < r.Bottom; ++yy) {
        const std::uint8_t* src =
            p.Picture->Coverage.data() + std::size_t(yy - p.Y) * p.Picture->Width + (r.Left - p.X);
        std::uint8_t* dst = mask.data() + std::size_t(yy - ink.Top) * mw + (r.Left - ink.Left);
        for (int xx = 0; xx < r.Width(); ++xx) dst[xx] = std::uint8_t(std::min(255, dst[xx] + src[xx]));
      }
    }
    for (int yy = ink.Top; yy < ink.Bottom; ++yy) {
      const std::uint8_t* cover = mask.data() + std::size_t(yy - ink.Top) * mw;
      std::uint32_t* d = target.Row(yy) + ink.Left;
      for (int xx = 0; xx < mw; ++xx) over(d[xx], through.Through[cover[xx]]);
    }
  }
  return true;
}
