#pragma once

#include <QString>
#include <QStringList>

namespace store::paths {

// Throws invalid-argument unless `id` can name one document or collection: not
// empty, no "/", not "." or "..", not of the reserved form __name__.
void validateId(const QString& id);
// Throws invalid-argument unless `path` is a slash-separated path of valid
// identifiers whose number of segments fits a document (even) or a collection (odd).
QStringList validateDocumentPath(const QString& path);
QStringList validateCollectionPath(const QString& path);
// Throws invalid-argument unless `field` is a field path of non-empty dotted names.
QStringList validateFieldPath(const QString& field);

QString lastSegment(const QString& path);
QString parentPath(const QString& path);

}  // namespace store::paths
