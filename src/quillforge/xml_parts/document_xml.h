#pragma once

#include <QList>
#include <QString>

#include "quillforge/models/docx_document.h"

namespace quillforge {

class XmlWriter;

// "word/document.xml": the body's blocks in order, then the section properties of a
// US Letter page with one-inch margins.
class DocumentXml {
 public:
  static QString generate(const DocxDocument& document);

  // One paragraph at the writer's current depth; a page break before it is one of its
  // properties.
  static void writeParagraph(XmlWriter& out, const DocxParagraph& paragraph);

 private:
  // Nothing for a table without rows; otherwise always a grid, as wide as the widest row.
  static void writeTable(XmlWriter& out, const DocxTable& table);
  static void writeTableRow(XmlWriter& out, const DocxTableRow& row, const QList<int>& widths);
  static void writeTableCell(XmlWriter& out, const DocxTableCell& cell, int width);
  static void writeCellParagraph(XmlWriter& out, const DocxParagraph& paragraph);
  static QString writeRunContent(const DocxRun& run);
  static void writeTableBorder(XmlWriter& out, const QString& name, const DocxBorder& border);
  static QList<int> calculateColumnWidths(const DocxTable& table);
};

}  // namespace quillforge
