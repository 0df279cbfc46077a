#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/graphics/png_file.h"
#include "platform/image/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/image/color.h"
#include "platform/image/geometry.h"
#include "platform/graphics/path.h"
#include "platform/text/encoding.h"

TEST(Colors, ColorRefAndAlpha) {
  EXPECT_EQ(ColorRefToARGB(TWinColor(0x00332211), 0x80), 0x80112233u);
  EXPECT_EQ(WithAlpha(0xFF123456, 0x40), 0x40123456u);
}

TEST(Colors, BlendColorsEnds) {
  EXPECT_EQ(BlendColors(0x80102030, 0xFFF0E0D0, 0), 0x80102030u);
  EXPECT_EQ(BlendColors(0x80102030, 0xFFF0E0D0, 100), 0x80F0E0D0u);
  // 0x40 + round((0x80 - 0x40) / 100 * 50) = 0x60; ties go to even: 0 + round(5 / 100 * 50) = 2.
  EXPECT_EQ(BlendColors(0xFF404040, 0xFF808080, 50), 0xFF606060u);
  EXPECT_EQ(BlendColors(0xFF000000, 0xFF050505, 50), 0xFF020202u);
  // The panel colour.
  EXPECT_EQ(BlendColors(0xFF404040, 0xFF000080, 80), 0xFF0D0D73u);
}

TEST(Paths, ZeroRadiusIsPlainRectangle) {
  TPath p = RoundRectPath(2, 3, 10, 20, 0, 0, false);
  auto polys = p.Polygons();
  ASSERT_EQ(polys.size(), 1u);
  ASSERT_EQ(polys[0].size(), 4u);
  EXPECT_FLOAT_EQ(polys[0][0].X, 2);  EXPECT_FLOAT_EQ(polys[0][0].Y, 3);
  EXPECT_FLOAT_EQ(polys[0][1].X, 12); EXPECT_FLOAT_EQ(polys[0][1].Y, 3);
  EXPECT_FLOAT_EQ(polys[0][2].X, 12); EXPECT_FLOAT_EQ(polys[0][2].Y, 23);
  EXPECT_FLOAT_EQ(polys[0][3].X, 2);  EXPECT_FLOAT_EQ(polys[0][3].Y, 23);
  EXPECT_TRUE(p.Figures()[0].closed);
}

TEST(Paths, RoundedCornersAndFlatten) {
  TPath p = RoundRectPath(0, 0, 40, 30, 8, 6, true);
  EXPECT_TRUE(p.Flattened());
  auto poly = p.Polygons()[0];
  ASSERT_GT(poly.size(), 8u);
  // The first point is the start of the top-left arc (180 degrees): (0, ry).
  EXPECT_NEAR(poly.front().X, 0, 1e-3);
  EXPECT_NEAR(poly.front().Y, 6, 1e-3);
  for (auto& pt : poly) {
    EXPECT_GE(pt.X, -1e-3); EXPECT_LE(pt.X, 40 + 1e-3);
    EXPECT_GE(pt.Y, -1e-3); EXPECT_LE(pt.Y, 30 + 1e-3);
  }
  TPath ex = RoundRectPathEx(0, 0, 40, 30, {0, 0, 10, 10, 0, 0, 0, 0}, false);
  auto e = ex.Polygons()[0];
  EXPECT_NEAR(e.front().X, 0, 1e-3);
  EXPECT_NEAR(e.front().Y, 0, 1e-3);
}

TEST(Regions, RectAndRoundRect) {
  TRegion r = TRegion::Rect(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains(0, 0));
  EXPECT_TRUE(r.Contains(9, 4));
  EXPECT_FALSE(r.Contains(10, 4));
  EXPECT_FALSE(r.Contains(-1, 0));
  TRegion rr = TRegion::RoundRect(0, 0, 40, 40, 20, 20);
  EXPECT_FALSE(rr.Contains(0, 0));
  EXPECT_FALSE(rr.Contains(39, 39));
  EXPECT_TRUE(rr.Contains(20, 0));
  EXPECT_TRUE(rr.Contains(5, 5));
  EXPECT_TRUE(rr.Contains(20, 20));
  EXPECT_EQ(rr.Bounds(), (TRect{0, 0, 40, 40}));
}

TEST(Bitmaps, PixelsAreStraightArgb) {
  TBitmap b(4, 3);
  EXPECT_EQ(b.Pixel(0, 0), 0u);
  b.SetPixel(1, 1, 0x80FF0000);
  TArgb p = b.Pixel(1, 1);
  EXPECT_EQ(AlphaOf(p), 0x80);
  EXPECT_NEAR(RedOf(p), 255, 1);
  b.Clear(0xFF102030);
  EXPECT_EQ(b.Pixel(3, 2), 0xFF102030u);
}

