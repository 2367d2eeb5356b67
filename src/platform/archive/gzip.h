#pragma once

#include <QByteArray>
#include <memory>

namespace archive {

// A single-member gzip stream (RFC 1952) built piece by piece, so that a large text
// need never be held whole before it is compressed. Throws ArchiveError when zlib fails.
class GzipWriter {
 public:
  // Level 6 is zlib's own default.
  explicit GzipWriter(int level = 6);
  ~GzipWriter();
  GzipWriter(const GzipWriter&) = delete;
  GzipWriter& operator=(const GzipWriter&) = delete;

  void write(const char* data, qsizetype size);
  // Ends the stream and returns every compressed byte.
  QByteArray finish();

 private:
  struct State;
  void run(const char* data, qsizetype size, bool finish);
  std::unique_ptr<State> m_state;
  QByteArray m_out;
  bool m_finished = false;
};

// The bytes as a single-member gzip stream.
QByteArray gzipCompress(const QByteArray& data, int level = 6);

}  // namespace archive
