/*
 * Draws into a TBitmap's own pixels through a cairo context that wraps them, turning TPath
 * figures, rectangles, gradients, styled lines, images and pango text into cairo paths and paints.
 * Each TCanvas owns one cairo surface and context for its lifetime. On a scaled bitmap the
 * constructor installs a translate-and-scale transform, so every drawing call works in logical
 * units. Text first tries DrawPlainLine, which writes straight into the bitmap, and falls back to
 * a pango layout on the shared drawing context. DrawTextOnBitmap skips the canvas entirely when
 * that plain-line path succeeds.
 */
#include "platform/graphics/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/font_pango.h"
#include "platform/graphics/text_place.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Appends every figure of `path` to the current cairo path, each as its own sub-path, so figures
// stay unconnected. The first element of a figure starts it with move_to; later elements join on
// with line_to, or with cairo_arc's own connecting line.
void AddPath(cairo_t* cr, const TPath& path) {
  for (const auto& f : path.Figures()) {
    cairo_new_sub_path(cr);
    bool first = true;
    for (const auto& e : f.elements) {
      if (e.kind == TPath::TElement::Line) {
        if (first) cairo_move_to(cr, e.x1, e.y1); else cairo_line_to(cr, e.x1, e.y1);
        cairo_line_to(cr, e.x2, e.y2);
      } else {
        // An arc element gives its ellipse's bounding box: (x1, y1) is the top-left corner and x2,
        // y2 are its width and height. For example, box 10,20,40,20 gives rx 20, ry 10 and centre
        // (30, 30).
        double rx = e.x2 / 2.0, ry = e.y2 / 2.0;
        double cx = e.x1 + rx, cy = e.y1 + ry;
        double a1 = e.start * kPi / 180.0, a2 = (e.start + e.sweep) * kPi / 180.0;
        // A flat ellipse would make the unit-circle scale below singular, so only its start point
        // is added.
        if (std::fabs(rx) < 1e-6 || std::fabs(ry) < 1e-6) {
          double px = cx + rx * std::cos(a1), py = cy + ry * std::sin(a1);
          if (first) cairo_move_to(cr, px, py); else cairo_line_to(cr, px, py);
        } else {
          if (first) cairo_move_to(cr, cx + rx * std::cos(a1), cy + ry * std::sin(a1));
          // The arc is drawn on a unit circle stretched by (rx, ry). Restoring the matrix
          // afterwards keeps later strokes from being scaled the same way; the path points
          // themselves are already stored.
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

// Maps the screens' line caps onto cairo's three. Triangle has no cairo match and is drawn round;
// flat, no-anchor and any other value become butt.
cairo_line_cap_t Cap(TLineCap c) {
  switch (c) {
    case lcSquare: return CAIRO_LINE_CAP_SQUARE;
    case lcRound: case lcTriangle: return CAIRO_LINE_CAP_ROUND;
    default: return CAIRO_LINE_CAP_BUTT;
  }
}

}  // namespace

// The cairo surface wrapping the target's pixel buffer and the context drawing on it; both live
// exactly as long as the canvas.
struct TCanvas::TImpl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
};

TCanvas::TCanvas(TBitmap& target) : target_(target), impl_(std::make_unique<TImpl>()) {
  // The surface draws directly in the bitmap's buffer. This is why the bitmap must not change size
  // or buffer while the canvas lives.
  impl_->surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(target.Data()), CAIRO_FORMAT_ARGB32, target.Width(),
      target.Height(), target.Stride());
  impl_->cr = cairo_create(impl_->surface);
  cairo_set_antialias(impl_->cr, CAIRO_ANTIALIAS_GRAY);
  // A picture drawn at a scale: everything is drawn in logical units at device resolution.
  if (target.Scale != 1) {
    // Translation comes before scale, so logical point (x, y) lands on device pixel (ShiftX +
    // x*Scale, ShiftY + y*Scale).
    cairo_translate(impl_->cr, target.ShiftX, target.ShiftY);
    cairo_scale(impl_->cr, target.Scale, target.Scale);
  }
}

TCanvas::~TCanvas() {
  cairo_destroy(impl_->cr);
  // The flush runs after the context is gone, so all pending drawing reaches the bitmap's memory
  // before the surface is released.
  cairo_surface_flush(impl_->surface);
  cairo_surface_destroy(impl_->surface);
}

void TCanvas::SetAntialias(bool on) {
  cairo_set_antialias(impl_->cr, on ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
}

void TCanvas::Clear(TArgb color) {
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  // The SOURCE operator overwrites pixels, alpha included, instead of blending. The surrounding
  // save/restore keeps that operator from leaking into later draws.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetSource(cr, color);
  cairo_paint(cr);
  cairo_restore(cr);
}

void TCanvas::SetClipRect(float x, float y, float w, float h) {
  // cairo_clip intersects with any existing clip, so the clip is reset first to make the rectangle
  // replace it.
  cairo_reset_clip(impl_->cr);
  cairo_rectangle(impl_->cr, x, y, w, h);
  cairo_clip(impl_->cr);
}

void TCanvas::ResetClip() { cairo_reset_clip(impl_->cr); }

void TCanvas::FillPath(const TPath& path, TArgb fill) {
  // A fully transparent colour would change nothing, so the path is not even built.
  if (AlphaOf(fill) == 0) return;
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  AddPath(cr, path);
  SetSource(cr, fill);
  // Nonzero winding: regions where figures overlap in the same direction stay filled, not punched
  // out.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
}

void TCanvas::DrawPath(const TPath& path, TArgb pen, float width) {
  // Widths are in the units drawn in, so on a scaled bitmap the stroke is width*Scale pixels wide.
  // Line cap is left as the context has it.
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
  // The fill goes first so the outline's inner half is painted over it rather than under it.
  FillPath(path, fillColor);
  DrawPath(path, penColor, penWidth);
  if (keepPath) return path;
  return std::nullopt;
}

void TCanvas::GradientFillPath(const TPath& path, float cx, float cy, TArgb center, TArgb surround) {
  // Bounding box of the path's polygons. A path with no points leaves min above max, and nothing
  // is drawn.
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (const auto& poly : path.Polygons(1.0f))
    for (const auto& p : poly) {
      minX = std::min(minX, p.X); maxX = std::max(maxX, p.X);
      minY = std::min(minY, p.Y); maxY = std::max(maxY, p.Y);
    }
  if (minX > maxX) return;
  // Each radius is the larger distance from the centre to the box's sides, at least 1. For
  // example, cx 50 over x 0..80 gives rx max(50, 30) = 50.
  double rx = std::max(1.0, double(std::max(cx - minX, maxX - cx)));
  double ry = std::max(1.0, double(std::max(cy - minY, maxY - cy)));
  cairo_pattern_t* pat = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  // Blend factors (share of the centre colour) 1.0, 0.8, 0.5, 0.2 from the centre outwards.
  const double stops[4][2] = {{0.0, 1.0}, {0.5, 0.8}, {0.75, 0.5}, {1.0, 0.2}};
  for (const auto& s : stops) {
    double f = s[1];
    // Each channel is blended as centre*f + surround*(1-f). For example, a red of 255 over 0 at
    // the 0.5 stop gives 204, i.e. 0.8 in cairo's 0..1 scale.
    auto mix = [f](unsigned c, unsigned o) { return (c * f + o * (1 - f)) / 255.0; };
    cairo_pattern_add_color_stop_rgba(pat, s[0], mix(RedOf(center), RedOf(surround)),
                                      mix(GreenOf(center), GreenOf(surround)),
                                      mix(BlueOf(center), BlueOf(surround)),
                                      mix(AlphaOf(center), AlphaOf(surround)));
  }
  // PAD paints everything past radius 1 with the last stop's colour, such as the box corners
  // outside the ellipse.
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  cairo_matrix_t m;
  // The pattern matrix maps user space to pattern space: (cx + rx, cy) becomes (1, 0), which puts
  // the unit-circle gradient on an rx by ry ellipse around the centre.
  cairo_matrix_init_scale(&m, 1.0 / rx, 1.0 / ry);
  cairo_matrix_translate(&m, -cx, -cy);
  cairo_pattern_set_matrix(pat, &m);
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  AddPath(cr, path);
  cairo_set_source(cr, pat);
  cairo_fill(cr);
  // cairo_set_source holds its own reference, so dropping this one here is fine.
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
  // A solid line uses the start cap at both ends. A dashed one uses dashCap on every dash.
  cairo_set_line_cap(cr, Cap(dash == dsSolid ? startCap : dashCap));
  double w = width;
  switch (dash) {
    // Dash lengths scale with the pen. For example, width 2 makes dsDash 6 on, 2 off and dsDot 2
    // on, 2 off.
    case dsDash: { double d[] = {3 * w, w}; cairo_set_dash(cr, d, 2, 0); break; }
    case dsDot: { double d[] = {w, w}; cairo_set_dash(cr, d, 2, 0); break; }
    case dsDashDot: { double d[] = {3 * w, w, w, w}; cairo_set_dash(cr, d, 4, 0); break; }
    case dsDashDotDot: { double d[] = {3 * w, w, w, w, w, w}; cairo_set_dash(cr, d, 6, 0); break; }
    default: break;
  }
  cairo_stroke(cr);
  // Restoring removes the dash and cap, so later DrawPath strokes are solid again.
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
  // This clip is left in place after the fill; callers reset it themselves.
  SetClipRect(float(clip.Left), float(clip.Top), float(clip.Width()), float(clip.Height()));
  const TRect b = region.Bounds();
  // The region is filled as a rounded rectangle on its bounds. The corner radii are half the
  // region's ellipse width and height.
  FillPath(RoundRectPath(b.Left, b.Top, b.Width(), b.Height(), region.EllipseW() / 2.0f,
                         region.EllipseH() / 2.0f, false),
           color);
}

TRect TCanvas::DrawTextInRect(std::string_view text, TRect rect, const TTextStyle& style) {
  if (text.empty()) return TRect{};
  cairo_t* cr = impl_->cr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  TRect inked;
  // The fast path is only tried while the transform is identity, i.e. on an unscaled bitmap,
  // because DrawPlainLine writes device pixels directly.
  if (m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == 0 && m.y0 == 0) {
    // Pending cairo drawing is flushed before the direct write, and the inked area is marked dirty
    // afterwards, so cairo and the raw pixels agree.
    cairo_surface_flush(impl_->surface);
    if (DrawPlainLine(target_, Font, TextHint, text, rect, style, inked)) {
      if (!inked.Empty())
        cairo_surface_mark_dirty_rectangle(impl_->surface, inked.Left, inked.Top, inked.Width(), inked.Height());
      return inked;
    }
  }
  EnsureFontConfig();
  cairo_save(cr);
  // Resetting makes the text clip replace any canvas clip, not intersect it. cairo_restore brings
  // the previous clip back.
  cairo_reset_clip(cr);
  const double h = rect.Bottom - rect.Top;
  if (!(style.Flags & kFormatNoClip)) {
    cairo_rectangle(cr, rect.Left, rect.Top, rect.Right - rect.Left, h);
    cairo_clip(cr);
  }
  const TTextPlace place(rect, style);
  const TStringTrimming trimming = style.Trimming;
  // One drawing context for all canvases (GUI thread only), brought up to date with this cairo
  // context; making a fresh one per text costs more than laying the text out.
  PangoContext* drawContext = DrawingContext(TextHint);
  pango_cairo_update_context(cr, drawContext);
  PangoLayout* l = pango_layout_new(drawContext);
  ConfigureLayout(l, Font, text);
  // When the placement is done by hand, pango gets no width, wrap, ellipsis or alignment; the text
  // is laid out as is and positioned through place.Left/Top below.
  if (!place.ByHand) {
    pango_layout_set_width(l, int(place.BoxW * PANGO_SCALE));
    pango_layout_set_wrap(l, trimming == TStringTrimming::Word || trimming == TStringTrimming::EllipsisWord
                                 ? PANGO_WRAP_WORD
                                 : PANGO_WRAP_WORD_CHAR);
    if (place.Ellipsis) {
      pango_layout_set_ellipsize(
          l, trimming == TStringTrimming::EllipsisPath ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
      // With wrapping on, a positive height cuts the layout to the box height, so the ellipsis
      // falls on the last line that fits.
      if (!place.NoWrap) pango_layout_set_height(l, int(std::max(1.0, h) * PANGO_SCALE));
    }
    pango_layout_set_alignment(l, style.Alignment == saCenter ? PANGO_ALIGN_CENTER
                                  : style.Alignment == saFar  ? PANGO_ALIGN_RIGHT
                                                        : PANGO_ALIGN_LEFT);
  }
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  SetSource(cr, style.Color);
  // Placement needs the laid-out logical size, so it is measured before the pen is moved to the
  // computed top-left corner.
  cairo_move_to(cr, place.Left(double(logical.width) / PANGO_SCALE),
                place.Top(double(logical.height) / PANGO_SCALE));
  pango_cairo_show_layout(cr, l);
  g_object_unref(l);
  cairo_restore(cr);
  const TRect all = LogicalSize();
  // Without a clip the text may land anywhere, so the whole logical picture is reported as
  // changed.
  return style.Flags & kFormatNoClip ? all : IntersectRect(rect, all);
}

TRect TCanvas::LogicalSize() const {
  if (target_.Scale == 1) return TRect{0, 0, target_.Width(), target_.Height()};
  // The size is rounded up so that a partial logical unit still counts. For example, 301 pixels at
  // Scale 1.5 give ceil(200.67) = 201.
  return TRect{0, 0, int(std::ceil(target_.Width() / target_.Scale)), int(std::ceil(target_.Height() / target_.Scale))};
}

void TCanvas::DrawText(float x, float y, std::string_view text, TArgb color) {
  if (text.empty()) return;
  int w = LogicalSize().Right + 100000;
  // The box reaches 100000 units past the picture's right edge and below y, so the unwrapped,
  // unclipped line is never cut by it.
  DrawTextInRect(text, TRect{int(std::floor(x)), int(std::floor(y)), w, int(std::floor(y)) + 100000},
                 TTextStyle{.Color = color, .Flags = kFormatNoWrap | kFormatNoClip});
}

void TCanvas::DrawImageAlpha(const TBitmap* image, float x, float y, float w, float h, int transparency) {
  if (!image || image->Empty() || w <= 0 || h <= 0) return;
  if (image->Scale != 1 && transparency == 0) {
    // A picture drawn at the scale for this very place (an edit's text, a button's face): at
    // the origin, pixel for pixel; elsewhere (a pressed button's face, shrunk by a pixel each
    // side) through its own scale, so that its logical size fills (x, y, w, h).
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image->Data())), CAIRO_FORMAT_ARGB32,
        image->Width(), image->Height(), image->Stride());
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    // Same scale at the origin: the image's pixels map one to one onto the target's device pixels.
    if (x == 0 && y == 0 && image->Scale == target_.Scale) {
      cairo_identity_matrix(cr);
      cairo_set_source_surface(cr, src, 0, 0);
    } else {
      cairo_rectangle(cr, x, y, w, h);
      cairo_clip(cr);
      cairo_translate(cr, x, y);
      // Combined with the next line, the net scale is w / Width. For example, a 300-pixel image at
      // Scale 1.5 with w 200 gets 1 then 1/1.5, so its 300 pixels span 200 units.
      cairo_scale(cr, w * image->Scale / image->Width(), h * image->Scale / image->Height());
      cairo_scale(cr, 1 / image->Scale, 1 / image->Scale);
      cairo_set_source_surface(cr, src, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    }
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(src);
    return;
  }
  TBitmap copy = *image;
  if (transparency != 0) {
    for (int py = 0; py < copy.Height(); ++py)
      for (int px = 0; px < copy.Width(); ++px) {
        TArgb c = copy.Pixel(px, py);
        // Only alpha changes: alpha*(100 - t)/100, rounded and clamped to 0..255. For example,
        // alpha 200 at 25% becomes 150.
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
  // PAD repeats the edge pixels when a scaled filter samples past the image. Without it, edges
  // would fade towards transparent.
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  // Nearest-neighbour is used only for an unscaled copy placed on whole pixels of an unscaled
  // target. Anything else is filtered.
  const bool exact = sx == 1.0 && sy == 1.0 && x == std::floor(x) && y == std::floor(y) && target_.Scale == 1;
  cairo_pattern_set_filter(pat, exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(src);
}

void TCanvas::DrawBitmap(const TBitmap& image, int x, int y) {
  DrawImageAlpha(&image, float(x), float(y), float(image.Width()), float(image.Height()), 0);
}

TRect DrawTextOnBitmap(TBitmap& target, const TFont& font, std::string_view text, TRect rect,
                       const TTextStyle& style, TTextHint hint) {
  if (text.empty()) return TRect{};
  TRect inked;
  // The plain-line writer needs device pixels, so a scaled target always goes through a temporary
  // canvas. Its destructor flushes the drawing into the bitmap.
  if (target.Scale == 1 && DrawPlainLine(target, font, hint, text, rect, style, inked)) return inked;
  TCanvas c(target);
  c.Font = font;
  c.TextHint = hint;
  return c.DrawTextInRect(text, rect, style);
}
