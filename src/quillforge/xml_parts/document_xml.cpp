/*
 * Serializes a DocxDocument into the main document part. generate opens the root with the
 * wordprocessing and drawing namespace prefixes, then writes the body's blocks in order, sending
 * each to writeParagraph or writeTable, and closes with fixed section properties. writeTable,
 * writeTableRow and writeTableCell share one width list from calculateColumnWidths, so each cell's
 * width equals its grid column. Runs are built as ready-made markup by writeRunContent and placed
 * with the writer's line(). Every element is opened and closed through the one XmlWriter, so each
 * start must be matched by an end.
 */
#include "quillforge/xml_parts/document_xml.h"

#include <algorithm>

#include "quillforge/xml_parts/namespaces.h"
#include "quillforge/xml_parts/xml_writer.h"

namespace quillforge {

namespace {

// Page geometry in twentieths of a point: US Letter, one-inch margins.
constexpr int kPageWidth = 12240;
constexpr int kPageHeight = 15840;
constexpr int kMargin = 1440;
constexpr int kHeaderFooterDistance = 720;
// Width between the margins: 12240 - 2 × 1440 = 9360 twips, which calculateColumnWidths shares out
// among table columns.
constexpr int kTextWidth = kPageWidth - 2 * kMargin;

QString number(int value) { return QString::number(value); }

}  // namespace

QString DocumentXml::generate(const DocxDocument& document) {
  XmlWriter out;
  out.start(QStringLiteral("w:document"), {{QStringLiteral("xmlns:w"), ns::kWordprocessingMain},
                                           {QStringLiteral("xmlns:r"), ns::kRelationships},
                                           {QStringLiteral("xmlns:wp"), ns::kWordprocessingDrawing},
                                           {QStringLiteral("xmlns:a"), ns::kDrawingMain},
                                           {QStringLiteral("xmlns:pic"), ns::kDrawingPicture}});
  out.start(QStringLiteral("w:body"));
  // A block holding neither a paragraph nor a table writes nothing.
  for (const DocxBlock& block : document.content()) {
    if (const auto* paragraph = std::get_if<DocxParagraph>(&block)) {
      writeParagraph(out, *paragraph);
    } else if (const auto* table = std::get_if<DocxTable>(&block)) {
      writeTable(out, *table);
    }
  }
  // The section properties follow every block, as the last child of the body.
  out.start(QStringLiteral("w:sectPr"));
  out.empty(QStringLiteral("w:pgSz"),
            {{QStringLiteral("w:w"), number(kPageWidth)}, {QStringLiteral("w:h"), number(kPageHeight)}});
  out.empty(QStringLiteral("w:pgMar"), {{QStringLiteral("w:top"), number(kMargin)},
                                        {QStringLiteral("w:right"), number(kMargin)},
                                        {QStringLiteral("w:bottom"), number(kMargin)},
                                        {QStringLiteral("w:left"), number(kMargin)},
                                        {QStringLiteral("w:header"), number(kHeaderFooterDistance)},
                                        {QStringLiteral("w:footer"), number(kHeaderFooterDistance)}});
  out.end();  // w:sectPr
  out.end();  // w:body
  out.end();  // w:document
  return out.text();
}

void DocumentXml::writeParagraph(XmlWriter& out, const DocxParagraph& paragraph) {
  const bool styled = paragraph.style() != DocxParagraphStyle::normal;
  const bool aligned = paragraph.alignment() != DocxAlignment::left;
  // The break is a property of the paragraph: a break paragraph of its own would leave
  // a blank page whenever the content before it just filled a page.
  const bool breaks = paragraph.pageBreakBefore();
  // A paragraph with no properties and no runs collapses to a single self-closing w:p.
  if (!styled && !aligned && !breaks && paragraph.runs().isEmpty()) {
    out.empty(QStringLiteral("w:p"));
    return;
  }

  out.start(QStringLiteral("w:p"));
  // The children of w:pPr are written in schema order: pStyle, then pageBreakBefore, then jc.
  if (styled || aligned || breaks) {
    out.start(QStringLiteral("w:pPr"));
    if (styled) {
      out.empty(QStringLiteral("w:pStyle"), {{QStringLiteral("w:val"), paragraph.style().styleId()}});
    }
    if (breaks) {
      out.empty(QStringLiteral("w:pageBreakBefore"));
    }
    if (aligned) {
      out.empty(QStringLiteral("w:jc"), {{QStringLiteral("w:val"), xmlValue(paragraph.alignment())}});
    }
    out.end();
  }
  for (const DocxRun& run : paragraph.runs()) {
    // Each run is a single prebuilt line, so the writer's indentation never falls inside w:t text.
    out.line(writeRunContent(run));
  }
  out.end();
}

void DocumentXml::writeTable(XmlWriter& out, const DocxTable& table) {
  // A table needs a row and a grid; word processors drop or merge one without.
  if (table.rows().isEmpty()) {
    return;
  }
  out.start(QStringLiteral("w:tbl"));
  out.start(QStringLiteral("w:tblPr"));
  out.empty(QStringLiteral("w:tblW"),
            {{QStringLiteral("w:w"), QStringLiteral("0")}, {QStringLiteral("w:type"), QStringLiteral("auto")}});
  out.start(QStringLiteral("w:tblBorders"));
  const DocxTableBorders& borders = table.borders();
  writeTableBorder(out, QStringLiteral("top"), borders.top());
  writeTableBorder(out, QStringLiteral("left"), borders.left());
  writeTableBorder(out, QStringLiteral("bottom"), borders.bottom());
  writeTableBorder(out, QStringLiteral("right"), borders.right());
  writeTableBorder(out, QStringLiteral("insideH"), borders.insideH());
  writeTableBorder(out, QStringLiteral("insideV"), borders.insideV());
  out.end();  // w:tblBorders
  out.end();  // w:tblPr

  // The same width list feeds both the grid and every cell's w:tcW, so the cells line up with the
  // grid columns.
  const QList<int> widths = calculateColumnWidths(table);
  out.start(QStringLiteral("w:tblGrid"));
  for (const int width : widths) {
    out.empty(QStringLiteral("w:gridCol"), {{QStringLiteral("w:w"), number(width)}});
  }
  out.end();
  for (const DocxTableRow& row : table.rows()) {
    writeTableRow(out, row, widths);
  }
  out.end();  // w:tbl
}

void DocumentXml::writeTableRow(XmlWriter& out, const DocxTableRow& row, const QList<int>& widths) {
  out.start(QStringLiteral("w:tr"));
  // widths always has at least one entry, because calculateColumnWidths starts its count at one,
  // so first() has a value here.
  if (row.cells().isEmpty()) {
    // A row without cells makes LibreOffice drop the table: it gets one empty cell.
    writeTableCell(out, DocxTableCell(), widths.first());
  }
  // widths.at(i) stays in range because the grid is as wide as the widest row.
  for (qsizetype i = 0; i < row.cells().size(); ++i) {
    writeTableCell(out, row.cells().at(i), widths.at(i));
  }
  out.end();
}

void DocumentXml::writeTableCell(XmlWriter& out, const DocxTableCell& cell, int width) {
  out.start(QStringLiteral("w:tc"));
  out.start(QStringLiteral("w:tcPr"));
  out.empty(QStringLiteral("w:tcW"),
            {{QStringLiteral("w:w"), number(width)}, {QStringLiteral("w:type"), QStringLiteral("dxa")}});
  out.end();
  if (cell.paragraphs().isEmpty()) {
    // A cell must end with a paragraph, or word processors refuse the table.
    out.empty(QStringLiteral("w:p"));
  }
  for (const DocxParagraph& paragraph : cell.paragraphs()) {
    writeCellParagraph(out, paragraph);
  }
  out.end();
}

void DocumentXml::writeCellParagraph(XmlWriter& out, const DocxParagraph& paragraph) {
  // Cell paragraphs are written exactly like body paragraphs, one level deeper because w:tc is
  // open.
  writeParagraph(out, paragraph);
}

QString DocumentXml::writeRunContent(const DocxRun& run) {
  QString markup = QStringLiteral("<w:r>");
  // The text is first stripped of characters XML cannot hold, then split on line feeds, with a
  // w:br before every line after the first. For "a\n\nb" the lines are "a", "" and "b", giving
  // <w:t>a</w:t><w:br/><w:t/><w:br/><w:t>b</w:t>.
  const QStringList lines = xmlSafe(run.text()).split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    if (i > 0) {
      markup += emptyElement(QStringLiteral("w:br"));
    }
    if (line.isEmpty()) {
      markup += emptyElement(QStringLiteral("w:t"));
      continue;
    }
    // Readers drop leading and trailing blanks of a text unless told to keep them.
    const bool preserve = line.startsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char(' '));
    markup += preserve ? QStringLiteral("<w:t xml:space=\"preserve\">") : QStringLiteral("<w:t>");
    markup += escapeXml(line);
    markup += QStringLiteral("</w:t>");
  }
  markup += QStringLiteral("</w:r>");
  return markup;
}

void DocumentXml::writeTableBorder(XmlWriter& out, const QString& name, const DocxBorder& border) {
  // The element name is the side with a w: prefix, for example w:insideH. The spacing from the
  // text is always zero.
  out.empty(QStringLiteral("w:") + name, {{QStringLiteral("w:val"), xmlValue(border.style())},
                                          {QStringLiteral("w:sz"), number(border.size())},
                                          {QStringLiteral("w:space"), QStringLiteral("0")},
                                          {QStringLiteral("w:color"), border.color()}});
}

QList<int> DocumentXml::calculateColumnWidths(const DocxTable& table) {
  // The grid comes from the widest row, so that no row has cells outside it; an empty
  // row counts as its one empty cell.
  qsizetype columns = 1;
  for (const DocxTableRow& row : table.rows()) {
    columns = std::max(columns, row.cells().size());
  }
  // Each column gets an equal integer share of the text width. Three columns give 9360 / 3 = 3120
  // twips each. Seven columns give 1337 each, 9359 in all, one twip short of the text width.
  return QList<int>(columns, kTextWidth / static_cast<int>(columns));
}

}  // namespace quillforge
