/*
 * Holds TBitmap pixels as premultiplied 32-bit ARGB and TScanLinedBMP pixels as 24-bit
 * blue-green-red rows, loads PNG, JPEG and BMP through stb_image and writes PNG through cairo.
 * Pixel and SetPixel convert between straight colours and the stored premultiplied form, so
 * callers pass and receive straight ARGB. The blend functions clip a source rectangle to both
 * pictures and then composite premultiplied source-over row by row, copying opaque runs and
 * skipping transparent ones; the Onto variants draw the source over a separate under picture into
 * dest. The mask blends instead move one 24-bit picture toward another by a grey mask.
 */
#include "platform/graphics/bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// Each channel is rounded to nearest: with alpha 128, a red of 255 becomes (255*128+127)/255 =
// 128. Any fully transparent colour becomes 0, the single value the transparent-run loops look
// for.
inline std::uint32_t Premultiply(TArgb c) {
  unsigned a = AlphaOf(c);
  if (a == 255) return c;
  if (a == 0) return 0;
  auto m = [a](unsigned v) { return (v * a + 127) / 255; };
  return MakeArgb(a, m(RedOf(c)), m(GreenOf(c)), m(BlueOf(c)));
}

// The inverse of Premultiply, with rounding: alpha 128 and a stored 128 give (128*255+64)/128 =
// 255; the min clamps to 255 any channel larger than its alpha.
inline TArgb Unpremultiply(std::uint32_t p) {
  unsigned a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto u = [a](unsigned v) { return std::min(255u, (v * 255 + a / 2) / a); };
  return MakeArgb(a, u((p >> 16) & 255), u((p >> 8) & 255), u(p & 255));
}

// dest * (255 - a) / 255, rounded to nearest (there are no ties with an integer numerator).
inline unsigned Scale255(unsigned v, unsigned f) { return (v * f + 127) / 255; }

// Pictures larger than this are refused as damaged rather than allocated.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// Owns the stb buffer and frees it on every path except a null one. The buffer holds RGBA bytes,
// which are reordered into ARGB and premultiplied. Pictures of more than kMaxPixels (64 Mi pixels)
// are refused.
bool ConvertPixels(unsigned char* px, int w, int h, std::vector<std::uint32_t>& out) {
  if (!px) return false;
  if (w <= 0 || h <= 0 || (long long)w * h > kMaxPixels) {
    stbi_image_free(px);
    return false;
  }
  out.resize(std::size_t(w) * h);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char* s = px + i * 4;
    out[i] = Premultiply(MakeArgb(s[3], s[0], s[1], s[2]));
  }
  stbi_image_free(px);
  return true;
}

bool LoadPixels(const std::string& fileName, int& w, int& h, std::vector<std::uint32_t>& out) {
  int n = 0;
  unsigned char* px = stbi_load(fileName.c_str(), &w, &h, &n, 4);
  return ConvertPixels(px, w, h, out);
}

}  // namespace

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

void TBitmap::SetSize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // Negative sizes clamp to 0, giving an empty bitmap; every pixel starts as 0, transparent black.
  data_.assign(std::size_t(width_) * height_, 0u);
}

void TBitmap::Clear(TArgb color) { std::fill(data_.begin(), data_.end(), Premultiply(color)); }

TArgb TBitmap::Pixel(int x, int y) const {
  // Reads outside the picture return 0 and writes there are ignored, so callers may draw partly
  // off the edge.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return Unpremultiply(data_[std::size_t(y) * width_ + x]);
}

void TBitmap::SetPixel(int x, int y, TArgb color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  data_[std::size_t(y) * width_ + x] = Premultiply(color);
}

bool TBitmap::LoadFromFile(const std::string& fileName) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  // On failure the bitmap keeps its old size and pixels.
  if (!LoadPixels(fileName, w, h, px)) return false;
  width_ = w;
  height_ = h;
  data_ = std::move(px);
  return true;
}

bool TBitmap::LoadFromMemory(const void* data, std::size_t size) {
  // stb takes the length as an int, hence the cap at 0x7FFFFFFF bytes.
  if (!data || size == 0 || size > 0x7FFFFFFF) return false;
  int w = 0, h = 0, n = 0;
  std::vector<std::uint32_t> px;
  unsigned char* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(data), int(size), &w, &h, &n, 4);
  if (!ConvertPixels(pixels, w, h, px)) return false;
  width_ = w;
  height_ = h;
  data_ = std::move(px);
  return true;
}

