/*
 * Identifies a picture's format from its leading bytes, names it, and turns the decodable formats
 * into a 24-bit scan-lined bitmap. DecodePicture sniffs first, so a format the loader does not
 * handle gets a message naming that format without any decoding attempt. Decodable bytes go
 * through TBitmap, whose ARGB rows are then flattened over white into three bytes per pixel. Every
 * failure comes back in the result's Error with a null Bitmap.
 */
#include "platform/office/office_picture.h"

namespace {

// Input shorter than the magic gives a shorter substring that compares unequal, so short input
// never reads past its end.
bool StartsWith(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

}  // namespace

// The checks run from fixed signatures at the start to the loosest test; SVG comes last because it
// is matched by text anywhere in the first 512 bytes, not at offset zero, and BMP also needs at
// least 26 bytes.
TPictureFormat SniffPictureFormat(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n"sv)) return TPictureFormat::Png;
  if (StartsWith(bytes, "\xFF\xD8\xFF"sv)) return TPictureFormat::Jpeg;
  if (StartsWith(bytes, "GIF87a"sv) || StartsWith(bytes, "GIF89a"sv)) return TPictureFormat::Gif;
  if (StartsWith(bytes, "BM"sv) && bytes.size() >= 26) return TPictureFormat::Bmp;
  // EMF: record type 1 (EMR_HEADER), then the signature " EMF" at offset 40.
  if (StartsWith(bytes, "\x01\x00\x00\x00"sv) && bytes.size() >= 44 && bytes.substr(40, 4) == " EMF")
    return TPictureFormat::Emf;
  // WMF: a placeable header, or a plain header (type 1 or 2, header size 9 words).
  if (StartsWith(bytes, "\xD7\xCD\xC6\x9A"sv) || StartsWith(bytes, "\x01\x00\x09\x00"sv) ||
      StartsWith(bytes, "\x02\x00\x09\x00"sv))
    return TPictureFormat::Wmf;
  if (StartsWith(bytes, "II*\x00"sv) || StartsWith(bytes, "MM\x00*"sv)) return TPictureFormat::Tiff;
  const std::string_view head = bytes.substr(0, 512);
  if (head.find("<svg") != std::string_view::npos) return TPictureFormat::Svg;
  return TPictureFormat::Unknown;
}

const char* PictureFormatName(TPictureFormat format) {
  switch (format) {
    case TPictureFormat::Png: return "PNG";
    case TPictureFormat::Jpeg: return "JPEG";
    case TPictureFormat::Gif: return "GIF";
    case TPictureFormat::Bmp: return "BMP";
    case TPictureFormat::Emf: return "EMF";
    case TPictureFormat::Wmf: return "WMF";
    case TPictureFormat::Tiff: return "TIFF";
    case TPictureFormat::Svg: return "SVG";
    case TPictureFormat::Unknown: break;
  }
  // Unknown, and any value outside the enum, falls through the switch to this same name.
  return "неизвестный";
}

bool IsDecodable(TPictureFormat format) {
  return format == TPictureFormat::Png || format == TPictureFormat::Jpeg || format == TPictureFormat::Gif ||
         format == TPictureFormat::Bmp;
}

TDecodedPicture DecodePicture(std::string_view bytes) {
  TDecodedPicture result;
  const TPictureFormat format = SniffPictureFormat(bytes);
  if (!IsDecodable(format)) {
    result.Error = format == TPictureFormat::Unknown
                       ? std::string("рисунок в неизвестном формате")
                       : std::string("рисунок в формате ") + PictureFormatName(format) +
                             " не читается; вставьте его как PNG или JPEG";
    return result;
  }
  TBitmap argb;
  if (!argb.LoadFromMemory(bytes.data(), bytes.size())) {
    result.Error = std::string("рисунок ") + PictureFormatName(format) + " повреждён";
    return result;
  }
  auto picture = std::make_unique<TScanLinedBMP>();
  picture->SetSize(argb.Width(), argb.Height());
  for (int y = 0; y < argb.Height(); ++y) {
    const std::uint32_t* source = argb.Row(y);
    std::uint8_t* dest = picture->ScanLine(y);
    for (int x = 0; x < argb.Width(); ++x) {
      // Premultiplied over white: channel + (255 - alpha).
      const std::uint32_t p = source[x];
      // Bytes go out lowest channel first, blue, green, red; for example a premultiplied
      // half-transparent red with alpha 128 and red 128 gives white 127, so blue and green become
      // 127 and red 255, pink as on white paper.
      const unsigned white = 255 - (p >> 24);
      dest[3 * x + 0] = std::uint8_t((p & 255) + white);
      dest[3 * x + 1] = std::uint8_t(((p >> 8) & 255) + white);
      dest[3 * x + 2] = std::uint8_t(((p >> 16) & 255) + white);
    }
  }
  picture->CacheRows();
  result.Bitmap = std::move(picture);
  return result;
}
