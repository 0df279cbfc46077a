/*
 * Writes a picture as a 24-bit BMP file held in a string, and turns a 24-bit scan-lined picture
 * into an opaque 32-bit one. EncodeBmp24 builds the 54-byte header with PutLe, then fills the
 * padded rows bottom-up, flattening premultiplied pixels over white; Bmp24FileSize gives that same
 * length without encoding.
 */
#include "platform/image/bmp_file.h"

#include <cstdint>

namespace {

// Least significant byte first: 54 over 4 bytes gives 0x36, 0, 0, 0.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::uint64_t Bmp24FileSize(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  // Each row is 3 bytes per pixel rounded up to a multiple of 4: width 5 gives 15, padded to 16;
  // at height 2 that is 54 + 32 = 86.
  return 54 + ((std::uint64_t(width) * 3 + 3) & ~std::uint64_t(3)) * std::uint64_t(height);
}

std::string EncodeBmp24(const TBitmap& picture) {
  if (picture.Empty()) return {};
  const int width = picture.Width(), height = picture.Height();
  // The same padding as Bmp24FileSize, so the two lengths agree.
  const std::uint32_t rowBytes = (std::uint32_t(width) * 3 + 3) & ~3u;
  const std::uint32_t pixelBytes = rowBytes * std::uint32_t(height);
  std::string out;
  out.reserve(54 + pixelBytes);
  out += "BM";
  PutLe(out, 54 + pixelBytes, 4);
  PutLe(out, 0, 4);   // reserved
  PutLe(out, 54, 4);  // offset of the pixels
  PutLe(out, 40, 4);  // BITMAPINFOHEADER
  PutLe(out, std::uint32_t(width), 4);
  PutLe(out, std::uint32_t(height), 4);  // positive: bottom-up
  PutLe(out, 1, 2);                      // planes
  PutLe(out, 24, 2);                     // bits per pixel
  PutLe(out, 0, 4);                      // BI_RGB
  PutLe(out, pixelBytes, 4);
  PutLe(out, 2835, 4);  // 72 dpi, as pixels per metre
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  const std::size_t start = out.size();
  out.resize(start + pixelBytes, '\0');
  for (int y = 0; y < height; ++y) {
    // File row 0 is the picture's bottom row.
    const std::uint32_t* source = picture.Row(height - 1 - y);
    char* dest = out.data() + start + std::size_t(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      // Premultiplied over white: channel + (255 - alpha).
      const std::uint32_t p = source[x];
      // A premultiplied channel never exceeds alpha, so channel + (255 - alpha) stays within a
      // byte: alpha 128, red 64 gives 64 + 127 = 191.
      const unsigned white = 255 - (p >> 24);
      dest[3 * x + 0] = char((p & 255) + white);
      dest[3 * x + 1] = char(((p >> 8) & 255) + white);
      dest[3 * x + 2] = char(((p >> 16) & 255) + white);
    }
  }
  return out;
}

TBitmap BitmapFromScanLined(const TScanLinedBMP& picture) {
  TBitmap out(picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* source = picture.ScanLine(y);
    std::uint32_t* dest = out.Row(y);
    // Bytes blue, green, red become an ARGB pixel with alpha 255.
    for (int x = 0; x < picture.Width(); ++x)
      dest[x] = 0xFF000000u | std::uint32_t(source[3 * x + 2]) << 16 |
                std::uint32_t(source[3 * x + 1]) << 8 | source[3 * x];
  }
  return out;
}
