// Draws the program's skin pictures with cairo: the background, the logo, the button glyphs
// and the combo-box arrow, and the program's desktop icon. The pictures in assets/Img and
// packaging/icons are its output; run `make-skin` (next to this file) after a change here and
// commit both.
//
// Glyphs are white line drawings on a transparent ground, designed on a 48 x 48 grid: buttons
// draw them over their own colour, shrunk to the button (24 x 24 toolbar buttons, 48 x 48
// system buttons), so the lines are thick enough to stay clear at half size.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
std::string OutDir;

void Save(cairo_surface_t* surface, const std::string& name) {
  const std::string path = OutDir + "/" + name;
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
    std::fprintf(stderr, "make-skin: cannot write %s\n", path.c_str());
}

// A glyph: white strokes with a faint dark halo so that it reads on light buttons too.
void Glyph(const std::string& name, int size, const std::function<void(cairo_t*)>& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size / 48.0, size / 48.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const auto& [width, r, g, b, a] :
       {std::tuple{7.0, 0.0, 0.0, 0.0, 0.28}, std::tuple{4.0, 1.0, 1.0, 1.0, 1.0}}) {
    cairo_new_path(cr);
    path(cr);
    cairo_set_line_width(cr, width);
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  Save(surface, name);
  cairo_surface_destroy(surface);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void Line(cairo_t* cr, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
}

// A person: head and shoulders, centred at (cx, top).
void Person(cairo_t* cr, double cx, double top, double scale) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, top + 6 * scale, 5 * scale, 0, 2 * kPi);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, top + 24 * scale, 10 * scale, kPi, 2 * kPi);
}

void Background() {
  const int w = 1024, h = 720;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(base, 0.0, 0.05, 0.16, 0.27);
  cairo_pattern_add_color_stop_rgb(base, 0.55, 0.07, 0.26, 0.36);
  cairo_pattern_add_color_stop_rgb(base, 1.0, 0.03, 0.10, 0.18);
  cairo_set_source(cr, base);
  cairo_paint(cr);
  cairo_pattern_destroy(base);
  // Soft light from the upper left and a cooler glow at the lower right.
  const struct {
    double x, y, radius, r, g, b, a;
  } glows[] = {{220, 120, 520, 0.35, 0.65, 0.80, 0.22}, {900, 640, 420, 0.20, 0.45, 0.70, 0.18}};
  for (const auto& glow : glows) {
    cairo_pattern_t* radial = cairo_pattern_create_radial(glow.x, glow.y, 0, glow.x, glow.y, glow.radius);
    cairo_pattern_add_color_stop_rgba(radial, 0, glow.r, glow.g, glow.b, glow.a);
    cairo_pattern_add_color_stop_rgba(radial, 1, glow.r, glow.g, glow.b, 0);
    cairo_set_source(cr, radial);
    cairo_paint(cr);
    cairo_pattern_destroy(radial);
  }
  // Wide faint arcs, like orbits, for depth without noise behind the windows.
  cairo_set_line_width(cr, 1.2);
  for (int i = 0; i < 9; ++i) {
    cairo_set_source_rgba(cr, 0.75, 0.90, 1.0, 0.05 + 0.01 * (i % 3));
    cairo_arc(cr, 1180, -160, 420 + i * 70, 0, 2 * kPi);
    cairo_stroke(cr);
  }
  // A fine dot grid.
  cairo_set_source_rgba(cr, 1, 1, 1, 0.035);
  for (int y = 12; y < h; y += 24)
    for (int x = 12; x < w; x += 24) cairo_rectangle(cr, x, y, 1.5, 1.5);
  cairo_fill(cr);
  cairo_destroy(cr);
  Save(surface, "bg.png");
  cairo_surface_destroy(surface);
}

// The emblem, drawn on a 56 x 56 grid: the skin's logo and the program's icon at any size.
void Logo(const std::string& name, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size / 56.0, size / 56.0);
  // A round emblem: teal disc, white ring, an open book with a rising spark.
  cairo_pattern_t* disc = cairo_pattern_create_radial(20, 16, 2, 28, 28, 28);
  cairo_pattern_add_color_stop_rgb(disc, 0, 0.30, 0.78, 0.86);
  cairo_pattern_add_color_stop_rgb(disc, 1, 0.05, 0.38, 0.55);
  cairo_arc(cr, 28, 28, 26, 0, 2 * kPi);
  cairo_set_source(cr, disc);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(disc);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 2.4);
  // Book pages.
  cairo_move_to(cr, 28, 40);
  cairo_curve_to(cr, 23, 36, 17, 35, 12, 36);
  cairo_line_to(cr, 12, 24);
  cairo_curve_to(cr, 17, 23, 23, 24, 28, 28);
  cairo_curve_to(cr, 33, 24, 39, 23, 44, 24);
  cairo_line_to(cr, 44, 36);
  cairo_curve_to(cr, 39, 35, 33, 36, 28, 40);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_stroke(cr);
  Line(cr, 28, 28, 28, 40);
  cairo_stroke(cr);
  // Spark above the book.
  cairo_set_source_rgb(cr, 1.0, 0.82, 0.35);
  cairo_move_to(cr, 28, 10);
  cairo_line_to(cr, 30, 16);
  cairo_line_to(cr, 36, 18);
  cairo_line_to(cr, 30, 20);
  cairo_line_to(cr, 28, 26);
  cairo_line_to(cr, 26, 20);
  cairo_line_to(cr, 20, 18);
  cairo_line_to(cr, 26, 16);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  Save(surface, name);
  cairo_surface_destroy(surface);
}

