#pragma once

#include <QByteArray>
#include <QString>

#include "quillforge/models/docx_document.h"

namespace archive {
class ZipWriter;
}

namespace quillforge {

// Writes a document as a DOCX package: content types, relationships, the document,
// its styles and, when a top-level paragraph is a list, the numbering part.
class DocxGenerator {
 public:
  // fontSize in half-points; they are the styles part's document defaults.
  explicit DocxGenerator(QString fontFamily = QStringLiteral("Arial"), int fontSize = 22);

  const QString& fontFamily() const { return m_fontFamily; }
  int fontSize() const { return m_fontSize; }

  // The package's bytes. Throws archive::ArchiveError when the archive cannot be built.
  QByteArray generate(const DocxDocument& document) const;

 private:
  static void addFile(archive::ZipWriter& zip, const QString& name, const QString& text);
  static bool documentHasLists(const DocxDocument& document);

  QString m_fontFamily;
  int m_fontSize;
};

}  // namespace quillforge
