/*
 * Builds ZIP archives from entries deflated beforehand, and reads archives back. deflatePiece
 * compresses one slice of an entry with raw deflate, primed with the bytes before it as dictionary
 * and ended by a sync flush unless it is the final slice, so the slices joined in order make one
 * deflate stream. DeflatedZipWriter::addEntry combines the pieces' CRCs and sizes, writes the
 * local header and the deflated data into m_out, and appends the matching central-directory record
 * to m_directory. finish() joins the two and adds the end record. unzip goes the other way through
 * libzip, reading every entry whole into memory.
 */
#include "platform/archive/deflated_zip.h"

#include <zip.h>
#include <zlib.h>

#include <limits>

#include "platform/archive/archive_error.h"

namespace archive {

namespace {

constexpr int kRawWindowBits = -15;  // raw deflate: ZIP keeps no zlib header
constexpr int kMemLevel = 8;
// zlib's largest window; dictionary bytes further back than this could never be referenced.
constexpr std::size_t kWindow = 32 * 1024;
constexpr quint16 kVersion = 20;  // deflate, no ZIP64
// General-purpose flag bit 11, marking the name as UTF-8.
constexpr quint16 kUtf8Names = 0x0800;
// Compression method 8 is deflate.
constexpr quint16 kDeflated = 8;
// The DOS date packs year minus 1980 in bits 9 to 15, the month in bits 5 to 8 and the day in bits
// 0 to 4: here year 0, month 1, day 1.
constexpr quint16 kDosDate1980 = (0 << 9) | (1 << 5) | 1;
// The 32-bit size and offset fields of a ZIP without ZIP64 cap every value at 4294967295.
constexpr qint64 kMax32 = std::numeric_limits<quint32>::max();

// ZIP fields are little-endian: low byte first.
void put16(QByteArray& out, quint16 value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>(value >> 8));
}

void put32(QByteArray& out, quint32 value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

// A name with any byte at or above 0x80 gets the UTF-8 flag; a pure ASCII name needs none.
bool ascii(const QByteArray& name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

DeflatedPiece deflatePiece(std::string_view bytes, std::string_view dictionary, bool last, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, kRawWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw ArchiveError("ZIP: cannot initialise the compressor");
  }
  DeflatedPiece piece;
  piece.size = static_cast<qint64>(bytes.size());
  piece.last = last;
  // crc32 with a null buffer returns the CRC's starting value.
  piece.crc = static_cast<quint32>(crc32(0L, Z_NULL, 0));
  // Keeps only the dictionary's last 32 KiB, e.g. a 40 KiB dictionary loses its first 8 KiB.
  if (dictionary.size() > kWindow) dictionary.remove_prefix(dictionary.size() - kWindow);
  if (!dictionary.empty() && deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                                                  static_cast<uInt>(dictionary.size())) != Z_OK) {
    deflateEnd(&stream);
    throw ArchiveError("ZIP: cannot set the compressor's dictionary");
  }
  // avail_in is a uInt, so the whole piece must fit one call.
  if (bytes.size() > std::numeric_limits<uInt>::max()) {
    deflateEnd(&stream);
    throw ArchiveError("ZIP: piece too large");
  }
  // deflateBound counts a finished stream; the 16 extra bytes give headroom for a flush marker,
  // and the loop below grows the buffer if even that falls short.
  const uLong bound = deflateBound(&stream, static_cast<uLong>(bytes.size())) + 16;
  piece.deflated.resize(static_cast<qsizetype>(bound));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  // A sync flush ends the piece on a byte boundary without a final block.
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  qsizetype written = 0;
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(piece.deflated.data() + written);
    stream.avail_out = static_cast<uInt>(piece.deflated.size() - written);
    const int result = deflate(&stream, flush);
    written = piece.deflated.size() - static_cast<qsizetype>(stream.avail_out);
    // Done when the final stream has ended, or, for a piece that is not last, when all input is
    // taken and output space is left over, meaning the sync flush has completed; a full output
    // buffer may still hold flush bytes, so the loop goes on.
    if (result == Z_STREAM_END || (!last && (result == Z_OK || result == Z_BUF_ERROR) && stream.avail_in == 0 && stream.avail_out > 0)) break;
    // Z_BUF_ERROR only means no progress was possible in the space given, so it leads to a larger
    // buffer rather than a failure.
    if (result != Z_OK && result != Z_BUF_ERROR) {
      deflateEnd(&stream);
      throw ArchiveError("ZIP: compression failed");
    }
    // Doubling keeps what is already written; next_out resumes at `written` on the next pass.
    piece.deflated.resize(piece.deflated.size() * 2);
  }
  // Trims the buffer down to the bytes zlib actually produced.
  piece.deflated.resize(written);
  deflateEnd(&stream);
  // The CRC covers the uncompressed bytes; crc32_z takes a size_t length.
  piece.crc = static_cast<quint32>(crc32_z(piece.crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
  return piece;
}

std::vector<ZipEntry> unzip(const QByteArray& archive) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(archive.constData(), static_cast<zip_uint64_t>(archive.size()), 0, &error);
  // Once the archive opens it owns the source, so the source is freed here only when opening
  // fails.
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!zip) {
    if (source) zip_source_free(source);
    const std::string message = std::string("ZIP: cannot read the archive: ") + zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ArchiveError(message);
  }
  zip_error_fini(&error);
  std::vector<ZipEntry> entries;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_file_t* file = nullptr;
    // An entry whose stat lacks its name or size is treated as unreadable.
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) && (stat.valid & ZIP_STAT_NAME)) {
      file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    }
    if (!file) {
      const std::string message = std::string("ZIP: cannot read an entry: ") + zip_strerror(zip);
      zip_close(zip);
      throw ArchiveError(message);
    }
    // The buffer is sized from the stat and left uninitialised for zip_fread to fill.
    ZipEntry entry{QByteArray(stat.name), QByteArray(static_cast<qsizetype>(stat.size), Qt::Uninitialized)};
    const zip_int64_t read = zip_fread(file, entry.bytes.data(), stat.size);
    zip_fclose(file);
    // A short read means the entry holds fewer bytes than its stat claims.
    if (read != static_cast<zip_int64_t>(stat.size)) {
      zip_close(zip);
      throw ArchiveError("ZIP: an entry is cut short");
    }
    entries.push_back(std::move(entry));
  }
  zip_close(zip);
  return entries;
}

