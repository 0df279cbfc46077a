// Pictures as Windows bitmap files (BMP), the form in which the program stores the pictures of
// imported tests, and the step from the 24-bit pictures read out of documents to the 32-bit
// pictures the screen draws.
#pragma once

#include <cstdint>
#include <string>

#include "platform/image/bitmap.h"

// A 24-bit bottom-up BMP file (BITMAPINFOHEADER, rows padded to 4 bytes) of the picture;
// transparent parts are laid over white. An empty picture gives an empty string.
std::string EncodeBmp24(const TBitmap& picture);
// The size in bytes of EncodeBmp24's file for a picture of that size.
std::uint64_t Bmp24FileSize(int width, int height);

// The 24-bit picture as an opaque 32-bit one.
TBitmap BitmapFromScanLined(const TScanLinedBMP& picture);