bool TBitmap::SavePng(const std::string& fileName) const {
  if (Empty()) return false;
  // Cairo's ARGB32 is premultiplied native-endian 32-bit, the layout data_ already has, so the
  // pixels go through unchanged; the copy is needed because the surface takes a non-const pointer.
  std::vector<std::uint32_t> copy = data_;
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(copy.data()), CAIRO_FORMAT_ARGB32, width_, height_, width_ * 4);
  bool ok = cairo_surface_write_to_png(s, fileName.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

std::unique_ptr<TBitmap> LoadImageFile(const std::string& fileName) {
  auto b = std::make_unique<TBitmap>();
  if (!b->LoadFromFile(fileName)) return nullptr;
  return b;
}

// --- TScanLinedBMP ---------------------------------------------------------------------------

void TScanLinedBMP::SetSize(int width, int height) {
  // Zeroed bytes mean black; the row cache is dropped and BytesPerPixel 0 marks it stale, so
  // BlendThroughMask rebuilds it.
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  data_.assign(std::size_t(width_) * height_ * 3, 0);
  Rows.clear();
  BytesPerPixel = 0;
}

// The cached row pointers point into data_, so SetSize clears them whenever it reallocates.
void TScanLinedBMP::CacheRows() {
  Rows.resize(height_);
  for (int y = 0; y < height_; ++y) Rows[y] = ScanLine(y);
  BytesPerPixel = 3;
}

TWinColor TScanLinedBMP::PixelColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::uint8_t* p = ScanLine(y) + x * 3;
  // Bytes are stored blue, green, red; the returned value has red in the low byte, so stored bytes
  // 0, 0, 255 read as 0x0000FF.
  return TWinColor(p[2]) | (TWinColor(p[1]) << 8) | (TWinColor(p[0]) << 16);
}

void TScanLinedBMP::SetPixelColor(int x, int y, TWinColor c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = ScanLine(y) + x * 3;
  p[2] = c & 255;
  p[1] = (c >> 8) & 255;
  p[0] = (c >> 16) & 255;
}

bool TScanLinedBMP::LoadFromFile(const std::string& fileName) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  if (!LoadPixels(fileName, w, h, px)) return false;
  SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* d = ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Taking the premultiplied channels composites the picture over black: a white pixel with
      // alpha 128 becomes grey 128.
      std::uint32_t p = px[std::size_t(y) * w + x];  // premultiplied: over transparent black
      d[x * 3] = p & 255;
      d[x * 3 + 1] = (p >> 8) & 255;
      d[x * 3 + 2] = (p >> 16) & 255;
    }
  }
  return true;
}

bool TScanLinedBMP::SavePng(const std::string& fileName) const {
  TBitmap b(width_, height_);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* s = ScanLine(y);
    std::uint32_t* d = b.Row(y);
    // Every pixel is written opaque, so the PNG carries no transparency.
    for (int x = 0; x < width_; ++x) d[x] = MakeArgb(255, s[x * 3 + 2], s[x * 3 + 1], s[x * 3]);
  }
  return b.SavePng(fileName);
}

// --- Blending --------------------------------------------------------------------------------

namespace {
// Clips the blend of sourceRect at (x, y) to both pictures; false when nothing remains.
bool ClipBlend(int destW, int destH, int srcW, int srcH, int& x, int& y, TRect& r) {
  // r is first limited to the source. A negative x or y moves r's left or top edge inward by the
  // same amount, and then the right and bottom edges are cut to the room left in dest. E.g. a
  // source 10 wide at x = -3 on a dest 5 wide leaves r from 3 to 8, drawn at x 0.
  r = IntersectRect(r, TRect{0, 0, srcW, srcH});
  if (r.Empty()) return false;
  if (x < 0) { r.Left -= x; x = 0; }
  if (y < 0) { r.Top -= y; y = 0; }
  r.Right = std::min(r.Right, r.Left + (destW - x));
  r.Bottom = std::min(r.Bottom, r.Top + (destH - y));
  return !r.Empty();
}
}  // namespace

