// Deflating a large package part in pieces on two threads at once, for the packager to store as
// it is: a big report sheet is megabytes of XML, and deflating it took a third of saving.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TDeflatedPart {
  std::string Bytes;        // a raw deflate stream (no zlib header), as a zip entry stores it
  std::uint64_t Size = 0;   // of the data before deflating
  std::uint32_t Crc = 0;    // CRC-32 of the data, as the zip directory records it
};

// Raw deflate at zlib's usual level. The data is cut into pieces deflated at the same time;
// each piece after the first starts from the last 32 KB of the one before as its dictionary and
// all but the last end on a byte boundary without ending the stream, so the pieces joined are
// one stream that any inflater reads, compressed nearly as well as in one go. Throws
// OfficeError (WriteFailed) when zlib cannot start (out of memory).
TDeflatedPart DeflateInPieces(std::string_view data, int pieces = 2);
