#include "platform/graphics/canvas.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <algorithm>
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

void TCanvas::DrawTextInRect(std::string_view text, TRect rect, TArgb color, int shift, int flags,
                             int trimming, int alignment, int lineAlignment) {
  if (text.empty()) return;
  EnsureFontConfig();
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  cairo_reset_clip(cr);
  const double w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  if (!(flags & kFormatNoClip)) {
    cairo_rectangle(cr, rect.Left, rect.Top, w, h);
    cairo_clip(cr);
  }
  const double boxX = rect.Left - shift, boxW = w + shift;
  // One drawing context for all canvases (GUI thread only), brought up to date with this cairo
  // context; making a fresh one per text costs more than laying the text out.
  static TPangoContext drawing;
  PangoContext* drawContext = drawing.For(TextHint);
  pango_cairo_update_context(cr, drawContext);
  PangoLayout* l = pango_layout_new(drawContext);
  Configure(l, Font, text);
  const bool ellipsis = trimming >= 3 && trimming <= 5;
  const bool noWrap = flags & kFormatNoWrap;
  bool manualAlign = false;
  if (noWrap && !ellipsis) {
    manualAlign = true;
  } else if (boxW > 0) {
    pango_layout_set_width(l, int(boxW * PANGO_SCALE));
    pango_layout_set_wrap(l, trimming == 2 || trimming == 4 ? PANGO_WRAP_WORD : PANGO_WRAP_WORD_CHAR);
    if (ellipsis) {
      pango_layout_set_ellipsize(l, trimming == 5 ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
      if (!noWrap) pango_layout_set_height(l, int(std::max(1.0, h) * PANGO_SCALE));
    }
    pango_layout_set_alignment(l, alignment == saCenter ? PANGO_ALIGN_CENTER
                                  : alignment == saFar  ? PANGO_ALIGN_RIGHT
                                                        : PANGO_ALIGN_LEFT);
  } else {
    manualAlign = true;
  }
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  const double lw = double(logical.width) / PANGO_SCALE, lh = double(logical.height) / PANGO_SCALE;
  double x = boxX;
  if (manualAlign) {
    if (alignment == saCenter) x = boxX + (boxW - lw) / 2;
    else if (alignment == saFar) x = boxX + boxW - lw;
  }
  double y = rect.Top;
  if (lineAlignment == saCenter) y = rect.Top + (h - lh) / 2;
  else if (lineAlignment == saFar) y = rect.Top + h - lh;
  SetSource(cr, color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, l);
  g_object_unref(l);
  cairo_restore(cr);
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

void DrawTextOnBitmap(TBitmap& target, const TFont& font, std::string_view text, TRect rect,
                      TArgb color, int shift, int flags, int trimming, int alignment,
                      int lineAlignment, int hint) {
  TCanvas c(target);
  c.Font = font;
  c.TextHint = hint;
  c.DrawTextInRect(text, rect, color, shift, flags, trimming, alignment, lineAlignment);
}