TEST(Bitmaps, AlphaBlendIsSourceOverAndClipped) {
  TBitmap dest(4, 4);
  dest.Clear(0xFF0000FF);
  TBitmap src(4, 4);
  src.Clear(0x80FF0000);
  AlphaBlendBitmap(dest, src, 2, 2, TRect{0, 0, 4, 4});
  EXPECT_EQ(dest.Pixel(1, 1), 0xFF0000FFu);
  TArgb mixed = dest.Pixel(3, 3);
  EXPECT_EQ(AlphaOf(mixed), 255);
  EXPECT_NEAR(RedOf(mixed), 128, 1);
  EXPECT_NEAR(BlueOf(mixed), 127, 1);
  TScanLinedBMP back;
  back.SetSize(3, 3);
  TBitmap opaque(2, 2);
  opaque.Clear(0xFF112233);
  AlphaBlendBitmap(back, opaque, -1, -1, TRect{0, 0, 2, 2});
  EXPECT_EQ(back.PixelColor(0, 0), TWinColor(0x332211));
  EXPECT_EQ(back.PixelColor(1, 1), TWinColor(0));
}

// The blend copies runs of opaque pixels and skips runs of transparent ones: every pixel of
// rows that mix runs and partial pixels must still equal the per-pixel source-over formula.
TEST(Bitmaps, AlphaBlendOfMixedRunsMatchesThePerPixelFormula) {
  auto over = [](std::uint32_t s, std::uint32_t d) {
    const unsigned f = 255 - (s >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const unsigned v = ((s >> shift) & 255) + (((d >> shift) & 255) * f + 127) / 255;
      out |= std::min(255u, v) << shift;
    }
    return out;
  };
  // Premultiplied source pixels in runs: opaque, transparent, partial, with single ones between.
  const std::vector<std::uint32_t> pattern = {
      0xFF102030, 0xFF102030, 0xFF405060, 0, 0, 0, 0x80402010, 0x01000000, 0, 0xFFFFFFFF, 0x7F7F7F7F,
      0, 0xFE010203, 0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0x40404040, 0xFF202020, 0xFF212121, 0xFF222222, 0xFF232323};
  const std::vector<std::uint32_t> backs = {0xFF0000FF, 0x80808080, 0, 0xFFFFFFFF};
  const int w = int(pattern.size());
  TBitmap src(w, 3), dest(w + 2, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < w; ++x) src.Row(y)[x] = pattern[(x + y * 5) % w];
  for (std::uint32_t back : backs) {
    SCOPED_TRACE(back);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w + 2; ++x) dest.Row(y)[x] = back;
    AlphaBlendBitmap(dest, src, 1, 0, TRect{0, 0, w, 3});
    TScanLinedBMP screen;
    screen.SetSize(w, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x)
        screen.SetPixelColor(x, y, TWinColor(((back & 255) << 16) | (back & 0xFF00) | ((back >> 16) & 255)));
    AlphaBlendBitmap(screen, src, 0, 0, TRect{0, 0, w, 3});
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t want = over(src.Row(y)[x], back);
        EXPECT_EQ(dest.Row(y)[x + 1], want) << x << "," << y;
        const std::uint32_t opaqueWant = over(src.Row(y)[x], back | 0xFF000000) & 0xFFFFFF;
        EXPECT_EQ(screen.PixelColor(x, y),
                  TWinColor(((opaqueWant & 255) << 16) | (opaqueWant & 0xFF00) | (opaqueWant >> 16)))
            << x << "," << y;
      }
    EXPECT_EQ(dest.Row(0)[0], back);
    EXPECT_EQ(dest.Row(2)[w + 1], back);
    // The one-pass form over an untouched copy gives the same pixels and leaves the rest alone.
    TBitmap under(w + 2, 3), onto(w + 2, 3);
    under.Clear(0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w + 2; ++x) under.Row(y)[x] = back;
    onto.Clear(0xFF123456);
    AlphaBlendOnto(onto, under, src, 1, 0, TRect{0, 0, w, 3});
    for (int y = 0; y < 3; ++y)
      for (int x = 1; x < w + 1; ++x) EXPECT_EQ(onto.Row(y)[x], dest.Row(y)[x]) << x << "," << y;
    EXPECT_EQ(onto.Pixel(0, 0), 0xFF123456u);
    TScanLinedBMP screenUnder, screenOnto;
    screenUnder.SetSize(w, 3);
    screenOnto.SetSize(w, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x)
        screenUnder.SetPixelColor(x, y, TWinColor(((back & 255) << 16) | (back & 0xFF00) | ((back >> 16) & 255)));
    AlphaBlendOnto(screenOnto, screenUnder, src, 0, 0, TRect{0, 0, w, 3});
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x) EXPECT_EQ(screenOnto.PixelColor(x, y), screen.PixelColor(x, y)) << x << "," << y;
  }
}