namespace {
// One pixel of source-over with a premultiplied source: d := s + d * (255 - a) / 255 per channel.
// An opaque source gives s and a transparent one leaves d, so the run loops below may copy and
// skip those without changing a result.
inline std::uint32_t Over(std::uint32_t sp, std::uint32_t dp) {
  // Each channel is a saturating add: source alpha 128 and red 128 over opaque white gives f = 127
  // and red 128 + (255*127+127)/255 = 255, with alpha 255.
  const unsigned f = 255 - (sp >> 24);
  const unsigned ra = std::min(255u, (sp >> 24) + Scale255(dp >> 24, f));
  const unsigned rr = std::min(255u, ((sp >> 16) & 255) + Scale255((dp >> 16) & 255, f));
  const unsigned rg = std::min(255u, ((sp >> 8) & 255) + Scale255((dp >> 8) & 255, f));
  const unsigned rb = std::min(255u, (sp & 255) + Scale255(dp & 255, f));
  return (ra << 24) | (rr << 16) | (rg << 8) | rb;
}

// Pictures are mostly long runs of opaque pixels (panels, backgrounds) or of transparent ones
// (around text): a run of either is copied or skipped whole; the pixels between are blended.
// Runs are found four pixels at a time: all four opaque when the AND of their alphas is 255, all
// four transparent when their OR is 0.
inline int OpaqueRunEnd(const std::uint32_t* s, int j, int n) {
  while (j + 4 <= n && ((s[j] & s[j + 1] & s[j + 2] & s[j + 3]) >> 24) == 255) j += 4;
  while (j < n && (s[j] >> 24) == 255) ++j;
  return j;
}

// The whole pixel is tested for zero, not just its alpha, which matches the 0 that Premultiply
// stores for every transparent colour.
inline int TransparentRunEnd(const std::uint32_t* s, int j, int n) {
  while (j + 4 <= n && (s[j] | s[j + 1] | s[j + 2] | s[j + 3]) == 0) j += 4;
  while (j < n && s[j] == 0) ++j;
  return j;
}

inline void BlendRow(std::uint32_t* d, const std::uint32_t* s, int n) {
  int i = 0;
  while (i < n) {
    int j;
    // The scan starts at i + 1 because s[i] is already classified; each branch leaves j > i, so
    // the loop always advances.
    if ((s[i] >> 24) == 255) {
      j = OpaqueRunEnd(s, i + 1, n);
      std::memcpy(d + i, s + i, std::size_t(j - i) * 4);
    } else if (s[i] == 0) {
      j = TransparentRunEnd(s, i + 1, n);
    } else {
      d[i] = Over(s[i], d[i]);
      j = i + 1;
    }
    i = j;
  }
}

// The same onto 24-bit blue-green-red pixels (taken as opaque).
inline void BlendRow24(std::uint8_t* d, const std::uint32_t* s, int n) {
  // The destination has no alpha, so only the colour part of source-over is kept: a transparent
  // source leaves the bytes alone, and the source's blue, green and red go to bytes 0, 1 and 2.
  for (int i = 0; i < n; ++i, d += 3) {
    const std::uint32_t sp = s[i];
    const unsigned a = sp >> 24;
    if (a == 255) {
      d[0] = sp & 255; d[1] = (sp >> 8) & 255; d[2] = (sp >> 16) & 255;
    } else if (sp != 0) {
      const unsigned f = 255 - a;
      d[0] = std::uint8_t(std::min(255u, (sp & 255) + Scale255(d[0], f)));
      d[1] = std::uint8_t(std::min(255u, ((sp >> 8) & 255) + Scale255(d[1], f)));
      d[2] = std::uint8_t(std::min(255u, ((sp >> 16) & 255) + Scale255(d[2], f)));
    }
  }
}
// d := s over b, for the fused copy-and-blend.
inline void BlendRowOnto(std::uint32_t* d, const std::uint32_t* b, const std::uint32_t* s, int n) {
  // Unlike BlendRow, transparent runs copy under into dest, so every dest pixel in the clipped
  // rectangle is rewritten whatever dest held before.
  int i = 0;
  while (i < n) {
    int j;
    if ((s[i] >> 24) == 255) {
      j = OpaqueRunEnd(s, i + 1, n);
      std::memcpy(d + i, s + i, std::size_t(j - i) * 4);
    } else if (s[i] == 0) {
      j = TransparentRunEnd(s, i + 1, n);
      std::memcpy(d + i, b + i, std::size_t(j - i) * 4);
    } else {
      d[i] = Over(s[i], b[i]);
      j = i + 1;
    }
    i = j;
  }
}

inline void BlendRow24Onto(std::uint8_t* d, const std::uint8_t* b, const std::uint32_t* s, int n) {
  for (int i = 0; i < n; ++i, d += 3, b += 3) {
    const std::uint32_t sp = s[i];
    const unsigned a = sp >> 24;
    if (a == 255) {
      d[0] = sp & 255; d[1] = (sp >> 8) & 255; d[2] = (sp >> 16) & 255;
    } else if (sp == 0) {
      d[0] = b[0]; d[1] = b[1]; d[2] = b[2];
    } else {
      const unsigned f = 255 - a;
      d[0] = std::uint8_t(std::min(255u, (sp & 255) + Scale255(b[0], f)));
      d[1] = std::uint8_t(std::min(255u, ((sp >> 8) & 255) + Scale255(b[1], f)));
      d[2] = std::uint8_t(std::min(255u, ((sp >> 16) & 255) + Scale255(b[2], f)));
    }
  }
}
}  // namespace

