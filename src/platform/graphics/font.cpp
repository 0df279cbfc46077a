#include "platform/graphics/font.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/graphics/font_pango.h"
#include "platform/text/encoding.h"

TTextHint TextRenderingHint = TTextHint::AntiAlias;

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

bool gFontConfigDone = false;

std::string ExeDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  return std::filesystem::path(buf).parent_path().string();
}

cairo_font_options_t* FontOptions(TTextHint hint) {
  // Kept for the life of the process (a plain array, so leak checkers still see them).
  static cairo_font_options_t* cache[8] = {};
  const int index = int(hint) < 0 || int(hint) > 7 ? int(TTextHint::AntiAlias) : int(hint);
  if (cache[index]) return cache[index];
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, (Aliased(hint)) ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  const bool fitted = hint == TTextHint::AntiAlias || hint == TTextHint::SingleBitPerPixel;
  cairo_font_options_set_hint_style(o, fitted ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
  cache[index] = o;
  return o;
}

PangoFontDescription* Describe(const TFont& f) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, f.Name.c_str());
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

}  // namespace

void EnsureFontConfig() {
  if (!gFontConfigDone) InitFontConfig();
}

void ConfigureLayout(PangoLayout* layout, const TFont& font, std::string_view text) {
  pango_layout_set_font_description(layout, CachedDescription(font));
  pango_layout_set_text(layout, text.data(), int(text.size()));
  if (font.Underline || font.StrikeOut) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.Underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.StrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
}

PangoContext* TPangoContext::For(TTextHint hint) {
  if (!Context) Context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  if (Hint != hint) {
    pango_cairo_context_set_font_options(Context, FontOptions(hint));
    pango_cairo_context_set_resolution(Context, 96);
    Hint = hint;
  }
  return Context;
}

namespace {
// The context pango draws with (GUI thread only), for every canvas.
TPangoContext gDrawing;
}  // namespace

PangoContext* DrawingContext(TTextHint hint) { return gDrawing.For(hint); }

PangoContext* DrawingContextForImages(TTextHint hint) {
  static cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  static cairo_t* cr = cairo_create(probe);
  PangoContext* context = gDrawing.For(hint);
  pango_cairo_update_context(cr, context);
  return context;
}

void SetSource(cairo_t* cr, TArgb c) {
  cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
}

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
