/*
 * Packs a DocxDocument into the bytes of a DOCX zip package. generate builds each XML part as
 * text, stores it UTF-8 encoded under its package name and encodes the archive. One check for
 * top-level list paragraphs decides the content types, the document relationships and whether the
 * numbering part is written, which keeps the three consistent.
 */
#include "quillforge/docx_generator.h"

#include <algorithm>
#include <utility>

#include "platform/archive/zip_writer.h"
#include "quillforge/xml_parts/content_types_xml.h"
#include "quillforge/xml_parts/document_xml.h"
#include "quillforge/xml_parts/numbering_xml.h"
#include "quillforge/xml_parts/rels_xml.h"
#include "quillforge/xml_parts/styles_xml.h"

namespace quillforge {

DocxGenerator::DocxGenerator(QString fontFamily, int fontSize)
    : m_fontFamily(std::move(fontFamily)), m_fontSize(fontSize) {}

QByteArray DocxGenerator::generate(const DocxDocument& document) const {
  const bool hasLists = documentHasLists(document);
  const QString body = DocumentXml::generate(document);

  archive::ZipWriter zip;
  addFile(zip, QStringLiteral("[Content_Types].xml"), ContentTypesXml::generate(hasLists));
  addFile(zip, QStringLiteral("_rels/.rels"), RelsXml::generateMainRels());
  addFile(zip, QStringLiteral("word/_rels/document.xml.rels"), RelsXml::generateDocumentRels(hasLists));
  addFile(zip, QStringLiteral("word/document.xml"), body);
  // The font family and size given to the constructor become the styles part's defaults.
  addFile(zip, QStringLiteral("word/styles.xml"), StylesXml::generate(m_fontFamily, m_fontSize));
  if (hasLists) {
    addFile(zip, QStringLiteral("word/numbering.xml"), NumberingXml::generate());
  }
  return zip.encode();
}

void DocxGenerator::addFile(archive::ZipWriter& zip, const QString& name, const QString& text) {
  zip.addEntry(name, text.toUtf8());
}

// Only top-level paragraphs count: a list inside a table cell brings no numbering part.
bool DocxGenerator::documentHasLists(const DocxDocument& document) {
  // paragraphs returns a copy, so it is held once; the begin and end of two separate calls would
  // belong to different lists.
  const QList<DocxParagraph> paragraphs = document.paragraphs();
  return std::any_of(paragraphs.cbegin(), paragraphs.cend(),
                     [](const DocxParagraph& paragraph) { return paragraph.style().isList(); });
}

}  // namespace quillforge
