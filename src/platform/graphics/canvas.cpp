#include "platform/graphics/canvas.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/text/encoding.h"

int TextRenderingHint = 4;

// fontconfig and pango keep process-wide caches that they never free; LeakSanitizer is told so
// (weak, so that another layer may define the same hook), quietly.
extern "C" __attribute__((weak, used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangocairo-1.0.so\n"
         "leak:libpangoft2-1.0.so\nleak:libharfbuzz.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         // The display libraries under SDL keep their connection state for the process.
         "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\n";
}

namespace {

constexpr double kPi = 3.14159265358979323846;

bool gFontConfigDone = false;

std::string ExeDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  return std::filesystem::path(buf).parent_path().string();
}

void EnsureFontConfig() {
  if (!gFontConfigDone) InitFontConfig();
}

cairo_font_options_t* FontOptions(int hint) {
  // Kept for the life of the process (a plain array, so leak checkers still see them).
  static cairo_font_options_t* cache[8] = {};
  hint = hint < 0 || hint > 7 ? 4 : hint;
  if (cache[hint]) return cache[hint];
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, (hint == 1 || hint == 2) ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, hint == 4 || hint == 2 ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
  cache[hint] = o;
  return o;
}

PangoFontDescription* Describe(const TFont& f) {
  PangoFontDescription* d = pango_font_description_new();
  std::string family = Cp1251ToUtf8(f.Name);
  pango_font_description_set_family(d, family.c_str());
  // Font sizes are points at 96 dpi, as on the platform: the em height is Size * 96 / 72 pixels.
  pango_font_description_set_absolute_size(d, f.Size * 96.0 / 72.0 * PANGO_SCALE);
  pango_font_description_set_weight(d, f.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, f.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

// The descriptions of the few fonts the screens use, kept for the life of the process.
const PangoFontDescription* CachedDescription(const TFont& font) {
  static std::vector<std::pair<TFont, PangoFontDescription*>> cache;
  for (const auto& [f, d] : cache)
    if (f.Name == font.Name && f.Size == font.Size && f.Bold == font.Bold && f.Italic == font.Italic) return d;
  if (cache.size() >= 64) {
    pango_font_description_free(cache.front().second);
    cache.erase(cache.begin());
  }
  cache.emplace_back(font, Describe(font));
  return cache.back().second;
}

void Configure(PangoLayout* layout, const TFont& font, std::string_view text) {
  pango_layout_set_font_description(layout, CachedDescription(font));
  std::string utf8 = Cp1251ToUtf8(text);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  if (font.Underline || font.StrikeOut) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.Underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.StrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
}

// A pango context kept for the life of the program (GUI thread only), set up at 96 dpi for the
// text-rendering hint of its latest use.
struct TPangoContext {
  PangoContext* Context = nullptr;
  int Hint = -1;
  PangoContext* For(int hint) {
    if (!Context) Context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    if (Hint != hint) {
      pango_cairo_context_set_font_options(Context, FontOptions(hint));
      pango_cairo_context_set_resolution(Context, 96);
      Hint = hint;
    }
    return Context;
  }
};

// The context pango draws with (GUI thread only), for every canvas.
TPangoContext gDrawing;

// The drawing context as a picture's canvas brings it up to date (all our pictures are image
// surfaces of one kind, so one small surface stands for them): what the glyph pictures of plain
// lines are learnt with.
PangoContext* DrawingContextForImages(int hint) {
  static cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  static cairo_t* cr = cairo_create(probe);
  PangoContext* context = gDrawing.For(hint);
  pango_cairo_update_context(cr, context);
  return context;
}

// A layout on the shared measuring context (GUI thread only).
PangoLayout* MeasureLayout(const TFont& font, std::string_view text, int hint) {
  EnsureFontConfig();
  static TPangoContext measuring;
  PangoLayout* layout = pango_layout_new(measuring.For(hint));
  Configure(layout, font, text);
  return layout;
}

void SetSource(cairo_t* cr, TArgb c) {
  cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
}

void AddPath(cairo_t* cr, const TPath& path) {
  for (const auto& f : path.Figures()) {
    cairo_new_sub_path(cr);
    bool first = true;
    for (const auto& e : f.elements) {
      if (e.kind == TPath::TElement::Line) {
        if (first) cairo_move_to(cr, e.x1, e.y1); else cairo_line_to(cr, e.x1, e.y1);
        cairo_line_to(cr, e.x2, e.y2);
      } else {
        double rx = e.x2 / 2.0, ry = e.y2 / 2.0;
        double cx = e.x1 + rx, cy = e.y1 + ry;
        double a1 = e.start * kPi / 180.0, a2 = (e.start + e.sweep) * kPi / 180.0;
        if (std::fabs(rx) < 1e-6 || std::fabs(ry) < 1e-6) {
          double px = cx + rx * std::cos(a1), py = cy + ry * std::sin(a1);
          if (first) cairo_move_to(cr, px, py); else cairo_line_to(cr, px, py);
        } else {
          if (first) cairo_move_to(cr, cx + rx * std::cos(a1), cy + ry * std::sin(a1));
          cairo_save(cr);
          cairo_translate(cr, cx, cy);
          cairo_scale(cr, rx, ry);
          if (e.sweep >= 0) cairo_arc(cr, 0, 0, 1, a1, a2); else cairo_arc_negative(cr, 0, 0, 1, a1, a2);
          cairo_restore(cr);
        }
      }
      first = false;
    }
    if (f.closed) cairo_close_path(cr);
  }
}

cairo_line_cap_t Cap(TLineCap c) {
  switch (c) {
    case lcSquare: return CAIRO_LINE_CAP_SQUARE;
    case lcRound: case lcTriangle: return CAIRO_LINE_CAP_ROUND;
    default: return CAIRO_LINE_CAP_BUTT;
  }
}

}  // namespace

bool InitFontConfig(const std::string& fileName) {
  gFontConfigDone = true;
  std::string path = fileName;
  if (path.empty()) {
    if (const char* env = std::getenv("VESK_FONTS_CONF"); env && *env) path = env;
  }
  if (path.empty()) {
    std::filesystem::path dir = ExeDir();
    for (int i = 0; i < 4 && !dir.empty(); ++i) {
      if (std::filesystem::exists(dir / "fonts.conf")) { path = (dir / "fonts.conf").string(); break; }
      if (dir == dir.parent_path()) break;
      dir = dir.parent_path();
    }
  }
  if (path.empty() || !std::filesystem::exists(path)) return false;
  FcConfig* config = FcConfigCreate();
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return false;
  }
  FcConfigSetCurrent(config);
  FcConfigDestroy(config);  // the current-config slot keeps its own reference
  return true;
}

namespace {
// The logical extents of one unwrapped text, in pango units.
PangoRectangle LogicalExtents(const TFont& font, std::string_view text, int hint) {
  PangoLayout* l = MeasureLayout(font, text, hint);
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  g_object_unref(l);
  return logical;
}
}  // namespace

float TextWidth(const TFont& font, std::string_view text, int hint) {
  if (text.empty()) return 0;
  return float(LogicalExtents(font, text, hint).width) / PANGO_SCALE;
}

float TextHeight(const TFont& font, std::string_view text, int hint) {
  if (text.empty()) return 0;
  return float(LogicalExtents(font, text, hint).height) / PANGO_SCALE;
}

float MeasureTextHeight(const TFont& font, std::string_view text, float layoutWidth, int hint) {
  if (text.empty()) return 0;
  PangoLayout* l = MeasureLayout(font, text, hint);
  if (layoutWidth > 0) {
    pango_layout_set_width(l, int(layoutWidth * PANGO_SCALE));
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
  }
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  g_object_unref(l);
  return float(logical.height) / PANGO_SCALE;
}

int CharIndexAt(const TFont& font, std::string_view text, int x, int hint) {
  const int n = int(text.size());
  if (TextWidth(font, text, hint) < float(x)) return n;
  // Prefix widths grow with N, so the first N with width >= x is found by bisection.
  int lo = 0, hi = n;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (TextWidth(font, text.substr(0, mid), hint) >= float(x)) hi = mid; else lo = mid + 1;
  }
  return lo;
}

