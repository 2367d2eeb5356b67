#include "platform/archive/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/archive/archive_error.h"

namespace archive {

namespace {

// windowBits 15 plus 16 asks zlib for a gzip header and trailer instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemLevel = 8;
constexpr qsizetype kChunk = 256 * 1024;

}  // namespace

QByteArray gzipCompress(const QByteArray& data, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, kGzipWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw ArchiveError("gzip: cannot initialise the compressor");
  }

  QByteArray out;
  // Avail counters are 32-bit: feed and drain large buffers in pieces.
  constexpr qsizetype maxPiece = std::numeric_limits<uInt>::max();
  const auto* in = reinterpret_cast<const Bytef*>(data.constData());
  qsizetype remaining = data.size();
  int status = Z_OK;
  do {
    if (stream.avail_in == 0 && remaining > 0) {
      const qsizetype piece = std::min(remaining, maxPiece);
      stream.next_in = const_cast<Bytef*>(in);
      stream.avail_in = static_cast<uInt>(piece);
      in += piece;
      remaining -= piece;
    }
    const int flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
    const qsizetype before = out.size();
    out.resize(before + kChunk);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    stream.avail_out = static_cast<uInt>(kChunk);
    status = deflate(&stream, flush);
    out.resize(before + kChunk - static_cast<qsizetype>(stream.avail_out));
    if (status == Z_STREAM_ERROR) {
      deflateEnd(&stream);
      throw ArchiveError("gzip: compression failed");
    }
  } while (status != Z_STREAM_END);

  deflateEnd(&stream);
  return out;
}

}  // namespace archive
