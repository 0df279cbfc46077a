#include "platform/image/bitmap.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text/regular_file.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

inline std::uint32_t Premultiply(TArgb c) {
  unsigned a = AlphaOf(c);
  if (a == 255) return c;
  if (a == 0) return 0;
  auto m = [a](unsigned v) { return (v * a + 127) / 255; };
  return MakeArgb(a, m(RedOf(c)), m(GreenOf(c)), m(BlueOf(c)));
}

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

// A picture file states its own size; one that claims more than this is refused before it is
// decoded, so a small hostile file cannot make the decoder allocate gigabytes.
constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;
constexpr int kMaxImageSide = 32768;
bool SizeAllowed(int w, int h) {
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && (long long)w * h <= kMaxImagePixels;
}

}  // namespace

bool TBitmap::StatedSize(const void* data, std::size_t size, int& width, int& height) {
  int channels = 0;
  if (size > std::size_t(INT_MAX)) return false;
  return stbi_info_from_memory(static_cast<const stbi_uc*>(data), int(size), &width, &height, &channels) != 0;
}

namespace {

bool LoadPixels(const std::string& fileName, int& w, int& h, std::vector<std::uint32_t>& out) {
  int n = 0;
  if (!stbi_info(fileName.c_str(), &w, &h, &n) || !SizeAllowed(w, h)) return false;
  unsigned char* px = stbi_load(fileName.c_str(), &w, &h, &n, 4);
  return ConvertPixels(px, w, h, out);
}

}  // namespace

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

void TBitmap::SetSize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  data_.assign(std::size_t(width_) * height_, 0u);
}

void TBitmap::SetSizeForOverwrite(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  data_.resize(std::size_t(width_) * height_);
}

void TBitmap::Clear(TArgb color) { std::fill(data_.begin(), data_.end(), Premultiply(color)); }

TArgb TBitmap::Pixel(int x, int y) const {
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
  // Only a regular file: the decoder would wait for ever on a FIFO.
  if (KindOfFile(fileName) != TFileKind::Regular || !LoadPixels(fileName, w, h, px)) return false;
  width_ = w;
  height_ = h;
  data_ = std::move(px);
  return true;
}

namespace {
// The usual picture of a stored test, an uncompressed 24-bit BMP whose rows are all there, read
// straight into opaque pixels (what the general decoder gives for it, without its copies); false
// for anything else, which the general decoder then reads.
bool ReadPlainBmp(const unsigned char* b, std::size_t size, int& w, int& h, std::vector<std::uint32_t>& out) {
  auto u16 = [b](std::size_t at) { return unsigned(b[at]) | unsigned(b[at + 1]) << 8; };
  auto u32 = [b](std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
  };
  if (size < 54 || b[0] != 'B' || b[1] != 'M') return false;
  const std::uint32_t offset = u32(10), header = u32(14);
  if (header != 40 && header != 108 && header != 124) return false;
  const auto width = std::int32_t(u32(18)), height = std::int32_t(u32(22));
  if (u16(26) != 1 || u16(28) != 24 || u32(30) != 0) return false;  // one plane, 24 bits, no compression
  if (width <= 0 || height == 0 || height == INT32_MIN || !SizeAllowed(width, std::abs(height))) return false;
  w = width;
  h = std::abs(height);
  const std::size_t stride = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
  if (offset < 14 + header || offset > size || (size - offset) / stride < std::size_t(h)) return false;
  out.resize(std::size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = b + offset + stride * std::size_t(height > 0 ? h - 1 - y : y);  // bottom-up unless negative
    std::uint32_t* target = out.data() + std::size_t(y) * w;
    for (int x = 0; x < w; ++x, row += 3)
      target[x] = 0xFF000000u | std::uint32_t(row[2]) << 16 | std::uint32_t(row[1]) << 8 | row[0];
  }
  return true;
}
}  // namespace