// Every alpha against every destination value, with source channels at zero, at the alpha, and
// above it (a source that is not premultiplied, where the sum is capped at 255), through all four
// blends: each pixel must equal the scalar formula exactly, whatever path the row takes.
TEST(Bitmaps, AlphaBlendMatchesTheFormulaForEveryAlphaAndDestination) {
  auto channel = [](std::uint32_t s, std::uint32_t d, int shift) {
    const unsigned f = 255 - (s >> 24);
    return std::min(255u, ((s >> shift) & 255) + (((d >> shift) & 255) * f + 127) / 255) << shift;
  };
  TBitmap src(256, 256), back(256, 256);
  for (int a = 0; a < 256; ++a)
    for (int d = 0; d < 256; ++d) {
      const unsigned above = std::min(255, a + 1 + (d * 37 + a * 11) % 255);
      src.Row(a)[d] = std::uint32_t(a) << 24 | std::uint32_t(a) << 16 | above << 8 | 0;
      back.Row(a)[d] = std::uint32_t(d) << 24 | std::uint32_t(255 - d) << 16 | std::uint32_t(d ^ 0x5A) << 8 | d;
    }
  TBitmap blended = back, onto(256, 256);
  TScanLinedBMP backScreen, screen, screenOnto;
  backScreen.SetSize(256, 256);
  screenOnto.SetSize(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const std::uint32_t b = back.Row(y)[x];
      backScreen.SetPixelColor(x, y, TWinColor(((b & 255) << 16) | (b & 0xFF00) | ((b >> 16) & 255)));
    }
  screen = backScreen;
  // Blended in column strips of every width up to 8 and a few longer ones, so that rows end at
  // every place within a group of four pixels.
  int left = 0;
  for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 187}) {
    const TRect strip{left, 0, left + w, 256};
    AlphaBlendBitmap(blended, src, left, 0, strip);
    AlphaBlendOnto(onto, back, src, left, 0, strip);
    AlphaBlendBitmap(screen, src, left, 0, strip);
    AlphaBlendOnto(screenOnto, backScreen, src, left, 0, strip);
    left += w;
  }
  ASSERT_EQ(left, 256);
  int wrong = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const std::uint32_t s = src.Row(y)[x], d = back.Row(y)[x];
      const std::uint32_t want = channel(s, d, 0) | channel(s, d, 8) | channel(s, d, 16) | channel(s, d, 24);
      const TWinColor wantColor(((want & 255) << 16) | (want & 0xFF00) | ((want >> 16) & 255));
      if (blended.Row(y)[x] != want || onto.Row(y)[x] != want || screen.PixelColor(x, y) != wantColor ||
          screenOnto.PixelColor(x, y) != wantColor)
        ADD_FAILURE() << "alpha " << y << " destination " << x << (++wrong > 10 ? " (stopping)" : "");
      if (wrong > 10) return;
    }
}

// A source blended over an opaque picture (or colour) straight into a 24-bit picture gives what
// blending it into a copy of that picture and copying the result gives, clipped at every edge.
TEST(Bitmaps, BlendOverAnOpaquePictureStraightInto24Bits) {
  TBitmap source(23, 9), under(40, 30);
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) {
      const std::uint32_t a = std::uint32_t((x * 37 + y * 11) % 5 == 0 ? 0 : (x * 53 + y * 29) % 256);
      source.Row(y)[x] = a ? (a << 24) | ((a * x / 23) << 16) | ((a * y / 9) << 8) | (a / 2) : 0;
      // Every third row starts with runs of clear and of opaque pixels, as text on a row does.
      if (y % 3 == 0 && x < 17) source.Row(y)[x] = x < 9 ? 0 : 0xFF000000u | std::uint32_t(x * 11) << 8;
    }
  for (int y = 0; y < under.Height(); ++y)
    for (int x = 0; x < under.Width(); ++x)
      under.Row(y)[x] = 0xFF000000u | std::uint32_t(x * 6) << 8 | std::uint32_t(y * 8);
  struct {
    const char* Id;
    int X, Y;            // where the source rectangle lands in the 24-bit picture
    TRect Rect;          // of the source
    int UnderX, UnderY;  // where it lies on the picture underneath
  } cases[] = {
      {"inside", 5, 4, {2, 1, 20, 8}, 10, 12},
      {"past the right and bottom edges", 25, 14, {0, 0, 23, 9}, 30, 25},
      {"left of and above the picture", -4, -3, {0, 0, 23, 9}, 2, 2},
      {"source rectangle past the source", 0, 0, {15, 4, 40, 20}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    for (bool plain : {false, true}) {
      TBitmap flat(80, 60);  // one colour has no edges: large enough never to clip
      flat.Clear(0xFF336699);
      const TBitmap& below = plain ? flat : under;
      TScanLinedBMP quick, expected;
      quick.SetSize(30, 20);
      expected.SetSize(30, 20);
      if (plain) AlphaBlendOverColor(quick, c.X, c.Y, source, c.Rect, flat.Row(0)[0]);
      else AlphaBlendOver(quick, c.X, c.Y, source, c.Rect, under, c.UnderX, c.UnderY);
      // The same in two steps: the source blended onto a copy of the picture underneath, then
      // that part copied pixel by pixel.
      TBitmap blended = below;
      AlphaBlendBitmap(blended, source, c.UnderX, c.UnderY, c.Rect);
      const TRect r = IntersectRect(c.Rect, TRect{0, 0, source.Width(), source.Height()});
      for (int sy = r.Top; sy < r.Bottom; ++sy)
        for (int sx = r.Left; sx < r.Right; ++sx) {
          const int x = c.X + sx - c.Rect.Left, y = c.Y + sy - c.Rect.Top;
          const int ux = c.UnderX + sx - c.Rect.Left, uy = c.UnderY + sy - c.Rect.Top;
          if (x < 0 || y < 0 || x >= 30 || y >= 20 || ux < 0 || uy < 0 || ux >= below.Width() || uy >= below.Height())
            continue;
          const std::uint32_t p = blended.Row(uy)[ux];
          expected.SetPixelColor(x, y, TWinColor((p >> 16 & 255) | (p & 0xFF00) | (p & 255) << 16));
        }
      for (int y = 0; y < 20; ++y)
        ASSERT_EQ(0, std::memcmp(quick.ScanLine(y), expected.ScanLine(y), 30 * 3))
            << "row " << y << (plain ? " over a colour" : "");
    }
  }
}

