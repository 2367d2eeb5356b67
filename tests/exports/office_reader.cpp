/*
 * Reads .xlsx and .docx packages produced by the code under test back into plain Sheet and
 * Document values, so tests compare contents rather than bytes. Both entry points first unzip the
 * package into a name-to-bytes hash. readWorkbook takes the sheet order from workbook.xml,
 * resolves each sheet's part through the relationship ids in workbook.xml.rels, and reads the
 * shared strings once for every readSheet call. readDocument walks document.xml with a depth
 * counter and turns each direct child of the body into a Block. Malformed XML is reported as a
 * non-fatal gtest failure naming the part, so reading still returns what it got.
 */
#include "office_reader.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QXmlStreamReader>

#include "zip_entries.h"

namespace office {

namespace {

QHash<QString, QByteArray> entriesOf(const QByteArray& package) {
  QHash<QString, QByteArray> entries;
  // QHash::insert replaces, so for a repeated name the last entry wins.
  for (const ZipEntry& entry : readZipEntries(package)) entries.insert(entry.name, entry.bytes);
  return entries;
}

void expectWellFormed(const QXmlStreamReader& reader, const QString& part) {
  // EXPECT rather than ASSERT, so the caller still returns what it read.
  EXPECT_FALSE(reader.hasError()) << part.toStdString() << ": " << reader.errorString().toStdString();
}

// The texts of every <t> inside each <si>, one string per item.
QStringList sharedStrings(const QByteArray& xml) {
  QStringList strings;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    // A new string starts at each <si>, and every <t> inside it (for example several rich-text
    // runs) is appended to it; a <t> seen before any <si> is ignored.
    if (reader.name() == QLatin1String("si")) strings.append(QString());
    if (reader.name() == QLatin1String("t") && !strings.isEmpty()) strings.last() += reader.readElementText();
  }
  expectWellFormed(reader, "sharedStrings");
  return strings;
}

// "AB12" gives column 27 (from 0).
int columnOf(QStringView reference) {
  // Letters are read as base 26 with no zero digit until the first non-letter: for "AB12", A gives
  // 1 and B gives 1 × 26 + 2 = 28, and subtracting one gives 27. Only uppercase letters give the
  // right value; a reference with no letters gives -1.
  int column = 0;
  for (const QChar c : reference) {
    if (!c.isLetter()) break;
    column = column * 26 + (c.unicode() - 'A' + 1);
  }
  return column - 1;
}

// row, column and type carry over from the latest <row> and <c> starts to the value element read
// after them.
void readSheet(const QByteArray& xml, const QStringList& strings, Sheet& sheet) {
  QXmlStreamReader reader(xml);
  int row = -1;
  int column = -1;
  QString type;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == QLatin1String("col")) {
      // min and max are 1-based and inclusive: min="1" max="2" sets the widths of columns 0 and 1.
      const int first = attributes.value("min").toInt() - 1;
      const int last = attributes.value("max").toInt() - 1;
      for (int c = first; c <= last; ++c) sheet.columnWidths.insert(c, attributes.value("width").toDouble());
    } else if (reader.name() == QLatin1String("row")) {
      // Rows are padded with empty lists up to r - 1, so a row the writer skipped reads back as an
      // empty list.
      row = attributes.value("r").toInt() - 1;
      while (sheet.rows.size() <= row) sheet.rows.append(QVariantList());
    } else if (reader.name() == QLatin1String("c")) {
      column = columnOf(attributes.value("r"));
      // A cell with no t attribute gets an empty type and so falls through to the numeric branch.
      type = attributes.value("t").toString();
    } else if (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t")) {
      const QString value = reader.readElementText();
      QVariant cell;
      if (type == QLatin1String("s")) {
        cell = strings.value(value.toInt());
      } else if (type == QLatin1String("b")) {
        cell = value == QLatin1String("1");
      } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
        cell = value;
      } else {
        cell = value.toDouble();
      }
      // Cells are padded with invalid QVariants up to the column, so cells that were not written
      // stay invalid.
      QVariantList& cells = sheet.rows[row];
      while (cells.size() <= column) cells.append(QVariant());
      cells[column] = cell;
    }
  }
  expectWellFormed(reader, sheet.name);
}

