// Writing pictures as PNG files (screenshots, the gallery's sheets), with cairo's encoder.
#pragma once

#include <string>

#include "platform/image/bitmap.h"

// Writes `picture` as a PNG file (UTF-8 name). False on failure or for an empty picture.
bool SavePng(const TBitmap& picture, const std::string& fileName);
bool SavePng(const TScanLinedBMP& picture, const std::string& fileName);
