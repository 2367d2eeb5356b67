#pragma once

#include <QByteArray>

namespace archive {

// The bytes as a single-member gzip stream (RFC 1952). Level 6 is zlib's own default.
// Throws ArchiveError when zlib fails.
QByteArray gzipCompress(const QByteArray& data, int level = 6);

}  // namespace archive