bool TBitmap::LoadFromMemory(const void* data, std::size_t size) {
  if (!data || size == 0 || size > 0x7FFFFFFF) return false;
  int w = 0, h = 0, n = 0;
  std::vector<std::uint32_t> px;
  const auto* bytes = static_cast<const stbi_uc*>(data);
  if (ReadPlainBmp(bytes, size, w, h, px)) {
    width_ = w;
    height_ = h;
    data_ = std::move(px);
    return true;
  }
  if (!stbi_info_from_memory(bytes, int(size), &w, &h, &n) || !SizeAllowed(w, h)) return false;
  unsigned char* pixels = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
  if (!ConvertPixels(pixels, w, h, px)) return false;
  width_ = w;
  height_ = h;
  data_ = std::move(px);
  return true;
}

std::unique_ptr<TBitmap> LoadImageFile(const std::string& fileName) {
  auto b = std::make_unique<TBitmap>();
  if (!b->LoadFromFile(fileName)) return nullptr;
  return b;
}

// --- TScanLinedBMP ---------------------------------------------------------------------------

void TScanLinedBMP::SetSize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  data_.assign(std::size_t(width_) * height_ * 3, 0);
  Rows.clear();
  BytesPerPixel = 0;
}

void TScanLinedBMP::CacheRows() {
  Rows.resize(height_);
  for (int y = 0; y < height_; ++y) Rows[y] = ScanLine(y);
  BytesPerPixel = 3;
}

TWinColor TScanLinedBMP::PixelColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return TWinColor(0);
  const std::uint8_t* p = ScanLine(y) + x * 3;
  return TWinColor(std::uint32_t(p[2]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[0]) << 16));
}

void TScanLinedBMP::SetPixelColor(int x, int y, TWinColor c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = ScanLine(y) + x * 3;
  p[2] = c.Value & 255;
  p[1] = (c.Value >> 8) & 255;
  p[0] = (c.Value >> 16) & 255;
}

bool TScanLinedBMP::LoadFromFile(const std::string& fileName) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  // Only a regular file: the decoder would wait for ever on a FIFO.
  if (KindOfFile(fileName) != TFileKind::Regular || !LoadPixels(fileName, w, h, px)) return false;
  SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* d = ScanLine(y);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = px[std::size_t(y) * w + x];  // premultiplied: over transparent black
      d[x * 3] = p & 255;
      d[x * 3 + 1] = (p >> 8) & 255;
      d[x * 3 + 2] = (p >> 16) & 255;
    }
  }
  return true;
}

TBitmap TScanLinedBMP::ToBitmap() const {
  TBitmap b(width_, height_);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* s = ScanLine(y);
    std::uint32_t* d = b.Row(y);
    for (int x = 0; x < width_; ++x) d[x] = MakeArgb(255, s[x * 3 + 2], s[x * 3 + 1], s[x * 3]);
  }
  return b;
}

// --- Blending --------------------------------------------------------------------------------

