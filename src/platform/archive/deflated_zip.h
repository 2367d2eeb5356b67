#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <string_view>
#include <vector>

namespace archive {

// Part of an entry's bytes deflated on its own. Pieces deflated apart (on several
// threads) and joined in order make one deflate stream: every piece but the last
// ends on a byte boundary with no final block, and each may start from the bytes
// before it as its dictionary.
struct DeflatedPiece {
  QByteArray deflated;
  quint32 crc = 0;  // CRC-32 of the piece's own bytes
  qint64 size = 0;  // how many bytes the piece holds before compression
  bool last = false;
};

// `dictionary` is what comes right before the piece (at most its last 32 KiB count).
// Throws ArchiveError when zlib fails.
DeflatedPiece deflatePiece(std::string_view bytes, std::string_view dictionary, bool last, int level = 6);

// One entry of an archive read back: its name and its bytes.
struct ZipEntry {
  QByteArray name;
  QByteArray bytes;
};

// Every entry of a ZIP archive, in the archive's order. Throws ArchiveError when
// libzip cannot read it.
std::vector<ZipEntry> unzip(const QByteArray& archive);

// A ZIP archive whose entries come already deflated, in the order they are added;
// names are ASCII or UTF-8, dated as 1 January 1980. No ZIP64: an archive past 4 GiB
// is refused.
class DeflatedZipWriter {
 public:
  // The pieces of one entry; the last must be the stream's final one. Throws
  // ArchiveError otherwise, or when the archive grows too large.
  void addEntry(const QByteArray& name, const std::vector<DeflatedPiece>& pieces);
  // The archive's bytes; the writer is empty after.
  QByteArray finish();

 private:
  QByteArray m_out;
  QByteArray m_directory;
  quint32 m_count = 0;
};

}  // namespace archive
