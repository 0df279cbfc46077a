// Pictures: decoded from files and from the database, blended, read pixel by pixel. Below
// the drawing layer and free of it, so that the document readers use pictures too.
//
// TBitmap: a 32-bit ARGB picture, stored premultiplied (as the platform's per-pixel alpha blend
// and cairo expect), one uint32_t per pixel, rows top to bottom. Pixel() and SetPixel() speak
// straight (non-premultiplied) ARGB.
//
// TScanLinedBMP: a 24-bit picture (3 bytes per pixel, blue-green-red) with a cache of row
// pointers, used for the screen's back buffer and the split background.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/color.h"
#include "platform/image/geometry.h"

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height);  // cleared to transparent

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  // New size; the old picture is dropped and the new one is transparent.
  void SetSize(int width, int height);
  // New size in the memory it has where that is enough; the pixels are left as they happen to
  // be, for a caller that writes every one of them next.
  void SetSizeForOverwrite(int width, int height);
  void Clear(TArgb color);  // every pixel := color

  TArgb Pixel(int x, int y) const;  // straight ARGB; 0 outside
  void SetPixel(int x, int y, TArgb color);
  std::uint32_t* Row(int y) { return data_.data() + std::size_t(y) * width_; }
  const std::uint32_t* Row(int y) const { return data_.data() + std::size_t(y) * width_; }
  std::uint32_t* Data() { return data_.data(); }
  const std::uint32_t* Data() const { return data_.data(); }
  int Stride() const { return width_ * 4; }

  // For a picture drawn in logical units at a scale (device_scale.h): device pixels per unit,
  // and where the logical origin lies inside the picture in device pixels. A canvas on the
  // picture draws through them; 1 and 0 for every other picture.
  double Scale = 1;
  double ShiftX = 0, ShiftY = 0;

  // Loads a PNG, JPEG, GIF (first frame) or BMP file (UTF-8 name). False, and the bitmap
  // unchanged, on failure, and for a picture that states more than 64 megapixels or a side over
  // 32768 (refused before decoding).
  bool LoadFromFile(const std::string& fileName);
  // The same from the bytes of such a file (a picture stored in the database).
  bool LoadFromMemory(const void* data, std::size_t size);
  // The width and height a PNG, JPEG, GIF or BMP file states, read from its header without
  // decoding it; false when the bytes are not such a file.
  static bool StatedSize(const void* data, std::size_t size, int& width, int& height);

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> data_;
};

// A picture loaded from a file, or null when the file cannot be read.
std::unique_ptr<TBitmap> LoadImageFile(const std::string& fileName);

class TScanLinedBMP {
 public:
  TScanLinedBMP() = default;  // BytesPerPixel 0, no rows
  int Width() const { return width_; }
  int Height() const { return height_; }
  // New size; drops the picture (black) and the row cache (BytesPerPixel back to 0).
  void SetSize(int width, int height);
  // Copies the settings (size) of another bitmap, not its picture.
  void Assign(const TScanLinedBMP& other) { SetSize(other.width_, other.height_); }
  // Row pointers for every row (index 0 = top); BytesPerPixel := 3.
  void CacheRows();
  std::uint8_t* ScanLine(int y) { return data_.data() + std::size_t(y) * width_ * 3; }
  const std::uint8_t* ScanLine(int y) const { return data_.data() + std::size_t(y) * width_ * 3; }
  int Stride() const { return width_ * 3; }
  const std::uint8_t* Data() const { return data_.data(); }
  // Windows colour (0x00BBGGRR) of a pixel, and its setter.
  TWinColor PixelColor(int x, int y) const;
  void SetPixelColor(int x, int y, TWinColor c);
  // Loads a PNG or JPEG drawn over transparent black (colour of fully transparent pixels is black).
  bool LoadFromFile(const std::string& fileName);
  // The picture as an opaque ARGB bitmap.
  TBitmap ToBitmap() const;

  std::vector<std::uint8_t*> Rows;
  std::uint8_t BytesPerPixel = 0;

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> data_;
};

// The platform's per-pixel alpha blend (source over, constant alpha 255, premultiplied source) of
// `sourceRect` of `source` onto `dest` at (x, y), unscaled. Pixels outside either picture are
// skipped.
void AlphaBlendBitmap(TBitmap& dest, const TBitmap& source, int x, int y, TRect sourceRect);
void AlphaBlendBitmap(TScanLinedBMP& dest, const TBitmap& source, int x, int y, TRect sourceRect);
// The same blended over `under` instead of over dest's own pixels (under has dest's size and the
// same place): a copy of under's part followed by the blend above, in one pass over the pixels.
void AlphaBlendOnto(TBitmap& dest, const TBitmap& under, const TBitmap& source, int x, int y,
                    TRect sourceRect);
void AlphaBlendOnto(TScanLinedBMP& dest, const TScanLinedBMP& under, const TBitmap& source, int x,
                    int y, TRect sourceRect);

// `sourceRect` of `source` over the same-sized part of `under` at (underX, underY), onto `dest`
// at (x, y): what blending the source over `under` and copying that part of it would give, as
// `under` is opaque there. Parts outside any of the pictures are skipped.
void AlphaBlendOver(TScanLinedBMP& dest, int x, int y, const TBitmap& source, TRect sourceRect,
                    const TBitmap& under, int underX, int underY);
// The same over one opaque colour (premultiplied, as a pixel of a TBitmap).
void AlphaBlendOverColor(TScanLinedBMP& dest, int x, int y, const TBitmap& source, TRect sourceRect,
                         std::uint32_t under);

// How many of the n pixels from `pixels` on equal the first (n >= 1): a run of one colour.
int SameColorRun(const std::uint32_t* pixels, int n);

// Straight alpha blend of `source` through the grey level of `mask` (same size as source) onto
// `dest`, offset by rows and columns: dest += round((source - dest) / 255 * grey).
void BlendThroughMask(TScanLinedBMP& dest, TScanLinedBMP& source, TScanLinedBMP& mask,
                      int rowOffset, int colOffset);

// The same limited to `area` of the destination (offsets 0); an opaque mask row part is copied.
void BlendThroughMaskArea(TScanLinedBMP& dest, TScanLinedBMP& source, TScanLinedBMP& mask, TRect area);

// Splits an ARGB picture into its colour (24-bit) and a grey picture of its alpha.
void SplitARGB(const TBitmap& image, TScanLinedBMP& colorBmp, TScanLinedBMP& maskBmp);