namespace {
// Clips the blend of sourceRect at (x, y) to both pictures; false when nothing remains.
bool ClipBlend(int destW, int destH, int srcW, int srcH, int& x, int& y, TRect& r) {
  r = IntersectRect(r, TRect{0, 0, srcW, srcH});
  if (r.Empty()) return false;
  if (x < 0) { r.Left -= x; x = 0; }
  if (y < 0) { r.Top -= y; y = 0; }
  r.Right = std::min(r.Right, r.Left + (destW - x));
  r.Bottom = std::min(r.Bottom, r.Top + (destH - y));
  return !r.Empty();
}

// One pixel of source-over with a premultiplied source: d := s + d * (255 - a) / 255 per channel,
// rounded to nearest and capped at 255 (a source that is not premultiplied can pass it). An
// opaque source gives s and a transparent one leaves d.
inline std::uint32_t Over(std::uint32_t sp, std::uint32_t dp) {
  const unsigned f = 255 - (sp >> 24);
  const unsigned ra = std::min(255u, (sp >> 24) + Scale255(dp >> 24, f));
  const unsigned rr = std::min(255u, ((sp >> 16) & 255) + Scale255((dp >> 16) & 255, f));
  const unsigned rg = std::min(255u, ((sp >> 8) & 255) + Scale255((dp >> 8) & 255, f));
  const unsigned rb = std::min(255u, (sp & 255) + Scale255(dp & 255, f));
  return (ra << 24) | (rr << 16) | (rg << 8) | rb;
}

// A 24-bit pixel (blue, green, red bytes) as the low three bytes of a 32-bit one, and back.
inline std::uint32_t Load24(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
}
inline void Store24(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
}

#if defined(__SSE2__)
// Four pixels at a time with SSE2, which every x86-64 processor has. The results are the scalar
// Over's bit for bit: each channel is widened to 16 bits, where t = d * (255 - a) + 128 fits, and
// (t * 257) >> 16, which is (t + (t >> 8)) >> 8, equals (d * (255 - a) + 127) / 255 for every d
// and a; adding s stays below 511 and the pack back to bytes caps the sum at 255.
inline __m128i Over4(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i c128 = _mm_set1_epi16(128);
  const __m128i c257 = _mm_set1_epi16(257);
  auto half = [&](__m128i s16, __m128i d16) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);  // alpha of each pixel
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(c255, a)), c128);
    return _mm_add_epi16(_mm_mulhi_epu16(t, c257), s16);
  };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                          half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
}

inline __m128i Load4(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(std::uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// All four pixels opaque (alpha 255), and all four zero.
inline bool Opaque4(__m128i s) {
  const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha)) == 0xFFFF;
}
inline bool Transparent4(__m128i s) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) == 0xFFFF;
}

// Four 24-bit pixels (12 bytes) as four 32-bit ones with alpha 0, and the colours of four 32-bit
// pixels written as 12 bytes. Each half of the register holds two pixels: as 6 packed bytes in
// memory, as two 32-bit values in the register.
inline __m128i Load24x4(const std::uint8_t* p) {
  std::uint32_t last;
  std::memcpy(&last, p + 8, 4);
  const __m128i bytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                           _mm_cvtsi32_si128(int(last)));  // bytes 0-7, 8-11
  const __m128i pairs = _mm_unpacklo_epi64(bytes, _mm_srli_si128(bytes, 6));  // bytes 0-5, 6-11
  const __m128i first = _mm_and_si128(pairs, _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF));
  const __m128i second = _mm_and_si128(_mm_slli_epi64(pairs, 8), _mm_set_epi32(0xFFFFFF, 0, 0xFFFFFF, 0));
  return _mm_or_si128(first, second);
}

inline void Store24x4(std::uint8_t* p, __m128i v) {
  const __m128i first = _mm_and_si128(v, _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF));
  const __m128i second =
      _mm_and_si128(_mm_srli_epi64(v, 8), _mm_set_epi32(0xFFFF, int(0xFF000000u), 0xFFFF, int(0xFF000000u)));
  const __m128i pairs = _mm_or_si128(first, second);  // 6 bytes in each half
  const __m128i packed = _mm_or_si128(_mm_move_epi64(pairs), _mm_slli_si128(_mm_srli_si128(pairs, 8), 6));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
  const std::uint32_t last = std::uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
  std::memcpy(p + 8, &last, 4);
}
#endif