QString paragraphText(QXmlStreamReader& reader) {
  // At the start of a <w:p>: its texts, a line feed for each <w:br/>.
  QString text;
  // The <w:p> start was already read by the caller, hence 1. readElementText consumes the </t>, so
  // depth is lowered again at once; the loop ends after the paragraph's own end element.
  int depth = 1;
  while (depth > 0 && !reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      ++depth;
      if (reader.name() == QLatin1String("t")) {
        text += reader.readElementText();
        --depth;
      } else if (reader.name() == QLatin1String("br")) {
        text += u'\n';
      }
    } else if (reader.isEndElement()) {
      --depth;
    }
  }
  return text;
}

}  // namespace

QList<Sheet> readWorkbook(const QByteArray& xlsx) {
  const QHash<QString, QByteArray> entries = entriesOf(xlsx);
  // Texts are either shared or written inline in their cells.
  const QStringList strings =
      entries.contains("xl/sharedStrings.xml") ? sharedStrings(entries.value("xl/sharedStrings.xml")) : QStringList();

  // Targets are relative to xl/, so "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
  QHash<QString, QString> targets;  // relationship id to part
  QXmlStreamReader rels(entries.value("xl/_rels/workbook.xml.rels"));
  while (!rels.atEnd()) {
    rels.readNext();
    if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")) {
      targets.insert(rels.attributes().value("Id").toString(), "xl/" + rels.attributes().value("Target").toString());
    }
  }
  expectWellFormed(rels, "workbook rels");

  QList<Sheet> sheets;
  QXmlStreamReader workbook(entries.value("xl/workbook.xml"));
  while (!workbook.atEnd()) {
    workbook.readNext();
    if (workbook.isStartElement() && workbook.name() == QLatin1String("sheet")) {
      Sheet sheet;
      sheet.name = workbook.attributes().value("name").toString();
      const QString part = targets.value(workbook.attributes().value("r:id").toString());
      // A missing part fails the test but still adds an empty sheet, so sheet counts stay
      // comparable.
      EXPECT_TRUE(entries.contains(part)) << "no part for sheet " << sheet.name.toStdString();
      readSheet(entries.value(part), strings, sheet);
      sheets.append(sheet);
    }
  }
  expectWellFormed(workbook, "workbook");
  return sheets;
}

Document readDocument(const QByteArray& docx) {
  Document document;
  document.xml = QString::fromUtf8(entriesOf(docx).value("word/document.xml"));
  QXmlStreamReader reader(document.xml);
  // Depth 3 is a direct child of the body, the only level that makes a Block.
  int depth = 0;  // 1 is w:document, 2 w:body
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isEndElement()) {
      --depth;
      continue;
    }
    if (!reader.isStartElement()) continue;
    ++depth;
    if (depth != 3) continue;
    Block block;
    if (reader.name() == QLatin1String("p")) {
      // Paragraph properties come first; read them, then the runs.
      int inner = 1;
      while (inner > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
          ++inner;
          const auto name = reader.name();
          if (name == QLatin1String("pStyle")) block.style = reader.attributes().value("w:val").toString();
          if (name == QLatin1String("jc")) block.alignment = reader.attributes().value("w:val").toString();
          if (name == QLatin1String("pageBreakBefore")) block.pageBreakBefore = true;
          if (name == QLatin1String("t")) {
            block.text += reader.readElementText();
            --inner;
          }
          if (name == QLatin1String("br")) block.text += u'\n';
        } else if (reader.isEndElement()) {
          --inner;
        }
      }
      document.blocks.append(block);
    } else if (reader.name() == QLatin1String("tbl")) {
      block.table = true;
      int inner = 1;
      // Each <tr> adds a row and each <tc> a cell. A cell's <p> is read whole by paragraphText,
      // which consumes its end element, so inner is not raised for it; several paragraphs in one
      // cell are joined with no separator.
      while (inner > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
          const auto name = reader.name();
          if (name == QLatin1String("tr")) block.rows.append(QStringList());
          if (name == QLatin1String("tc")) block.rows.last().append(QString());
          if (name == QLatin1String("p")) {
            block.rows.last().last() += paragraphText(reader);
            continue;
          }
          ++inner;
        } else if (reader.isEndElement()) {
          --inner;
        }
      }
      document.blocks.append(block);
    } else {
      // Other body children still count in depth, so their end element lowers it again.
      continue;
    }
    // The inner loop consumed the block's end element without passing through the end branch
    // above.
    --depth;  // the block's end element was read inside
  }
  expectWellFormed(reader, "document");
  return document;
}

}  // namespace office
