/*
 * Encodes the entries ZipWriter has collected with libzip, into an in-memory buffer source.
 * encode() opens a fresh archive over an empty buffer and adds each entry as a deflated file;
 * zip_close then writes the whole archive into that buffer. The extra reference taken by
 * zip_source_keep and held by SourceRef keeps the buffer alive after the close, so readAll can
 * copy it out. The fail helpers turn a libzip error into an ArchiveError, first releasing the
 * error or discarding the archive. An empty entry list bypasses libzip and returns a bare end
 * record.
 */
#include "platform/archive/zip_writer.h"

#include <zip.h>

#include <cstdio>
#include <string>

#include "platform/archive/archive_error.h"

namespace archive {

namespace {

// Releases the error before throwing, so callers must not release it again.
[[noreturn]] void fail(const char* step, zip_error_t* error) {
  std::string message = std::string("ZIP: ") + step + ": " + zip_error_strerror(error);
  zip_error_fini(error);
  throw ArchiveError(message);
}

[[noreturn]] void fail(const char* step, zip_t* zip) {
  std::string message = std::string("ZIP: ") + step + ": " + zip_strerror(zip);
  // zip_discard closes the archive without writing it.
  zip_discard(zip);
  throw ArchiveError(message);
}

// Our own reference to the in-memory source, so its bytes outlive zip_close.
class SourceRef {
 public:
  explicit SourceRef(zip_source_t* source) : m_source(source) {}
  ~SourceRef() { zip_source_free(m_source); }
  SourceRef(const SourceRef&) = delete;
  SourceRef& operator=(const SourceRef&) = delete;
  zip_source_t* get() const { return m_source; }

 private:
  zip_source_t* m_source;
};

QByteArray readAll(zip_source_t* source) {
  if (zip_source_open(source) < 0) {
    // Reopens the source, which zip_close has closed.
    fail("reopen", zip_source_error(source));
  }
  QByteArray bytes;
  // The size comes from seeking to the end; the bytes are then read from the start.
  if (zip_source_seek(source, 0, SEEK_END) == 0) {
    const zip_int64_t size = zip_source_tell(source);
    if (size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<qsizetype>(size));
      zip_int64_t done = 0;
      while (done < size) {
        const zip_int64_t n = zip_source_read(source, bytes.data() + done,
                                              static_cast<zip_uint64_t>(size - done));
        // A read of zero bytes or an error stops the loop, and the size check below then fails.
        if (n <= 0) {
          break;
        }
        done += n;
      }
      if (done == size) {
        zip_source_close(source);
        return bytes;
      }
    }
  }
  zip_source_close(source);
  fail("read back", zip_source_error(source));
}

// libzip removes an archive that ends up with no entries; an empty archive is just
// its end-of-central-directory record.
QByteArray emptyArchive() {
  // 22 bytes: the end record's signature, then zero counts, sizes, offsets and comment length.
  QByteArray bytes(22, '\0');
  bytes[0] = 'P';
  bytes[1] = 'K';
  bytes[2] = '\x05';
  bytes[3] = '\x06';
  return bytes;
}

}  // namespace

void ZipWriter::addEntry(const QString& name, const QByteArray& bytes) {
  // A linear scan; names are compared exactly as QStrings.
  for (const Entry& entry : m_entries) {
    if (entry.name == name) {
      throw ArchiveError("ZIP: duplicate entry " + name.toStdString());
    }
  }
  m_entries.append({name, bytes});
}

QByteArray ZipWriter::encode() const {
  if (m_entries.isEmpty()) {
    return emptyArchive();
  }

  zip_error_t error;
  zip_error_init(&error);
  // A null buffer of size 0 gives an empty source for libzip to write the archive into.
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (source == nullptr) {
    fail("create buffer", &error);
  }
  zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  if (zip == nullptr) {
    // The archive never took the source, so it is freed here.
    zip_source_free(source);
    fail("open", &error);
  }
  zip_error_fini(&error);
  // The extra reference comes before SourceRef, so SourceRef's free drops only that reference and
  // the source outlives zip_close.
  zip_source_keep(source);
  const SourceRef ref(source);

  for (const Entry& entry : m_entries) {
    // The entry's bytes are read only at zip_close; m_entries keeps them alive.
    zip_source_t* data = zip_source_buffer(zip, entry.bytes.constData(),
                                           static_cast<zip_uint64_t>(entry.bytes.size()), 0);
    if (data == nullptr) {
      fail("entry source", zip);
    }
    const QByteArray name = entry.name.toUtf8();
    const zip_int64_t index = zip_file_add(zip, name.constData(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add failed, so it did not take the entry's source, which is freed here.
      zip_source_free(data);
      fail("add entry", zip);
    }
    // Flag 0 leaves the deflate level at libzip's default.
    if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) < 0) {
      fail("set compression", zip);
    }
  }

  // zip_close writes the whole archive; if it fails the archive is still open, and fail discards
  // it.
  if (zip_close(zip) < 0) {
    fail("close", zip);
  }
  return readAll(ref.get());
}

}  // namespace archive