// d := s over b for n pixels; b may be d itself. Pictures are mostly runs of opaque pixels
// (panels, backgrounds) or of transparent ones (around text): four such pixels are copied or
// skipped whole, other groups of four are blended together.
inline void BlendRowOnto(std::uint32_t* d, const std::uint32_t* b, const std::uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  if (n >= 4) {
    // A row that is not a multiple of four ends with a group overlapping the one before; it is
    // worked out from the pixels as they are now, before that group is written (b may be d).
    const int last = n - 4;
    const __m128i lastS = Load4(s + last);
    const __m128i lastD = Opaque4(lastS) ? lastS : Over4(lastS, Load4(b + last));
    for (; i + 4 <= n; i += 4) {
      const __m128i sv = Load4(s + i);
      if (Opaque4(sv)) {
        Store4(d + i, sv);
      } else if (Transparent4(sv)) {
        if (d != b) Store4(d + i, Load4(b + i));
      } else {
        Store4(d + i, Over4(sv, Load4(b + i)));
      }
    }
    if (i < n) Store4(d + last, lastD);
    return;
  }
#endif
  for (; i < n; ++i) d[i] = Over(s[i], b[i]);
}

inline void BlendRow(std::uint32_t* d, const std::uint32_t* s, int n) { BlendRowOnto(d, d, s, n); }

// The same onto 24-bit blue-green-red pixels (taken as opaque); b may be d itself.
inline void BlendRow24Onto(std::uint8_t* d, const std::uint8_t* b, const std::uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  if (n >= 4) {
    const int last = n - 4;  // the overlapping last group, as in BlendRowOnto
    const __m128i lastS = Load4(s + last);
    const __m128i lastD = Opaque4(lastS) ? lastS : Over4(lastS, Load24x4(b + last * 3));
    for (; i + 4 <= n; i += 4) {
      const __m128i sv = Load4(s + i);
      if (Opaque4(sv)) {
        Store24x4(d + i * 3, sv);
      } else if (Transparent4(sv)) {
        if (d != b) std::memcpy(d + i * 3, b + i * 3, 12);
      } else {
        Store24x4(d + i * 3, Over4(sv, Load24x4(b + i * 3)));
      }
    }
    if (i < n) Store24x4(d + last * 3, lastD);
    return;
  }
#endif
  for (; i < n; ++i) Store24(d + i * 3, Over(s[i], Load24(b + i * 3)));
}

inline void BlendRow24(std::uint8_t* d, const std::uint32_t* s, int n) { BlendRow24Onto(d, d, s, n); }

// d := s over the opaque colour c (premultiplied) for n pixels, in one pass: a clear group of
// four takes the colour, an opaque one the source.
inline void BlendRow24OverColor(std::uint8_t* d, std::uint32_t c, const std::uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i under = _mm_set1_epi32(int(c));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load4(s + i);
    if (Opaque4(sv)) Store24x4(d + i * 3, sv);
    else if (Transparent4(sv)) Store24x4(d + i * 3, under);
    else Store24x4(d + i * 3, Over4(sv, under));
  }
#endif
  for (; i < n; ++i) Store24(d + i * 3, Over(s[i], c));
}

}  // namespace

