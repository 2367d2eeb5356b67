/*
 * Validates slash-separated document and collection paths and dot-separated field paths, throwing
 * invalid-argument at the first broken rule. It also splits a path into its last segment and its
 * parent. The validators return the segments they split, so callers do not need to split again.
 */
#include "platform/store/paths.h"

#include "platform/store/errors.h"

namespace store::paths {

void validateId(const QString& id) {
  if (id.isEmpty()) throw invalidArgument(QStringLiteral("A document or collection identifier must not be empty."));
  if (id.contains(u'/'))
    throw invalidArgument(QStringLiteral("Identifier \"%1\" must not contain \"/\".").arg(id));
  if (id == u"." || id == u"..")
    throw invalidArgument(QStringLiteral("Identifier \"%1\" is not allowed.").arg(id));
  // The size check lets "__" and "___" through; the shortest reserved identifier is "____".
  if (id.size() >= 4 && id.startsWith(u"__") && id.endsWith(u"__"))
    throw invalidArgument(QStringLiteral("Identifier \"%1\" is reserved.").arg(id));
  // The limit counts UTF-8 bytes, not QString characters, so non-ASCII text reaches it sooner.
  if (id.toUtf8().size() > 1500) throw invalidArgument(QStringLiteral("Identifier is longer than 1500 bytes."));
}

// Segments alternate collection and document, so a document path has an even count: "users/alice"
// is a document and "users" is a collection. A leading, trailing or doubled slash, or an empty
// path, yields an empty segment that validateId rejects.
static QStringList validatePath(const QString& path, bool document) {
  const QStringList segments = path.split(u'/');
  for (const QString& s : segments) validateId(s);
  const bool even = segments.size() % 2 == 0;
  if (document != even) {
    throw invalidArgument(document
                              ? QStringLiteral("\"%1\" is not a document path.").arg(path)
                              : QStringLiteral("\"%1\" is not a collection path.").arg(path));
  }
  return segments;
}

QStringList validateDocumentPath(const QString& path) { return validatePath(path, true); }
QStringList validateCollectionPath(const QString& path) { return validatePath(path, false); }

// Only empty segments are refused, so "a..b" and ".a" throw. Since backticks are not parsed here,
// a segment can never contain a dot.
QStringList validateFieldPath(const QString& field) {
  const QStringList parts = field.split(u'.');
  for (const QString& p : parts) {
    if (p.isEmpty()) throw invalidArgument(QStringLiteral("Invalid field path \"%1\".").arg(field));
  }
  return parts;
}

QString lastSegment(const QString& path) {
  const auto i = path.lastIndexOf(u'/');
  return i < 0 ? path : path.mid(i + 1);
}

// A top-level path has no parent and yields a null QString.
QString parentPath(const QString& path) {
  const auto i = path.lastIndexOf(u'/');
  return i < 0 ? QString() : path.left(i);
}

}  // namespace store::paths