// A run of one colour ends at the first other pixel, wherever that falls against the groups of
// four pixels compared at once, and never reads past n.
TEST(Bitmaps, SameColorRunStopsAtTheFirstOtherPixel) {
  const struct {
    int N, Other;  // n pixels; the first other colour at Other (N: none)
  } cases[] = {{1, 1}, {3, 3}, {4, 4}, {5, 5}, {13, 13}, {13, 1}, {13, 3}, {13, 4}, {13, 5}, {13, 8}, {13, 12}};
  for (const auto& c : cases) {
    std::vector<std::uint32_t> pixels(std::size_t(c.N) + 4, 0xFF102030u);
    for (std::size_t i = std::size_t(c.Other); i < pixels.size(); i += 2) pixels[i] = 0xFF102031u;
    pixels[std::size_t(c.N)] = 0xFF102030u;  // past the end: must not lengthen the run
    EXPECT_EQ(SameColorRun(pixels.data(), c.N), c.Other) << c.N << " pixels, other at " << c.Other;
  }
}

TEST(Bitmaps, BlendThroughMask) {
  TScanLinedBMP dest, src, mask;
  dest.SetSize(3, 1);
  src.SetSize(3, 1);
  mask.SetSize(3, 1);
  for (int x = 0; x < 3; ++x) {
    dest.SetPixelColor(x, 0, TWinColor(0x000000));
    src.SetPixelColor(x, 0, TWinColor(0xC8C8C8));
  }
  mask.SetPixelColor(0, 0, TWinColor(0xFFFFFF));  // grey 255: source copied
  mask.SetPixelColor(1, 0, TWinColor(0x000000));  // grey 0: destination kept
  mask.SetPixelColor(2, 0, TWinColor(0x808080));  // grey 128: round(200 / 255 * 128) = 100
  src.CacheRows();
  mask.CacheRows();
  EXPECT_EQ(src.BytesPerPixel, 3);
  BlendThroughMask(dest, src, mask, 0, 0);
  EXPECT_EQ(dest.PixelColor(0, 0), TWinColor(0xC8C8C8));
  EXPECT_EQ(dest.PixelColor(1, 0), TWinColor(0x000000));
  EXPECT_EQ(dest.PixelColor(2, 0), TWinColor(0x646464));
  // Offsets push pixels out of the destination: they are skipped.
  TScanLinedBMP d2;
  d2.SetSize(3, 1);
  BlendThroughMask(d2, src, mask, 0, 2);
  EXPECT_EQ(d2.PixelColor(2, 0), TWinColor(0xC8C8C8));
  EXPECT_EQ(d2.PixelColor(0, 0), TWinColor(0));
  BlendThroughMask(d2, src, mask, 1, 0);  // row 0 goes to row 1: outside
}

TEST(Bitmaps, SplitArgb) {
  TBitmap img(2, 1);
  img.SetPixel(0, 0, 0xFF102030);
  img.SetPixel(1, 0, 0x00000000);
  TScanLinedBMP color, mask;
  SplitARGB(img, color, mask);
  EXPECT_EQ(color.Width(), 2);
  EXPECT_EQ(color.PixelColor(0, 0), TWinColor(0x302010));
  EXPECT_EQ(mask.PixelColor(0, 0), TWinColor(0xFFFFFF));
  EXPECT_EQ(mask.PixelColor(1, 0), TWinColor(0));
}

