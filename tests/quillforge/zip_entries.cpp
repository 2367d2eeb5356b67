/*
 * Opens an in-memory archive with libzip and reads each entry's name, compression method and full
 * uncompressed bytes, in index order. Any libzip failure records a non-fatal test failure. On a
 * failure it returns the entries read so far, or nothing if the archive never opened.
 */
#include "zip_entries.h"

#include <gtest/gtest.h>
#include <zip.h>

QList<ZipEntry> readZipEntries(const QByteArray& archive) {
  zip_error_t error;
  zip_error_init(&error);
  // The source is created with freep set to 0, so libzip never frees the QByteArray's data;
  // archive must stay alive until zip_discard.
  zip_source_t* source = zip_source_buffer_create(archive.constData(),
                                                  static_cast<zip_uint64_t>(archive.size()), 0, &error);
  if (source == nullptr) {
    ADD_FAILURE() << "buffer source: " << zip_error_strerror(&error);
    zip_error_fini(&error);
    return {};
  }
  // ZIP_CHECKCONS makes libzip check the archive's consistency while opening, so a malformed
  // archive fails here rather than later.
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (zip == nullptr) {
    ADD_FAILURE() << "open: " << zip_error_strerror(&error);
    // After a failed open the source still belongs to this code and must be freed. After a
    // successful open the zip owns it, and zip_discard releases both.
    zip_source_free(source);
    zip_error_fini(&error);
    return {};
  }
  zip_error_fini(&error);

  QList<ZipEntry> entries;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, index, 0, &stat) < 0) {
      ADD_FAILURE() << "stat " << i << ": " << zip_strerror(zip);
      break;
    }
    ZipEntry entry;
    entry.name = QString::fromUtf8(stat.name);
    entry.compressionMethod = stat.comp_method;
    // Sized to the uncompressed size from the stat; a shorter read is treated as a failure below.
    entry.bytes.resize(static_cast<qsizetype>(stat.size));
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (file == nullptr) {
      ADD_FAILURE() << "open entry " << i << ": " << zip_strerror(zip);
      break;
    }
    const zip_int64_t read = zip_fread(file, entry.bytes.data(), stat.size);
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(stat.size)) {
      ADD_FAILURE() << "read entry " << i;
      break;
    }
    entries.append(entry);
  }
  // Closes the archive without writing anything back, which suits an archive opened read-only.
  zip_discard(zip);
  return entries;
}