TRectF CharacterRangeBounds(const TFont& font, std::string_view text, int first, int length, int hint) {
  first = std::clamp(first, 0, int(text.size()));
  length = std::clamp(length, 0, int(text.size()) - first);
  PangoLayout* l = MeasureLayout(font, text, hint);
  auto byteIndex = [&](int chars) { return int(Cp1251ToUtf8(text.substr(0, chars)).size()); };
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

namespace {

// Where DrawTextInRect puts a text, for both of its ways of drawing: the box is the rectangle
// widened `shift` pixels to the left. A text that neither wraps nor is shortened, or whose box
// has no width, is placed by hand (aligned here); any other is laid out by pango within the
// box's width and aligned there.
struct TTextPlace {
  TTextPlace(TRect r, int shift, int flags, int trimming, int alignment, int lineAlignment)
      : Rect(r), BoxX(r.Left - shift), BoxW(r.Right - r.Left + shift), Ellipsis(trimming >= 3 && trimming <= 5),
        NoWrap(flags & kFormatNoWrap), ByHand((NoWrap && !Ellipsis) || !(BoxW > 0)), Alignment(alignment),
        LineAlignment(lineAlignment) {}
  // The left of a layout lw pixels wide, and the top of one lh pixels high.
  double Left(double lw) const {
    if (!ByHand || Alignment == saNear) return BoxX;
    return Alignment == saCenter ? BoxX + (BoxW - lw) / 2 : BoxX + BoxW - lw;
  }
  double Top(double lh) const {
    const double h = Rect.Bottom - Rect.Top;
    if (LineAlignment == saCenter) return Rect.Top + (h - lh) / 2;
    if (LineAlignment == saFar) return Rect.Top + h - lh;
    return Rect.Top;
  }
  TRect Rect;
  double BoxX, BoxW;
  bool Ellipsis, NoWrap, ByHand;
  int Alignment, LineAlignment;
};

}  // namespace

// --- One line of text from kept glyph pictures ------------------------------------------------
//
// Laying a text out with pango costs far more than putting its glyphs on the picture: a record
// list shows dozens of new values per page. A line of plain text (every character a glyph of the
// font itself, no line break, fitting its box) is therefore drawn from kept glyph pictures at the
// places pango gives them, with the same arithmetic as the general path, so the pixels are the
// same. What pango does is learnt once per font: the glyph and width of each character, and the
// width of a character followed by another (kerning); a pair that pango shapes otherwise (a
// ligature, a mark) sends its texts down the general path.

bool gTextFastPath = true;
std::uint64_t gPlainLines = 0;

namespace {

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
  int Hint = 0;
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
  Configure(l, f.Font, std::string_view(text, 1));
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
  Configure(l, f.Font, std::string_view(text, 2));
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

TLineFont& LineFont(const TFont& font, int hint) {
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

}  // namespace

void SetTextFastPath(bool on) { gTextFastPath = on; }
std::uint64_t PlainLinesDrawn() { return gPlainLines; }

namespace {

// DrawTextInRect for one plain line that fits its box; false (nothing drawn) for anything else.
// `inked` receives the changed part of the picture.
// The caller flushes and marks the picture for cairo when a canvas is open on it.
bool DrawPlainLine(TBitmap& target, const TFont& font, int hint, std::string_view text, TRect rect,
                   TArgb color, int shift, int flags, int trimming, int alignment, int lineAlignment,
                   TRect& inked) {
  inked = TRect{};
  if (!gTextFastPath || font.Underline || font.StrikeOut || hint == 1 || hint == 2 || text.size() > 512)
    return false;
  EnsureFontConfig();
  TLineFont& f = LineFont(font, hint);
  static std::vector<int> places;  // pango units from the line's start
  places.resize(text.size());
  int lineWidth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (f.Chars[c].State != 1 && !LearnChar(f, c)) return false;
    places[i] = lineWidth;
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
  // The box and alignment as the general path lays them out; within the box's width pango
  // aligns the line itself, in its own units.
  const TTextPlace place(rect, shift, flags, trimming, alignment, lineAlignment);
  int lineX = 0;  // pango units, where pango puts the line in its box
  if (!place.ByHand) {
    const int layoutWidth = int(place.BoxW * PANGO_SCALE);
    if (lineWidth > layoutWidth) return false;  // pango would wrap or shorten it
    if (alignment == saFar) {
      lineX = layoutWidth - lineWidth;
    } else if (alignment == saCenter) {
      lineX = (layoutWidth - lineWidth) / 2;
      if (((layoutWidth | lineWidth) & (PANGO_SCALE - 1)) == 0) lineX = (lineX + PANGO_SCALE / 2) & ~(PANGO_SCALE - 1);
    }
  }
  const double x = place.Left(double(lineWidth) / PANGO_SCALE);
  const double y = place.Top(double(f.LineHeight) / PANGO_SCALE);
  ++gPlainLines;

  TRect clip{0, 0, target.Width(), target.Height()};
  if (!(flags & kFormatNoClip)) clip = IntersectRect(clip, rect);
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
        const std::uint8_t* src = p.Picture->Coverage.data() + std::size_t(yy - p.Y) * p.Picture->Width + (r.Left - p.X);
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

}  // namespace


// --- TCanvas ---------------------------------------------------------------------------------

struct TCanvas::TImpl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
};

TCanvas::TCanvas(TBitmap& target) : target_(target), impl_(std::make_unique<TImpl>()) {
  impl_->surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(target.Data()), CAIRO_FORMAT_ARGB32, target.Width(),
      target.Height(), target.Stride());
  impl_->cr = cairo_create(impl_->surface);
  cairo_set_antialias(impl_->cr, CAIRO_ANTIALIAS_GRAY);
}

TCanvas::~TCanvas() {
  cairo_destroy(impl_->cr);
  cairo_surface_flush(impl_->surface);
  cairo_surface_destroy(impl_->surface);
}

void TCanvas::SetAntialias(bool on) {
  cairo_set_antialias(impl_->cr, on ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
}

void TCanvas::Clear(TArgb color) {
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetSource(cr, color);
  cairo_paint(cr);
  cairo_restore(cr);
}

void TCanvas::SetClipRect(float x, float y, float w, float h) {
  cairo_reset_clip(impl_->cr);
  cairo_rectangle(impl_->cr, x, y, w, h);
  cairo_clip(impl_->cr);
}

void TCanvas::ResetClip() { cairo_reset_clip(impl_->cr); }

void TCanvas::FillPath(const TPath& path, TArgb fill) {
  if (AlphaOf(fill) == 0) return;
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  AddPath(cr, path);
  SetSource(cr, fill);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
}

void TCanvas::DrawPath(const TPath& path, TArgb pen, float width) {
  if (AlphaOf(pen) == 0 || width <= 0) return;
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  AddPath(cr, path);
  SetSource(cr, pen);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
}

std::optional<TPath> TCanvas::FillRoundRect(int x, int y, int w, int h, float rx, float ry,
                                            float penWidth, TArgb penColor, TArgb fillColor,
                                            bool keepPath) {
  TPath path = RoundRectPath(x, y, w, h, rx, ry, false);
  FillPath(path, fillColor);
  DrawPath(path, penColor, penWidth);
  if (keepPath) return path;
  return std::nullopt;
}

void TCanvas::GradientFillPath(const TPath& path, float cx, float cy, TArgb center, TArgb surround) {
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (const auto& poly : path.Polygons(1.0f))
    for (const auto& p : poly) {
      minX = std::min(minX, p.X); maxX = std::max(maxX, p.X);
      minY = std::min(minY, p.Y); maxY = std::max(maxY, p.Y);
    }
  if (minX > maxX) return;
  double rx = std::max(1.0, double(std::max(cx - minX, maxX - cx)));
  double ry = std::max(1.0, double(std::max(cy - minY, maxY - cy)));
  cairo_pattern_t* pat = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  // Blend factors (share of the centre colour) 1.0, 0.8, 0.5, 0.2 from the centre outwards.
  const double stops[4][2] = {{0.0, 1.0}, {0.5, 0.8}, {0.75, 0.5}, {1.0, 0.2}};
  for (const auto& s : stops) {
    double f = s[1];
    auto mix = [f](unsigned c, unsigned o) { return (c * f + o * (1 - f)) / 255.0; };
    cairo_pattern_add_color_stop_rgba(pat, s[0], mix(RedOf(center), RedOf(surround)),
                                      mix(GreenOf(center), GreenOf(surround)),
                                      mix(BlueOf(center), BlueOf(surround)),
                                      mix(AlphaOf(center), AlphaOf(surround)));
  }
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, 1.0 / rx, 1.0 / ry);
  cairo_matrix_translate(&m, -cx, -cy);
  cairo_pattern_set_matrix(pat, &m);
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  AddPath(cr, path);
  cairo_set_source(cr, pat);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
}

void TCanvas::DrawStyledLine(float x1, float y1, float x2, float y2, TArgb color, float width,
                             TLineCap startCap, TLineCap endCap, TDashStyle dash, TLineCap dashCap) {
  (void)endCap;
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  SetSource(cr, color);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, Cap(dash == dsSolid ? startCap : dashCap));
  double w = width;
  switch (dash) {
    case dsDash: { double d[] = {3 * w, w}; cairo_set_dash(cr, d, 2, 0); break; }
    case dsDot: { double d[] = {w, w}; cairo_set_dash(cr, d, 2, 0); break; }
    case dsDashDot: { double d[] = {3 * w, w, w, w}; cairo_set_dash(cr, d, 4, 0); break; }
    case dsDashDotDot: { double d[] = {3 * w, w, w, w, w, w}; cairo_set_dash(cr, d, 6, 0); break; }
    default: break;
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

void TCanvas::FillRect(float x, float y, float w, float h, TArgb color) {
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  cairo_rectangle(cr, x, y, w, h);
  SetSource(cr, color);
  cairo_fill(cr);
}

void TCanvas::FillRegionClipped(const TRegion& region, TArgb color, TRect clip) {
  SetClipRect(float(clip.Left), float(clip.Top), float(clip.Width()), float(clip.Height()));
  const TRect b = region.Bounds();
  FillPath(RoundRectPath(b.Left, b.Top, b.Width(), b.Height(), region.EllipseW() / 2.0f,
                         region.EllipseH() / 2.0f, false),
           color);
}

TRect TCanvas::DrawTextInRect(std::string_view text, TRect rect, TArgb color, int shift, int flags,
                              int trimming, int alignment, int lineAlignment) {
  if (text.empty()) return TRect{};
  cairo_t* cr = impl_->cr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  TRect inked;
  if (m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == 0 && m.y0 == 0) {
    cairo_surface_flush(impl_->surface);
    if (DrawPlainLine(target_, Font, TextHint, text, rect, color, shift, flags, trimming, alignment,
                      lineAlignment, inked)) {
      if (!inked.Empty())
        cairo_surface_mark_dirty_rectangle(impl_->surface, inked.Left, inked.Top, inked.Width(), inked.Height());
      return inked;
    }
  }
  EnsureFontConfig();
  cairo_save(cr);
  cairo_reset_clip(cr);
  const double h = rect.Bottom - rect.Top;
  if (!(flags & kFormatNoClip)) {
    cairo_rectangle(cr, rect.Left, rect.Top, rect.Right - rect.Left, h);
    cairo_clip(cr);
  }
  const TTextPlace place(rect, shift, flags, trimming, alignment, lineAlignment);
  // One drawing context for all canvases (GUI thread only), brought up to date with this cairo
  // context; making a fresh one per text costs more than laying the text out.
  PangoContext* drawContext = gDrawing.For(TextHint);
  pango_cairo_update_context(cr, drawContext);
  PangoLayout* l = pango_layout_new(drawContext);
  Configure(l, Font, text);
  if (!place.ByHand) {
    pango_layout_set_width(l, int(place.BoxW * PANGO_SCALE));
    pango_layout_set_wrap(l, trimming == 2 || trimming == 4 ? PANGO_WRAP_WORD : PANGO_WRAP_WORD_CHAR);
    if (place.Ellipsis) {
      pango_layout_set_ellipsize(l, trimming == 5 ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
      if (!place.NoWrap) pango_layout_set_height(l, int(std::max(1.0, h) * PANGO_SCALE));
    }
    pango_layout_set_alignment(l, alignment == saCenter ? PANGO_ALIGN_CENTER
                                  : alignment == saFar  ? PANGO_ALIGN_RIGHT
                                                        : PANGO_ALIGN_LEFT);
  }
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  SetSource(cr, color);
  cairo_move_to(cr, place.Left(double(logical.width) / PANGO_SCALE),
                place.Top(double(logical.height) / PANGO_SCALE));
  pango_cairo_show_layout(cr, l);
  g_object_unref(l);
  cairo_restore(cr);
  const TRect all{0, 0, target_.Width(), target_.Height()};
  return flags & kFormatNoClip ? all : IntersectRect(rect, all);
}

void TCanvas::DrawText(float x, float y, std::string_view text, TArgb color) {
  if (text.empty()) return;
  int w = target_.Width() + 100000;
  DrawTextInRect(text, TRect{int(std::floor(x)), int(std::floor(y)), w, int(std::floor(y)) + 100000},
                 color, 0, kFormatNoWrap | kFormatNoClip, 0, saNear, saNear);
}

void TCanvas::DrawImageAlpha(const TBitmap* image, float x, float y, float w, float h, int transparency) {
  if (!image || image->Empty() || w <= 0 || h <= 0) return;
  TBitmap copy = *image;
  if (transparency != 0) {
    for (int py = 0; py < copy.Height(); ++py)
      for (int px = 0; px < copy.Width(); ++px) {
        TArgb c = copy.Pixel(px, py);
        double a = std::nearbyint(AlphaOf(c) / 100.0 * (100 - transparency));
        copy.SetPixel(px, py, WithAlpha(c, std::uint8_t(std::clamp(a, 0.0, 255.0))));
      }
  }
  cairo_surface_t* src = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(copy.Data()), CAIRO_FORMAT_ARGB32, copy.Width(), copy.Height(),
      copy.Stride());
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  const double sx = w / copy.Width(), sy = h / copy.Height();
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_t* pat = cairo_get_source(cr);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  const bool exact = sx == 1.0 && sy == 1.0 && x == std::floor(x) && y == std::floor(y);
  cairo_pattern_set_filter(pat, exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(src);
}

void TCanvas::DrawBitmap(const TBitmap& image, int x, int y) {
  DrawImageAlpha(&image, float(x), float(y), float(image.Width()), float(image.Height()), 0);
}

TRect DrawTextOnBitmap(TBitmap& target, const TFont& font, std::string_view text, TRect rect,
                       TArgb color, int shift, int flags, int trimming, int alignment,
                       int lineAlignment, int hint) {
  if (text.empty()) return TRect{};
  TRect inked;
  if (DrawPlainLine(target, font, hint, text, rect, color, shift, flags, trimming, alignment, lineAlignment,
                    inked))
    return inked;
  TCanvas c(target);
  c.Font = font;
  c.TextHint = hint;
  return c.DrawTextInRect(text, rect, color, shift, flags, trimming, alignment, lineAlignment);
}