void AlphaBlendOnto(TBitmap& dest, const TBitmap& under, const TBitmap& source, int x, int y, TRect r) {
  // under is indexed with dest's rows and offsets, so it must be the same size; otherwise nothing
  // is drawn.
  if (under.Width() != dest.Width() || under.Height() != dest.Height()) return;
  if (!ClipBlend(dest.Width(), dest.Height(), source.Width(), source.Height(), x, y, r)) return;
  for (int sy = r.Top; sy < r.Bottom; ++sy) {
    const int dy = y + sy - r.Top;
    BlendRowOnto(dest.Row(dy) + x, under.Row(dy) + x, source.Row(sy) + r.Left, r.Width());
  }
}

void AlphaBlendOnto(TScanLinedBMP& dest, const TScanLinedBMP& under, const TBitmap& source, int x, int y,
                    TRect r) {
  if (under.Width() != dest.Width() || under.Height() != dest.Height()) return;
  if (!ClipBlend(dest.Width(), dest.Height(), source.Width(), source.Height(), x, y, r)) return;
  for (int sy = r.Top; sy < r.Bottom; ++sy) {
    const int dy = y + sy - r.Top;
    BlendRow24Onto(dest.ScanLine(dy) + x * 3, under.ScanLine(dy) + x * 3, source.Row(sy) + r.Left, r.Width());
  }
}

void AlphaBlendBitmap(TBitmap& dest, const TBitmap& source, int x, int y, TRect r) {
  if (!ClipBlend(dest.Width(), dest.Height(), source.Width(), source.Height(), x, y, r)) return;
  for (int sy = r.Top; sy < r.Bottom; ++sy)
    BlendRow(dest.Row(y + sy - r.Top) + x, source.Row(sy) + r.Left, r.Width());
}

void AlphaBlendBitmap(TScanLinedBMP& dest, const TBitmap& source, int x, int y, TRect r) {
  if (!ClipBlend(dest.Width(), dest.Height(), source.Width(), source.Height(), x, y, r)) return;
  for (int sy = r.Top; sy < r.Bottom; ++sy)
    BlendRow24(dest.ScanLine(y + sy - r.Top) + x * 3, source.Row(sy) + r.Left, r.Width());
}