TEST(Canvas, FillRoundRectFillsInsideAndRoundsCorners) {
  TBitmap b(40, 30);
  {
    TCanvas c(b);
    c.FillRoundRect(0, 0, 38, 28, 8, 8, 1.6f, 0, 0xFF336699);
  }
  EXPECT_EQ(b.Pixel(20, 15), 0xFF336699u);
  EXPECT_EQ(AlphaOf(b.Pixel(0, 0)), 0);  // outside the corner arc
  EXPECT_EQ(AlphaOf(b.Pixel(39, 29)), 0);
  TBitmap o(20, 20);
  {
    TCanvas c(o);
    c.FillRoundRect(0, 0, 18, 18, 0, 0, 2, 0xFFFF0000, 0);
  }
  EXPECT_EQ(AlphaOf(o.Pixel(9, 9)), 0);      // no fill
  EXPECT_GT(AlphaOf(o.Pixel(9, 0)), 100);    // the outline
}

TEST(Canvas, FillRegionClipped) {
  TBitmap b(40, 40);
  {
    TCanvas c(b);
    c.FillRegionClipped(TRegion::RoundRect(0, 0, 40, 40, 20, 20), 0xFF00FF00, TRect{0, 0, 20, 40});
  }
  EXPECT_EQ(b.Pixel(10, 20), 0xFF00FF00u);
  EXPECT_EQ(b.Pixel(30, 20), 0u);          // outside the clip
  EXPECT_EQ(AlphaOf(b.Pixel(0, 0)), 0);    // outside the rounded corner
}

TEST(Canvas, GradientDarkensTowardsTheRim) {
  TBitmap b(60, 60);
  {
    TCanvas c(b);
    TPath p = RoundRectPath(0, 0, 59, 59, 0, 0, false);
    c.GradientFillPath(p, 30, 30, 0xFFFFFFFF, 0xFF000000);
  }
  // Share of the centre colour: 1.0 at the centre, 0.8 half-way out, 0.5 at three quarters, 0.2
  // at the edge; between those it runs linearly. Pixel centres lie half a pixel inside.
  struct {
    int x;
    double share;
  } rows[] = {{29, 1.0 - 0.2 * (0.5 / 30 / 0.5)},
              {15, 1.0 - 0.2 * (14.5 / 30 / 0.5)},
              {7, 0.5},
              {0, 0.5 - 0.3 * ((29.5 / 30 - 0.75) / 0.25)}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.x);
    EXPECT_NEAR(RedOf(b.Pixel(r.x, 30)), 255 * r.share, 4);
    EXPECT_EQ(AlphaOf(b.Pixel(r.x, 30)), 255);
  }
}

TEST(Canvas, DrawImageAlpha) {
  TBitmap img(3, 3);
  img.Clear(0xFFFF0000);
  img.SetPixel(0, 0, 0xFF00FF00);
  TBitmap b(5, 5);
  {
    TCanvas c(b);
    c.DrawImageAlpha(&img, 1, 1, 3, 3, 0);
  }
  EXPECT_EQ(b.Pixel(1, 1), 0xFF00FF00u);  // first row and column kept
  EXPECT_EQ(b.Pixel(3, 3), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(0, 0), 0u);
  TBitmap t(5, 5);
  {
    TCanvas c(t);
    c.DrawImageAlpha(&img, 0, 0, 5, 5, 100);
    c.DrawImageAlpha(nullptr, 0, 0, 5, 5, 0);
  }
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(t.Pixel(x, y), 0u);
  TBitmap h(3, 3);
  {
    TCanvas c(h);
    c.DrawImageAlpha(&img, 0, 0, 3, 3, 50);
  }
  EXPECT_NEAR(AlphaOf(h.Pixel(2, 2)), 128, 1);
}

TEST(Text, FontAliasesMapToLiberationSans) {
  TFont trebuchet;  // "Trebuchet MS" 10
  TFont liberation;
  liberation.Name = "Liberation Sans";
  EXPECT_FLOAT_EQ(TextWidth(trebuchet, "Hello, world"), TextWidth(liberation, "Hello, world"));
  for (const char* name : {"Arial", "Arial Unicode MS", "MS Sans Serif"}) {
    TFont f;
    f.Name = name;
    EXPECT_FLOAT_EQ(TextWidth(f, "Hello, world"), TextWidth(liberation, "Hello, world")) << name;
  }
}

