/*
 * Encodes a picture as a PNG file by wrapping a copy of its pixels in a cairo ARGB32 image surface
 * and having cairo write it. The scan-lined overload converts to a TBitmap first.
 */
#include "platform/graphics/png_file.h"

#include <cairo.h>

#include <vector>

bool SavePng(const TBitmap& picture, const std::string& fileName) {
  if (picture.Empty()) return false;
  // cairo writes from memory it may touch; the picture stays as it is.
  std::vector<std::uint32_t> copy(picture.Data(), picture.Data() + std::size_t(picture.Width()) * picture.Height());
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(copy.data()), CAIRO_FORMAT_ARGB32, picture.Width(), picture.Height(),
      picture.Stride());
  const bool ok = cairo_surface_write_to_png(surface, fileName.c_str()) == CAIRO_STATUS_SUCCESS;
  // The surface is released whether or not the write succeeded, and the vector copy still exists
  // at this point.
  cairo_surface_destroy(surface);
  return ok;
}

bool SavePng(const TScanLinedBMP& picture, const std::string& fileName) {
  return SavePng(picture.ToBitmap(), fileName);
}
