#include "platform/office/deflate_pieces.h"

#include <zlib.h>

#include <algorithm>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/office/office_error.h"

namespace {

constexpr int kLevel = 6;             // zlib's usual level, as office programs write
constexpr std::size_t kWindow = 32768;  // how far back a deflate match may reach

struct TPiece {
  std::string Bytes;
  std::uint32_t Crc = 0;
  bool Failed = false;
};

// One piece as raw deflate: primed with `dictionary` (the data right before it), ended with a
// sync flush (byte-aligned, stream open) unless it is the last.
TPiece DeflatePiece(std::string_view piece, std::string_view dictionary, bool last) {
  TPiece result;
  result.Crc = std::uint32_t(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(piece.data()), piece.size()));
  z_stream stream{};
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    result.Failed = true;
    return result;
  }
  if (!dictionary.empty() &&
      deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()), uInt(dictionary.size())) != Z_OK)
    result.Failed = true;
  // deflateBound covers a finished stream; a sync flush adds its empty stored block. The buffer
  // is left unfilled: the pages deflate does not reach are never touched.
  const std::size_t capacity = deflateBound(&stream, uLong(piece.size())) + 16;
  const auto buffer = std::make_unique_for_overwrite<Bytef[]>(capacity);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
  stream.avail_in = uInt(piece.size());
  stream.next_out = buffer.get();
  stream.avail_out = uInt(capacity);
  const int status = result.Failed ? Z_STREAM_ERROR : deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  if (status != (last ? Z_STREAM_END : Z_OK) || stream.avail_in != 0 || stream.avail_out == 0) result.Failed = true;
  result.Bytes.assign(reinterpret_cast<const char*>(buffer.get()), stream.total_out);
  deflateEnd(&stream);
  return result;
}

}  // namespace

TDeflatedPart DeflateInPieces(std::string_view data, int pieces) {
  // Pieces are cut where the data allows; a piece shorter than the window would gain nothing.
  const std::size_t count =
      std::clamp<std::size_t>(std::size_t(std::max(pieces, 1)), 1, std::max<std::size_t>(1, data.size() / (4 * kWindow)));
  const std::size_t length = (data.size() + count - 1) / std::max<std::size_t>(count, 1);
  std::vector<std::future<TPiece>> others;
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t start = std::min(i * length, data.size());
    const std::string_view piece = data.substr(start, length);
    const std::string_view dictionary = data.substr(start - std::min(start, kWindow), std::min(start, kWindow));
    try {
      others.push_back(std::async(std::launch::async, DeflatePiece, piece, dictionary, i + 1 == count));
    } catch (const std::system_error&) {
      // No thread to be had: this piece is deflated here, when its turn comes.
      others.push_back(std::async(std::launch::deferred, DeflatePiece, piece, dictionary, i + 1 == count));
    }
  }
  std::vector<TPiece> done;
  done.push_back(DeflatePiece(data.substr(0, length), {}, count == 1));
  for (std::future<TPiece>& other : others) done.push_back(other.get());
  TDeflatedPart part;
  part.Size = data.size();
  std::size_t total = 0;
  for (const TPiece& piece : done) total += piece.Bytes.size();
  part.Bytes.reserve(total);
  uLong crc = crc32_z(0, nullptr, 0);
  for (std::size_t i = 0; i < done.size(); ++i) {
    if (done[i].Failed) ThrowSaveError("не удалось сжать часть файла");
    part.Bytes += done[i].Bytes;
    const std::size_t start = std::min(i * length, data.size());
    crc = crc32_combine(crc, done[i].Crc, z_off_t(std::min(length, data.size() - start)));
  }
  part.Crc = std::uint32_t(crc);
  return part;
}