TEST(Text, MeasuresGrowWithTextAndSize) {
  TFont f;
  EXPECT_EQ(TextWidth(f, ""), 0);
  float w1 = TextWidth(f, "abc"), w2 = TextWidth(f, "abcdef");
  EXPECT_GT(w1, 5);
  EXPECT_GT(w2, w1);
  EXPECT_GT(TextWidth(f, "abc  "), w1);  // trailing spaces count
  float h = TextHeight(f, "Aq");
  EXPECT_GT(h, 10);
  EXPECT_LT(h, 25);
  EXPECT_NEAR(TextHeight(f, "A\r\nq"), 2 * h, 2);
  TFont big = f;
  big.Size = 20;
  EXPECT_GT(TextWidth(big, "abc"), 1.8f * w1);
  // Cyrillic (CP1251 bytes of "Привет") measures like ordinary text.
  EXPECT_GT(TextWidth(f, "Привет"), 20);
  // Word wrap in a narrow box makes the text taller.
  EXPECT_GT(MeasureTextHeight(f, "one two three four five six", 40), 2 * h);
}

TEST(Text, CharIndexAt) {
  TFont f;
  EXPECT_EQ(CharIndexAt(f, "", 10), 0);
  EXPECT_EQ(CharIndexAt(f, "abcdef", 10000), 6);
  EXPECT_EQ(CharIndexAt(f, "abcdef", 0), 0);
  int w3 = int(std::ceil(TextWidth(f, "abc")));
  EXPECT_EQ(CharIndexAt(f, "abcdef", w3), 3);
  TRectF r = CharacterRangeBounds(f, "abcdef", 1, 2);
  EXPECT_NEAR(r.X, TextWidth(f, "a"), 0.5);
  EXPECT_NEAR(r.X + r.W, TextWidth(f, "abc"), 0.5);
}

namespace {
TRect InkBounds(const TBitmap& b) {
  TRect r{b.Width(), b.Height(), -1, -1};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (AlphaOf(b.Pixel(x, y)) > 64) {
        r.Left = std::min(r.Left, x); r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1); r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}
}  // namespace

TEST(Text, DrawTextInRectAlignsAndClips) {
  TFont f;
  f.Size = 12;
  TBitmap left(200, 40), center(200, 40), clipped(200, 40);
  DrawTextOnBitmap(left, f, "Test", TRect{10, 0, 190, 40}, TTextStyle{.Color = 0xFF000000});
  DrawTextOnBitmap(center, f, "Test", TRect{10, 0, 190, 40},
                   TTextStyle{.Color = 0xFF000000, .Alignment = saCenter, .LineAlignment = saCenter});
  TRect l = InkBounds(left), c = InkBounds(center);
  ASSERT_GT(l.Right, l.Left);
  EXPECT_LE(l.Left, 13);
  EXPECT_GE(l.Left, 10);
  EXPECT_NEAR((c.Left + c.Right) / 2.0, 100, 3);
  EXPECT_NEAR((c.Top + c.Bottom) / 2.0, 20, 4);
  // Shift 4 with centred text moves it 2 pixels left.
  TBitmap shifted(200, 40);
  DrawTextOnBitmap(shifted, f, "Test", TRect{10, 0, 190, 40},
                   TTextStyle{.Color = 0xFF000000, .Alignment = saCenter, .LineAlignment = saCenter, .Shift = 4});
  EXPECT_NEAR(InkBounds(shifted).Left, c.Left - 2, 1);
  // Clipped to the rectangle.
  DrawTextOnBitmap(clipped, f, "A long line of text", TRect{0, 0, 30, 40},
                   TTextStyle{.Color = 0xFF000000, .Flags = kFormatNoWrap});
  EXPECT_LE(InkBounds(clipped).Right, 30);
}