void AlphaBlendOnto(TBitmap& dest, const TBitmap& under, const TBitmap& source, int x, int y, TRect r) {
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

namespace {
// The rows of `r` of the source, blended over the rows underRow(source row) hands (opaque), into
// the 24-bit picture moved by (dx, dy). `r` is clipped to the source and the destination already.
template <class UnderRow>
void BlendOverInto24(TScanLinedBMP& dest, int dx, int dy, const TBitmap& source, const TRect& r,
                     UnderRow underRow) {
  static thread_local std::vector<std::uint32_t> row;
  row.resize(std::size_t(r.Width()));
  for (int sy = r.Top; sy < r.Bottom; ++sy) {
    BlendRowOnto(row.data(), underRow(sy), source.Row(sy) + r.Left, r.Width());
    BlendRow24(dest.ScanLine(sy + dy) + (r.Left + dx) * 3, row.data(), r.Width());
  }
}

// `r` cut to the source and to the destination that it lands on moved by (dx, dy).
TRect ClipToSourceAndDest(TRect r, const TBitmap& source, const TScanLinedBMP& dest, int dx, int dy) {
  r = IntersectRect(r, TRect{0, 0, source.Width(), source.Height()});
  return IntersectRect(r, TRect{-dx, -dy, dest.Width() - dx, dest.Height() - dy});
}
}  // namespace

void AlphaBlendOver(TScanLinedBMP& dest, int x, int y, const TBitmap& source, TRect r, const TBitmap& under,
                    int underX, int underY) {
  // Clipped to the source, the destination and the picture underneath, all moving together.
  const int dx = x - r.Left, dy = y - r.Top, ux = underX - r.Left, uy = underY - r.Top;
  r = IntersectRect(ClipToSourceAndDest(r, source, dest, dx, dy),
                    TRect{-ux, -uy, under.Width() - ux, under.Height() - uy});
  if (r.Empty()) return;
  BlendOverInto24(dest, dx, dy, source, r, [&](int sy) { return under.Row(sy + uy) + r.Left + ux; });
}

void AlphaBlendOverColor(TScanLinedBMP& dest, int x, int y, const TBitmap& source, TRect r, std::uint32_t under) {
  const int dx = x - r.Left, dy = y - r.Top;
  r = ClipToSourceAndDest(r, source, dest, dx, dy);
  if (r.Empty()) return;
  for (int sy = r.Top; sy < r.Bottom; ++sy)
    BlendRow24OverColor(dest.ScanLine(sy + dy) + (r.Left + dx) * 3, under, source.Row(sy) + r.Left, r.Width());
}

int SameColorRun(const std::uint32_t* pixels, int n) {
  int end = 1;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi32(int(pixels[0]));
  while (end + 4 <= n && _mm_movemask_epi8(_mm_cmpeq_epi32(Load4(pixels + end), first)) == 0xFFFF) end += 4;
#endif
  while (end < n && pixels[end] == pixels[0]) ++end;
  return end;
}

void AlphaBlendBitmap(TBitmap& dest, const TBitmap& source, int x, int y, TRect r) {
  if (!ClipBlend(dest.Width(), dest.Height(), source.Width(), source.Height(), x, y, r)) return;
  for (int sy = r.Top; sy < r.Bottom; ++sy) {
    const int dy = y + sy - r.Top;
    BlendRow(dest.Row(dy) + x, source.Row(sy) + r.Left, r.Width());
  }
}

void AlphaBlendBitmap(TScanLinedBMP& dest, const TBitmap& source, int x, int y, TRect r) {
  if (!ClipBlend(dest.Width(), dest.Height(), source.Width(), source.Height(), x, y, r)) return;
  for (int sy = r.Top; sy < r.Bottom; ++sy) {
    const int dy = y + sy - r.Top;
    BlendRow24(dest.ScanLine(dy) + x * 3, source.Row(sy) + r.Left, r.Width());
  }
}

void BlendThroughMask(TScanLinedBMP& dest, TScanLinedBMP& source, TScanLinedBMP& mask,
                      int rowOffset, int colOffset) {
  if (source.BytesPerPixel != 3 || int(source.Rows.size()) != source.Height()) source.CacheRows();
  if (mask.BytesPerPixel != 3 || int(mask.Rows.size()) != mask.Height()) mask.CacheRows();
  if (dest.BytesPerPixel != 3 || int(dest.Rows.size()) != dest.Height()) dest.CacheRows();
  const int h = std::min(source.Height(), mask.Height());
  const int w = std::min(source.Width(), mask.Width());
  for (int y = 0; y < h; ++y) {
    int dy = y + rowOffset;
    if (dy < 0 || dy > dest.Height() - 1) continue;
    const std::uint8_t* s = source.Rows[y];
    const std::uint8_t* m = mask.Rows[y];
    std::uint8_t* d = dest.Rows[dy];
    int x0 = std::max(0, -colOffset), x1 = std::min(w, dest.Width() - colOffset);
    for (int x = x0; x < x1; ++x) {
      const int i = x * 3;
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