void DeflatedZipWriter::addEntry(const QByteArray& name, const std::vector<DeflatedPiece>& pieces) {
  // Without the final piece the entry's deflate stream would never end.
  if (pieces.empty() || !pieces.back().last) throw ArchiveError("ZIP: an entry's deflate stream is not ended");
  quint32 crc = static_cast<quint32>(crc32(0L, Z_NULL, 0));
  qint64 size = 0;
  qint64 deflated = 0;
  for (const DeflatedPiece& piece : pieces) {
    // crc32_combine joins the CRC of the bytes so far with the piece's CRC given the piece's
    // length, without rereading data, e.g. pieces of 10 and 5 bytes give the CRC of all 15.
    crc = static_cast<quint32>(crc32_combine(crc, piece.crc, static_cast<z_off_t>(piece.size)));
    size += piece.size;
    deflated += piece.deflated.size();
  }
  const qint64 offset = m_out.size();
  // Every value must fit its 32-bit or 16-bit header field, and the count stops at 65535 entries.
  if (size > kMax32 || deflated > kMax32 || offset + deflated > kMax32 || name.size() > 0xFFFF || m_count == 0xFFFF)
    throw ArchiveError("ZIP: archive too large");
  const quint16 flags = ascii(name) ? 0 : kUtf8Names;

  // Local file header signature.
  put32(m_out, 0x04034b50);
  put16(m_out, kVersion);
  put16(m_out, flags);
  put16(m_out, kDeflated);
  put16(m_out, 0);  // time 00:00
  put16(m_out, kDosDate1980);
  put32(m_out, crc);
  put32(m_out, static_cast<quint32>(deflated));
  put32(m_out, static_cast<quint32>(size));
  put16(m_out, static_cast<quint16>(name.size()));
  put16(m_out, 0);  // no extra field
  m_out.append(name);
  // The pieces appended in order form the entry's single deflate stream.
  for (const DeflatedPiece& piece : pieces) m_out.append(piece.deflated);

  // The central-directory record repeats the local header's fields and adds where that header
  // starts.
  put32(m_directory, 0x02014b50);
  put16(m_directory, kVersion);  // made by: MS-DOS attributes
  put16(m_directory, kVersion);
  put16(m_directory, flags);
  put16(m_directory, kDeflated);
  put16(m_directory, 0);
  put16(m_directory, kDosDate1980);
  put32(m_directory, crc);
  put32(m_directory, static_cast<quint32>(deflated));
  put32(m_directory, static_cast<quint32>(size));
  put16(m_directory, static_cast<quint16>(name.size()));
  put16(m_directory, 0);  // extra field
  put16(m_directory, 0);  // comment
  put16(m_directory, 0);  // disk
  put16(m_directory, 0);  // internal attributes
  put32(m_directory, 0);  // external attributes
  // The local header's offset, taken before it was written.
  put32(m_directory, static_cast<quint32>(offset));
  m_directory.append(name);
  ++m_count;
}

QByteArray DeflatedZipWriter::finish() {
  const qint64 offset = m_out.size();
  // The central directory's size and offset must fit their 32-bit fields.
  if (offset + m_directory.size() > kMax32) throw ArchiveError("ZIP: archive too large");
  QByteArray out = std::move(m_out);
  out.append(m_directory);
  put32(out, 0x06054b50);
  // Disk numbers are zero: a single-disk archive.
  put16(out, 0);
  put16(out, 0);
  // Entries on this disk and entries in total, the same count.
  put16(out, static_cast<quint16>(m_count));
  put16(out, static_cast<quint16>(m_count));
  put32(out, static_cast<quint32>(m_directory.size()));
  put32(out, static_cast<quint32>(offset));
  put16(out, 0);  // no comment
  // Resets the writer so that it can build another archive.
  m_out.clear();
  m_directory.clear();
  m_count = 0;
  return out;
}

}  // namespace archive