// A plain line is drawn from kept glyph pictures: it must give exactly the pixels of the full
// layout, for every alignment, box, font and background, kerned pairs, clipping and the shift
// included; texts the quick way cannot take (too long for the box, line breaks) go the full way.
TEST(Text, PlainLinesGiveTheSamePixelsAsTheFullLayout) {
  TFont bold;
  bold.Bold = true;
  bold.Size = 12;
  TFont italic;
  italic.Italic = true;
  italic.Size = 9;
  TFont plain;
  TFont underlined;
  underlined.Underline = true;
  const TFont fonts[] = {plain, bold, italic, underlined};
  const char* texts[] = {"Иванов 1234", "Ёлкина Пётр", "AVAWAY Ту То Уа", "10000", "зачтено",
                         "a, b; (c) - \"d\" №5", "Факультет информационных технологий",
                         "two\rlines", " x ", "fi fl ffi"};
  constexpr auto kShortened = TStringTrimming::EllipsisCharacter;
  struct {
    TRect Rect;
    TTextStyle Style;  // its colour is set below
  } boxes[] = {
      {{8, 2, 268, 24}, {.LineAlignment = saCenter, .Trimming = kShortened, .Flags = 0x2000}},  // a record list cell
      {{3, 0, 197, 31}, {.Alignment = saCenter, .LineAlignment = saCenter}},                    // a centred caption
      {{0, 5, 201, 40}, {.Alignment = saCenter, .Shift = 4}},                                   // shifted, odd width
      {{10, 0, 190, 40}, {.Alignment = saFar, .LineAlignment = saFar}},                         // right and bottom
      {{2, 3, 60, 20}, {.LineAlignment = saCenter, .Flags = kFormatNoWrap}},                    // clipped, no wrapping
      {{2, 3, 61, 20}, {.Alignment = saCenter, .LineAlignment = saCenter, .Flags = kFormatNoWrap}},  // half pixels
      {{5, 1, 45, 39}, {.LineAlignment = saCenter, .Trimming = kShortened, .Flags = 0x2000}},   // too narrow: shortened
      {{1, 1, 190, 39}, {.Alignment = saFar, .Flags = kFormatNoWrap | kFormatNoClip}},
  };
  const TArgb colors[] = {0xFF000000, 0xFF2050A0, 0x80FF8000};
  int compared = 0;
  const std::uint64_t plainBefore = PlainLinesDrawn();
  for (TTextHint hint : {TTextHint::AntiAlias, TTextHint::SystemDefault, TTextHint::ClearTypeGridFit})
  for (const TFont& font : fonts)
    for (const char* text : texts)
      for (const auto& b : boxes)
        for (TArgb color : colors) {
          for (TArgb background : {TArgb(0), TArgb(0xFFF0F0E0)}) {
            TBitmap quick(210, 44), full(210, 44);
            quick.Clear(background);
            full.Clear(background);
            SetTextFastPath(true);
            TTextStyle style = b.Style;
            style.Color = color;
            DrawTextOnBitmap(quick, font, text, b.Rect, style, hint);
            SetTextFastPath(false);
            DrawTextOnBitmap(full, font, text, b.Rect, style, hint);
            SetTextFastPath(true);
            ++compared;
            for (int y = 0; y < full.Height(); ++y)
              for (int x = 0; x < full.Width(); ++x)
                ASSERT_EQ(quick.Row(y)[x], full.Row(y)[x])
                    << "hint " << int(hint) << " text \"" << text << "\" font " << font.Size
                    << (font.Bold ? " bold" : "") << (font.Italic ? " italic" : "") << " box " << b.Rect.Left << ","
                    << b.Rect.Top << " align " << int(b.Style.Alignment) << "/" << int(b.Style.LineAlignment)
                    << " colour " << std::hex << color << " background " << background << std::dec << " at (" << x
                    << ", " << y << ")";
          }
        }
  EXPECT_EQ(compared, 3 * 4 * 10 * 8 * 3 * 2);
  // Most of them took the quick way (not underlined, one line, fitting).
  EXPECT_GT(PlainLinesDrawn() - plainBefore, std::uint64_t(compared / 3));
}

// Plain lines are measured from the learnt glyph widths: every measure must be the full layout's.
TEST(Text, PlainLinesMeasureAsTheFullLayout) {
  TFont question;  // a question's text
  question.Italic = true;
  question.Size = 11;
  TFont caption;
  caption.Bold = true;
  caption.Size = 14;
  TFont plain;
  TFont underlined;
  underlined.Underline = true;
  const char* texts[] = {"Вопрос #12 (несколько вариантов ответа)", "Ответ 3 на вопрос 217", "AVAWAY Ту То Уа",
                         "trailing  ", " x", "a, b; (c) - \"d\" №5", "fi fl ffi", "two\rlines", "Aq", "Ёё"};
  for (TTextHint hint : {TTextHint::AntiAlias, TTextHint::SystemDefault, TTextHint::ClearTypeGridFit})
    for (const TFont& font : {question, caption, plain, underlined})
      for (const char* text : texts)
        for (float wrap : {0.0f, 40.0f, 600.0f}) {
          SCOPED_TRACE(::testing::Message() << "hint " << int(hint) << " size " << font.Size << " text \""
                                            << text << "\" wrap " << wrap);
          SetTextFastPath(false);
          const float fullWidth = TextWidth(font, text, hint), fullHeight = TextHeight(font, text, hint);
          const float fullWrapped = MeasureTextHeight(font, text, wrap, hint);
          SetTextFastPath(true);
          EXPECT_EQ(TextWidth(font, text, hint), fullWidth);
          EXPECT_EQ(TextHeight(font, text, hint), fullHeight);
          EXPECT_EQ(MeasureTextHeight(font, text, wrap, hint), fullWrapped);
        }
}

