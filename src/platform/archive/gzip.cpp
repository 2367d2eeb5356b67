/*
 * Streams data through one zlib deflate state set up for gzip framing. GzipWriter keeps that state
 * behind a private struct; write() feeds input with no flush, so zlib may hold some of it back,
 * and finish() drains everything with Z_FINISH, after which write() throws. run() grows m_out by
 * one fixed chunk per deflate call and trims the unused tail after each call.
 */
#include "platform/archive/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "platform/archive/archive_error.h"

namespace archive {

namespace {

// windowBits 15 plus 16 asks zlib for a gzip header and trailer instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemLevel = 8;
// Output space added to m_out for each deflate call.
constexpr qsizetype kChunk = 256 * 1024;

}  // namespace

struct GzipWriter::State {
  z_stream stream{};
};

// If initialisation fails, the constructor throws and the destructor never runs deflateEnd on the
// half-built stream.
GzipWriter::GzipWriter(int level) : m_state(std::make_unique<State>()) {
  if (deflateInit2(&m_state->stream, level, Z_DEFLATED, kGzipWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw ArchiveError("gzip: cannot initialise the compressor");
  }
}

GzipWriter::~GzipWriter() { deflateEnd(&m_state->stream); }

void GzipWriter::write(const char* data, qsizetype size) {
  if (m_finished) throw ArchiveError("gzip: the stream has ended");
  if (size > 0) run(data, size, false);
}

QByteArray GzipWriter::finish() {
  // A second finish() adds no second trailer.
  if (!m_finished) {
    run(nullptr, 0, true);
    m_finished = true;
  }
  return std::move(m_out);
}

void GzipWriter::run(const char* data, qsizetype size, bool finish) {
  z_stream& stream = m_state->stream;
  // Avail counters are 32-bit: feed large buffers in pieces.
  constexpr qsizetype maxPiece = std::numeric_limits<uInt>::max();
  const auto* in = reinterpret_cast<const Bytef*>(data);
  qsizetype remaining = size;
  for (;;) {
    // Hands in the next slice only once zlib has taken all of the previous one.
    if (stream.avail_in == 0 && remaining > 0) {
      const qsizetype piece = std::min(remaining, maxPiece);
      stream.next_in = const_cast<Bytef*>(in);
      stream.avail_in = static_cast<uInt>(piece);
      in += piece;
      remaining -= piece;
    }
    // Z_FINISH is used only once the last slice has been handed in.
    const int flush = finish && remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
    const qsizetype before = m_out.size();
    m_out.resize(before + kChunk);
    stream.next_out = reinterpret_cast<Bytef*>(m_out.data() + before);
    stream.avail_out = static_cast<uInt>(kChunk);
    const int status = deflate(&stream, flush);
    // A full output chunk means zlib may have more to emit, so the loop must run again even when
    // all input is taken.
    const bool filled = stream.avail_out == 0;
    m_out.resize(before + kChunk - static_cast<qsizetype>(stream.avail_out));
    if (status == Z_STREAM_ERROR) throw ArchiveError("gzip: compression failed");
    if (flush == Z_FINISH) {
      if (status == Z_STREAM_END) return;
      // Finishing goes on, chunk by chunk, until zlib reports the end of the stream.
      continue;
    }
    // All input taken and the output not full: zlib keeps the rest for later.
    if (stream.avail_in == 0 && remaining == 0 && !filled) return;
  }
}

// One-shot use of the streaming writer.
QByteArray gzipCompress(const QByteArray& data, int level) {
  GzipWriter writer(level);
  writer.write(data.constData(), data.size());
  return writer.finish();
}

}  // namespace archive