void BlendThroughMask(TScanLinedBMP& dest, TScanLinedBMP& source, TScanLinedBMP& mask,
                      int rowOffset, int colOffset) {
  // A stale row cache (after SetSize, or never built) is rebuilt for each picture, since the loop
  // below reads rows through Rows.
  if (source.BytesPerPixel != 3 || int(source.Rows.size()) != source.Height()) source.CacheRows();
  if (mask.BytesPerPixel != 3 || int(mask.Rows.size()) != mask.Height()) mask.CacheRows();
  if (dest.BytesPerPixel != 3 || int(dest.Rows.size()) != dest.Height()) dest.CacheRows();
  const int h = std::min(source.Height(), mask.Height());
  const int w = std::min(source.Width(), mask.Width());
  for (int y = 0; y < h; ++y) {
    int dy = y + rowOffset;
    // rowOffset and colOffset shift source and mask inside dest; rows and columns outside dest are
    // skipped, e.g. colOffset -2 starts at source column 2.
    if (dy < 0 || dy > dest.Height() - 1) continue;
    const std::uint8_t* s = source.Rows[y];
    const std::uint8_t* m = mask.Rows[y];
    std::uint8_t* d = dest.Rows[dy];
    int x0 = std::max(0, -colOffset), x1 = std::min(w, dest.Width() - colOffset);
    for (int x = x0; x < x1; ++x) {
      const int i = x * 3;
      // The mask's grey level is the mean of its three bytes. 0 keeps dest, 255 copies the source,
      // and values in between move dest toward the source by a/255 of the difference, rounded to
      // nearest the same way for either sign. E.g. dest 100, source 200, a 128: n = 12800, q =
      // 12927/255 = 50, giving 150.
      const int a = (m[i] + m[i + 1] + m[i + 2]) / 3;
      std::uint8_t* dp = d + (colOffset + x) * 3;
      if (a == 0) continue;
      if (a == 255) { dp[0] = s[i]; dp[1] = s[i + 1]; dp[2] = s[i + 2]; continue; }
      for (int c = 0; c < 3; ++c) {
        int n = (int(s[i + c]) - int(dp[c])) * a;
        int q = n >= 0 ? (n + 127) / 255 : -((-n + 127) / 255);
        dp[c] = std::uint8_t(dp[c] + q);
      }
    }
  }
}

// The same mask blend with no offset: all three pictures share coordinates, area is cut to the
// smallest of them, and rows are read through ScanLine, so no row cache is needed.
void BlendThroughMaskArea(TScanLinedBMP& dest, TScanLinedBMP& source, TScanLinedBMP& mask, TRect area) {
  area = IntersectRect(area, TRect{0, 0, std::min({dest.Width(), source.Width(), mask.Width()}),
                                   std::min({dest.Height(), source.Height(), mask.Height()})});
  for (int y = area.Top; y < area.Bottom; ++y) {
    const std::uint8_t* s = source.ScanLine(y);
    const std::uint8_t* m = mask.ScanLine(y);
    std::uint8_t* d = dest.ScanLine(y);
    for (int x = area.Left; x < area.Right; ++x) {
      const int i = x * 3;
      const int a = (m[i] + m[i + 1] + m[i + 2]) / 3;
      if (a == 0) continue;
      if (a == 255) { d[i] = s[i]; d[i + 1] = s[i + 1]; d[i + 2] = s[i + 2]; continue; }
      for (int c = 0; c < 3; ++c) {
        int n = (int(s[i + c]) - int(d[i + c])) * a;
        int q = n >= 0 ? (n + 127) / 255 : -((-n + 127) / 255);
        d[i + c] = std::uint8_t(d[i + c] + q);
      }
    }
  }
}

// colorBmp gets each pixel's straight colour and maskBmp its alpha as a grey level, the form the
// mask blends read; every pixel of both is then written.
void SplitARGB(const TBitmap& image, TScanLinedBMP& colorBmp, TScanLinedBMP& maskBmp) {
  colorBmp.SetSize(image.Width(), image.Height());
  maskBmp.Assign(colorBmp);
  for (int y = 0; y < image.Height(); ++y) {
    std::uint8_t* c = colorBmp.ScanLine(y);
    std::uint8_t* m = maskBmp.ScanLine(y);
    for (int x = 0; x < image.Width(); ++x) {
      TArgb p = image.Pixel(x, y);
      c[x * 3] = BlueOf(p);
      c[x * 3 + 1] = GreenOf(p);
      c[x * 3 + 2] = RedOf(p);
      m[x * 3] = m[x * 3 + 1] = m[x * 3 + 2] = AlphaOf(p);
    }
  }
}