TEST(Images, LoadsPngAndJpeg) {
  std::string png = std::string(VESK_SOURCE_DIR) + "/assets/Img/Btn/add.png";
  auto img = LoadImageFile(png);
  ASSERT_TRUE(img);
  EXPECT_GT(img->Width(), 0);
  EXPECT_EQ(LoadImageFile("/nonexistent.png"), nullptr);
  // Round trip through a PNG file.
  TBitmap b(3, 2);
  b.SetPixel(2, 1, 0xFF0A0B0C);
  std::string out = std::filesystem::temp_directory_path() / "vesk_graphics_test.png";
  ASSERT_TRUE(SavePng(b, out));
  TBitmap back;
  ASSERT_TRUE(back.LoadFromFile(out));
  EXPECT_EQ(back.Pixel(2, 1), 0xFF0A0B0Cu);
  EXPECT_EQ(back.Pixel(0, 0), 0u);
  TScanLinedBMP s;
  ASSERT_TRUE(s.LoadFromFile(out));
  EXPECT_EQ(s.PixelColor(2, 1), TWinColor(0x0C0B0A));
  std::filesystem::remove(out);
}

TEST(Images, LoadsFromMemoryAndRefusesDamagedBytes) {
  // A 2 x 1 BMP, 24 bits, bottom-up: a red pixel, then a blue one; rows padded to 4 bytes.
  const unsigned char bmp[] = {
      'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,
      0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // info header
      0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};                     // B G R, B G R, padding
  TBitmap b;
  ASSERT_TRUE(b.LoadFromMemory(bmp, sizeof bmp));
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(1, 0), 0xFF0000FFu);
  for (std::size_t cut : {std::size_t(0), std::size_t(2), std::size_t(10), std::size_t(40)}) {
    SCOPED_TRACE(cut);
    TBitmap t;
    EXPECT_FALSE(t.LoadFromMemory(bmp, cut));
    EXPECT_TRUE(t.Empty());
  }
}

// The 24-bit BMPs that tests are stored with are read straight: every pixel in its place, bottom-up
// and top-down files, rows padded to four bytes, and any header size the format allows.
TEST(Images, PlainBmpsReadPixelForPixel) {
  auto colour = [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 40) << 16 | std::uint32_t(y * 70) << 8 | 0x5Au; };
  for (int header : {40, 124})
    for (bool topDown : {false, true})
      for (int w : {1, 3, 5}) {
        SCOPED_TRACE(::testing::Message() << "header " << header << (topDown ? " top-down" : " bottom-up") << " width " << w);
        const int h = 3, stride = (w * 3 + 3) & ~3;
        std::vector<unsigned char> bmp(std::size_t(14 + header + stride * h), 0);
        auto put = [&bmp](std::size_t at, std::uint32_t v, int n) {
          for (int i = 0; i < n; ++i) bmp[at + std::size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
        };
        bmp[0] = 'B';
        bmp[1] = 'M';
        put(2, std::uint32_t(bmp.size()), 4);
        put(10, std::uint32_t(14 + header), 4);
        put(14, std::uint32_t(header), 4);
        put(18, std::uint32_t(w), 4);
        put(22, std::uint32_t(topDown ? -h : h), 4);
        put(26, 1, 2);
        put(28, 24, 2);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const std::size_t at = std::size_t(14 + header + stride * (topDown ? y : h - 1 - y) + x * 3);
            const std::uint32_t c = colour(x, y);
            bmp[at] = c & 0xFF;
            bmp[at + 1] = (c >> 8) & 0xFF;
            bmp[at + 2] = (c >> 16) & 0xFF;
          }
        TBitmap b;
        ASSERT_TRUE(b.LoadFromMemory(bmp.data(), bmp.size()));
        ASSERT_EQ(b.Width(), w);
        ASSERT_EQ(b.Height(), h);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) EXPECT_EQ(b.Pixel(x, y), colour(x, y)) << "at " << x << ", " << y;
      }
}

TEST(Images, APictureClaimingAHugeSizeIsRefusedBeforeDecoding) {
  // The 2 x 1 BMP above with its size patched: a small file stating huge dimensions must not make
  // the decoder allocate for them.
  unsigned char bmp[] = {
      'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
      40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,
      0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};
  struct {
    const char* Id;
    std::uint32_t Width, Height;
    bool Loads;
  } cases[] = {
      {"as made", 2, 1, true},
      {"a side over 32768", 40000, 1, false},
      {"over 64 megapixels", 16384, 16384, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    for (int i = 0; i < 4; ++i) {
      bmp[18 + i] = static_cast<unsigned char>(c.Width >> (8 * i));
      bmp[22 + i] = static_cast<unsigned char>(c.Height >> (8 * i));
    }
    TBitmap b;
    EXPECT_EQ(b.LoadFromMemory(bmp, sizeof bmp), c.Loads);
    EXPECT_EQ(b.Empty(), !c.Loads);
  }
}