void Glyphs() {
  Glyph("Btn/add.png", 48, [](cairo_t* cr) {
    Line(cr, 24, 11, 24, 37);
    Line(cr, 11, 24, 37, 24);
  });
  Glyph("Btn/edit.png", 48, [](cairo_t* cr) {
    // A pencil at 45 degrees with its point at the lower left.
    cairo_move_to(cr, 12, 36);
    cairo_line_to(cr, 14, 28);
    cairo_line_to(cr, 30, 12);
    cairo_line_to(cr, 36, 18);
    cairo_line_to(cr, 20, 34);
    cairo_close_path(cr);
    Line(cr, 26, 16, 32, 22);
  });
  Glyph("Btn/del.png", 48, [](cairo_t* cr) {
    Line(cr, 14, 14, 34, 34);
    Line(cr, 34, 14, 14, 34);
  });
  Glyph("Btn/refresh.png", 48, [](cairo_t* cr) {
    cairo_arc(cr, 24, 24, 12, -kPi * 0.25, kPi * 1.5);
    cairo_move_to(cr, 26, 7);
    cairo_line_to(cr, 33, 12);
    cairo_line_to(cr, 27, 18);
  });
  Glyph("Btn/open_file.png", 48, [](cairo_t* cr) {
    // A folder with an arrow going in.
    cairo_move_to(cr, 9, 16);
    cairo_line_to(cr, 18, 16);
    cairo_line_to(cr, 21, 19);
    cairo_line_to(cr, 38, 19);
    cairo_line_to(cr, 38, 36);
    cairo_line_to(cr, 9, 36);
    cairo_close_path(cr);
    Line(cr, 24, 8, 24, 29);
    Line(cr, 19, 24, 24, 29);
    Line(cr, 29, 24, 24, 29);
  });
  Glyph("Btn/stu_move.png", 48, [](cairo_t* cr) {
    Person(cr, 17, 11, 1.0);
    Line(cr, 28, 24, 40, 24);
    Line(cr, 35, 19, 40, 24);
    Line(cr, 35, 29, 40, 24);
  });
  Glyph("Btn/lock.png", 48, [](cairo_t* cr) {
    RoundRect(cr, 13, 22, 22, 16, 3);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 24, 18, 7, kPi, 2 * kPi);
    Line(cr, 17, 18, 17, 22);
    Line(cr, 31, 18, 31, 22);
    Line(cr, 24, 28, 24, 32);
  });
  Glyph("Btn/stu_rep.png", 48, [](cairo_t* cr) {
    // A record card: a sheet with a person and lines.
    RoundRect(cr, 11, 8, 26, 32, 3);
    Person(cr, 20, 13, 0.55);
    Line(cr, 27, 17, 32, 17);
    Line(cr, 16, 28, 32, 28);
    Line(cr, 16, 34, 28, 34);
  });
  Glyph("Btn/grp_rep.png", 48, [](cairo_t* cr) {
    // A sheet with a table grid.
    RoundRect(cr, 9, 10, 30, 28, 3);
    Line(cr, 9, 19, 39, 19);
    Line(cr, 9, 28, 39, 28);
    Line(cr, 19, 10, 19, 38);
    Line(cr, 29, 10, 29, 38);
  });
  Glyph("Btn/clear.png", 48, [](cairo_t* cr) {
    // An eraser over a base line.
    cairo_move_to(cr, 14, 30);
    cairo_line_to(cr, 28, 14);
    cairo_line_to(cr, 38, 23);
    cairo_line_to(cr, 27, 35);
    cairo_line_to(cr, 19, 35);
    cairo_close_path(cr);
    Line(cr, 21, 22, 31, 31);
    Line(cr, 10, 39, 38, 39);
  });
  Glyph("Btn/sys_quit.png", 48, [](cairo_t* cr) {
    // The power sign.
    cairo_arc(cr, 24, 26, 11, -kPi * 0.30, kPi * 1.30);
    Line(cr, 24, 11, 24, 24);
  });
  Glyph("Btn/sys_min.png", 48, [](cairo_t* cr) { Line(cr, 14, 33, 34, 33); });
  Glyph("cb_list.png", 32, [](cairo_t* cr) {
    cairo_move_to(cr, 14, 19);
    cairo_line_to(cr, 24, 29);
    cairo_line_to(cr, 34, 19);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_skin OUTPUT_DIR [ICON_DIR]\n");
    return 2;
  }
  OutDir = argv[1];
  Background();
  Logo("logo.png", 112);
  Glyphs();
  // The desktop icon in the sizes of the hicolor theme: ICON_DIR/<n>x<n>/apps/vesk.png.
  if (argc == 3) {
    OutDir = argv[2];
    for (const int size : {48, 128, 256})
      Logo(std::to_string(size) + "x" + std::to_string(size) + "/apps/vesk.png", size);
  }
  return 0;
}
