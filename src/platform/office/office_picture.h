// Pictures found in office documents, decoded into the 24-bit pictures the program stores.
//
// PNG, JPEG, GIF (first frame) and BMP decode; Windows metafiles (EMF, WMF: Word's usual form
// for pasted formulas and drawings), TIFF and SVG do not, and say so. Failure is an expected
// outcome here (a result with a message), not an exception.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/image/bitmap.h"

enum class TPictureFormat { Unknown, Png, Jpeg, Gif, Bmp, Emf, Wmf, Tiff, Svg };

// The format by the bytes themselves; names and content types lie too often.
TPictureFormat SniffPictureFormat(std::string_view bytes);
const char* PictureFormatName(TPictureFormat format);  // "PNG", "EMF", ... "неизвестный"
bool IsDecodable(TPictureFormat format);

struct TDecodedPicture {
  std::unique_ptr<TScanLinedBMP> Bitmap;  // null when the picture could not be decoded
  std::string Error;                      // why not; empty on success
  bool Ok() const { return Bitmap != nullptr; }
};

// A 24-bit picture of the bytes; transparent parts are laid over white, as a picture copied
// from a document looks on the page.
TDecodedPicture DecodePicture(std::string_view bytes);
