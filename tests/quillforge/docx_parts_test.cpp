/*
 * Checks the XML parts of the document writer. The fixed parts and each fixture's document part
 * are compared with golden files, and focused cases pin down how runs, paragraphs and tables are
 * written. fixedParts and allParts collect each part's text under a name, and the structural tests
 * loop over that list. checkPart parses each part with QXmlStreamReader and checks its
 * declaration, its namespaces and the child order that schemaOrder gives. The layout test walks
 * each part's lines and tracks the indentation depth. paragraphMarkup and documentOf wrap a single
 * block, so a case can compare its exact markup or count elements in a whole document part.
 */
#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include "fixtures.h"
#include "golden.h"
#include "quillforge/xml_parts/content_types_xml.h"
#include "quillforge/xml_parts/document_xml.h"
#include "quillforge/xml_parts/numbering_xml.h"
#include "quillforge/xml_parts/rels_xml.h"
#include "quillforge/xml_parts/styles_xml.h"
#include "quillforge/xml_parts/xml_writer.h"

using namespace quillforge;

namespace {

// Every part starts with exactly this text followed by a line feed. paragraphMarkup and the layout
// test strip it by its length, so it must match the writer's output character for character.
const QString kDeclaration =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");

// The lines one paragraph writes, without the declaration.
QString paragraphMarkup(const DocxParagraph& paragraph) {
  XmlWriter out;
  DocumentXml::writeParagraph(out, paragraph);
  // The XmlWriter is fresh, so its text starts with the declaration and mid drops exactly that
  // prefix. What remains is the paragraph's lines, each ending in a line feed.
  return out.text().mid(kDeclaration.size());
}

// Puts one table in an otherwise empty document and returns the whole document part, so tests can
// count grid and cell elements or parse the result.
QString documentOf(const DocxTable& table) {
  DocxDocument document;
  document.append(table);
  return DocumentXml::generate(document);
}

struct Part {
  QString name;
  QString text;
};

// The parts whose text does not depend on the document's blocks.
QList<Part> fixedParts() {
  // Each name is also the golden file name without its .xml suffix. The false and true calls are
  // kept apart as the plain part and the _with_lists part.
  return {
      {"content_types", ContentTypesXml::generate(false)},
      {"content_types_with_lists", ContentTypesXml::generate(true)},
      {"rels", RelsXml::generateMainRels()},
      {"document_rels", RelsXml::generateDocumentRels(false)},
      {"document_rels_with_lists", RelsXml::generateDocumentRels(true)},
      {"styles", StylesXml::generate()},
      {"numbering", NumberingXml::generate()},
  };
}

// Every part text the writer produces for the fixtures.
QList<Part> allParts() {
  // The fixed parts come first, then one document part per fixture named document_ plus the
  // fixture name, which matches the golden names the document test uses.
  QList<Part> parts = fixedParts();
  for (const fixtures::NamedDocument& fixture : fixtures::all()) {
    parts.append({"document_" + fixture.name, DocumentXml::generate(fixture.document)});
  }
  return parts;
}

TEST(DocxParts, FixedPartsMatchTheirGoldenFiles) {
  for (const Part& part : fixedParts()) {
    // The comparison is on the UTF-8 bytes, so a change in indentation or attribute order fails as
    // surely as a change in content.
    expectGolden(part.name + ".xml", part.text.toUtf8());
  }
}

TEST(DocxParts, DocumentPartsMatchTheirGoldenFiles) {
  for (const fixtures::NamedDocument& fixture : fixtures::all()) {
    expectGolden("document_" + fixture.name + ".xml", DocumentXml::generate(fixture.document).toUtf8());
  }
}

TEST(DocxParts, StylesDefaultsCarryTheGeneratorsFont) {
  const QString arial = StylesXml::generate();
  // The call without arguments must equal the call with Arial and 22 exactly, which shows that
  // those are its defaults.
  EXPECT_EQ(StylesXml::generate("Arial", 22), arial);
  const QString other = StylesXml::generate("Liberation \"Serif\"", 24);
  QString expected = arial;
  // The expected text is the default output with only the font and size lines swapped. The quotes
  // in the font name must come out as &quot; inside the attribute.
  expected.replace("<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>",
                   "<w:rFonts w:ascii=\"Liberation &quot;Serif&quot;\" w:hAnsi=\"Liberation &quot;Serif&quot;\"/>");
  // The sz and szCs lines are replaced together, including the line feed and indentation between
  // them, so any layout change makes this replace match nothing.
  expected.replace("<w:sz w:val=\"22\"/>\n        <w:szCs w:val=\"22\"/>",
                   "<w:sz w:val=\"24\"/>\n        <w:szCs w:val=\"24\"/>");
  // Guards against both replacements silently missing, which would make the last check compare the
  // default output with itself.
  EXPECT_NE(expected, arial);
  EXPECT_EQ(other, expected);
}

struct RunCase {
  QString text;
  QString markup;
};

TEST(DocxParts, RunsAreOneLineWithEscapedSafeTextBreaksAndPreservedBlanks) {
  // Each case pairs a run's text with its whole one-line w:r markup. A line feed splits the text
  // into w:t pieces joined by w:br, so "a\n" ends in an empty w:t and "\n\n" gives three of them.
  // xml:space="preserve" appears only when a piece starts or ends with a plain space; tabs and
  // no-break spaces at the edges do not bring it in. In the last case the carriage return stays in
  // the text and only the line feed breaks.
  const RunCase cases[] = {
      {"a", "<w:r><w:t>a</w:t></w:r>"},
      {"", "<w:r><w:t/></w:r>"},
      {"a\n b", "<w:r><w:t>a</w:t><w:br/><w:t xml:space=\"preserve\"> b</w:t></w:r>"},
      {"a\n", "<w:r><w:t>a</w:t><w:br/><w:t/></w:r>"},
      {"\n\n", "<w:r><w:t/><w:br/><w:t/><w:br/><w:t/></w:r>"},
      {" lead", "<w:r><w:t xml:space=\"preserve\"> lead</w:t></w:r>"},
      {"trail ", "<w:r><w:t xml:space=\"preserve\">trail </w:t></w:r>"},
      {" ", "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"},
      {"in side", "<w:r><w:t>in side</w:t></w:r>"},
      {"\ttab\t", "<w:r><w:t>\ttab\t</w:t></w:r>"},
      {"\u00A0nbsp\u00A0", "<w:r><w:t>\u00A0nbsp\u00A0</w:t></w:r>"},
      {"A & B <c> \"d\" 'e'", "<w:r><w:t>A &amp; B &lt;c&gt; &quot;d&quot; &apos;e&apos;</w:t></w:r>"},
      {"&lt;", "<w:r><w:t>&amp;lt;</w:t></w:r>"},
      {" <b> ", "<w:r><w:t xml:space=\"preserve\"> &lt;b&gt; </w:t></w:r>"},
      // Characters XML 1.0 cannot hold are dropped, before the blank test.
      {QStringLiteral("a\u0000b\u0008c\u000Bd\u000Ce\u000Ef\u001Fg"), "<w:r><w:t>abcdefg</w:t></w:r>"},
      {QString("x") + QChar(char16_t(0xFFFE)) + QChar(char16_t(0xFFFF)) + "y", "<w:r><w:t>xy</w:t></w:r>"},
      {QString("a") + QChar(char16_t(0xD800)) + "b" + QChar(char16_t(0xDC00)) + "c" + QChar(char16_t(0xDBFF)),
       "<w:r><w:t>abc</w:t></w:r>"},
      {QString(" \u0001"), "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"},
      {QString("\u0001"), "<w:r><w:t/></w:r>"},
      {"\u0001\n\u0002", "<w:r><w:t/><w:br/><w:t/></w:r>"},
      // Legal characters stay, the paired surrogates of an emoji and U+007F among them.
      {"😀\u007F\u0085\uFFFD", "<w:r><w:t>😀\u007F\u0085\uFFFD</w:t></w:r>"},
      {"a\r\nb", "<w:r><w:t>a\r</w:t><w:br/><w:t>b</w:t></w:r>"},
  };
  for (const RunCase& c : cases) {
    // Inside w:p the writer indents the run line by two blanks, so each expected run is wrapped
    // the same way. The failure message prints the input text.
    EXPECT_EQ(paragraphMarkup(DocxParagraph({DocxRun(c.text)})), "<w:p>\n  " + c.markup + "\n</w:p>\n")
        << "text " << c.text.toStdString();
  }
}

struct ParagraphCase {
  const char* label;
  DocxParagraph paragraph;
  QString markup;
};

TEST(DocxParts, ParagraphPropertiesOnlyWhenStyledOrAligned) {
  // pPr appears only when there is a style, an alignment or a page break, and its children keep
  // the order pStyle, pageBreakBefore, jc. A paragraph with neither runs nor properties collapses
  // to a self-closing w:p.
  const ParagraphCase cases[] = {
      {"left normal", DocxParagraph::text("x"), "<w:p>\n  <w:r><w:t>x</w:t></w:r>\n</w:p>\n"},
      {"centred heading", DocxParagraph::heading("x", 1, DocxAlignment::center),
       "<w:p>\n  <w:pPr>\n    <w:pStyle w:val=\"Heading1\"/>\n    <w:jc w:val=\"center\"/>\n  </w:pPr>\n"
       "  <w:r><w:t>x</w:t></w:r>\n</w:p>\n"},
      {"centred normal", DocxParagraph::text("x", DocxAlignment::center),
       "<w:p>\n  <w:pPr>\n    <w:jc w:val=\"center\"/>\n  </w:pPr>\n  <w:r><w:t>x</w:t></w:r>\n</w:p>\n"},
      {"list", DocxParagraph({DocxRun("x")}, DocxParagraphStyle::listNumberRoman),
       "<w:p>\n  <w:pPr>\n    <w:pStyle w:val=\"ListNumberRoman\"/>\n  </w:pPr>\n  <w:r><w:t>x</w:t></w:r>\n</w:p>\n"},
      // A page break is the paragraph's own property, never a paragraph of its own.
      {"page break", DocxParagraph::heading("x", 2, DocxAlignment::left, true),
       "<w:p>\n  <w:pPr>\n    <w:pStyle w:val=\"Heading2\"/>\n    <w:pageBreakBefore/>\n  </w:pPr>\n"
       "  <w:r><w:t>x</w:t></w:r>\n</w:p>\n"},
      {"page break on a centred heading", DocxParagraph::heading("x", 1, DocxAlignment::center, true),
       "<w:p>\n  <w:pPr>\n    <w:pStyle w:val=\"Heading1\"/>\n    <w:pageBreakBefore/>\n"
       "    <w:jc w:val=\"center\"/>\n  </w:pPr>\n  <w:r><w:t>x</w:t></w:r>\n</w:p>\n"},
      {"page break on a normal paragraph", DocxParagraph({DocxRun("x")}, DocxParagraphStyle::normal,
                                                          DocxAlignment::left, true),
       "<w:p>\n  <w:pPr>\n    <w:pageBreakBefore/>\n  </w:pPr>\n  <w:r><w:t>x</w:t></w:r>\n</w:p>\n"},
      {"page break on an empty paragraph", DocxParagraph({}, DocxParagraphStyle::normal, DocxAlignment::left, true),
       "<w:p>\n  <w:pPr>\n    <w:pageBreakBefore/>\n  </w:pPr>\n</w:p>\n"},
      {"no runs", DocxParagraph(), "<w:p/>\n"},
      {"styled without runs", DocxParagraph({}, DocxParagraphStyle::heading3),
       "<w:p>\n  <w:pPr>\n    <w:pStyle w:val=\"Heading3\"/>\n  </w:pPr>\n</w:p>\n"},
      {"two runs", DocxParagraph({DocxRun("a "), DocxRun("b")}),
       "<w:p>\n  <w:r><w:t xml:space=\"preserve\">a </w:t></w:r>\n  <w:r><w:t>b</w:t></w:r>\n</w:p>\n"},
  };
  for (const ParagraphCase& c : cases) {
    EXPECT_EQ(paragraphMarkup(c.paragraph), c.markup) << c.label;
  }
}

TEST(DocxParts, GridColumnsShareTheTextWidthRoundedDown) {
  // Each width is 9360 divided by the column count, rounded down. 9360/7 = 1337.14 gives 1337,
  // 9360/11 = 850.9 gives 850 and 9360/200 = 46.8 gives 46, so the columns can add up to a little
  // less than 9360.
  const std::pair<int, int> cases[] = {{1, 9360}, {2, 4680}, {3, 3120}, {7, 1337}, {11, 850}, {200, 46}};
  for (const auto& [columns, width] : cases) {
    // One row of `columns` cells, each holding "x"; QStringList(n, s) repeats s n times.
    const QString xml = documentOf(DocxTable::simple({QStringList(columns, "x")}));
    const QString gridCol = QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(width);
    const QString cellWidth = QStringLiteral("<w:tcW w:w=\"%1\" w:type=\"dxa\"/>").arg(width);
    // The grid column and each cell's tcW must both carry the share. The last check counts gridCol
    // elements of any width, so no extra column with another width can slip through.
    EXPECT_EQ(xml.count(gridCol), columns) << columns << " columns";
    EXPECT_EQ(xml.count(cellWidth), columns) << columns << " columns";
    EXPECT_EQ(xml.count("<w:gridCol "), columns);
  }
}

struct TableShapeCase {
  const char* label;
  QList<QStringList> rows;
  int gridColumns;        // 0: no table written at all
  QList<int> rowCells;    // cells written per row
};

// Shapes word processors mangle: a row without cells, rows longer than the first, a
// table without rows. Every table written has a grid as wide as its widest row, and
// every row at least one cell.
TEST(DocxParts, TableShapesWordProcessorsKeepWhole) {
  // gridColumns is the cell count of the widest row, and at least one. An empty row is written
  // with one empty cell: {{}, {"a", "b"}} gives a two-column grid and rows of 1 and 2 cells.
  const TableShapeCase cases[] = {
      {"no rows", {}, 0, {}},
      {"one row", {{"a", "b", "c"}}, 3, {3}},
      {"one empty row", {{}}, 1, {1}},
      {"empty first row", {{}, {"a", "b"}}, 2, {1, 2}},
      {"empty row between", {{"a", "b"}, {}, {"c", "d"}}, 2, {2, 1, 2}},
      {"longer later row", {{"un", "deux"}, {"un", "deux", "trois"}, {"seul"}}, 3, {2, 3, 1}},
      {"shorter later rows", {{"a", "b", "c", "d"}, {"e"}, {}}, 4, {4, 1, 1}},
  };
  for (const TableShapeCase& c : cases) {
    SCOPED_TRACE(c.label);
    const QString xml = documentOf(DocxTable::simple(c.rows));
    // A self-closing row would be a row without cells, and no case may write one.
    EXPECT_FALSE(xml.contains("<w:tr/>"));
    if (c.gridColumns == 0) {
      EXPECT_FALSE(xml.contains("<w:tbl>"));
      EXPECT_FALSE(xml.contains("<w:tblGrid>"));
      continue;
    }
    EXPECT_EQ(xml.count("<w:tbl>"), 1);
    EXPECT_EQ(xml.count("<w:tblGrid>"), 1);
    // The same rounded-down share as in the grid test; with 3 columns each gets 3120.
    const int width = 9360 / c.gridColumns;
    EXPECT_EQ(xml.count(QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(width)), c.gridColumns);
    EXPECT_EQ(xml.count("<w:gridCol "), c.gridColumns);

    // Parsing matches cells to their rows by nesting rather than by counting strings. Each tr
    // starts a new count and each tc adds to the latest one.
    QXmlStreamReader reader(xml);
    QList<int> rowCells;
    QList<int> cellWidths;
    while (!reader.atEnd()) {
      reader.readNext();
      if (!reader.isStartElement()) continue;
      if (reader.name() == QLatin1String("tr")) rowCells.append(0);
      if (reader.name() == QLatin1String("tc")) ++rowCells.last();
      // Collects each cell's width; the attribute is looked up by its qualified name w:w as
      // written.
      if (reader.name() == QLatin1String("tcW")) cellWidths.append(reader.attributes().value("w:w").toInt());
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(rowCells, c.rowCells);
    // Every cell sits in a grid column of its own width.
    EXPECT_EQ(cellWidths, QList<int>(cellWidths.size(), width));
  }
}

// The children each parent may hold, in the order the WordprocessingML schema
// requires (only the elements that matter here).
const QHash<QString, QStringList>& schemaOrder() {
  // Parents missing from this table are not checked. For a listed parent, each child must be in
  // its list, and its index may not fall below the previous sibling's. Equal indexes are allowed,
  // so repeated children such as several style or tr elements pass.
  static const QHash<QString, QStringList> order{
      {"pPr", {"pStyle", "keepNext", "keepLines", "pageBreakBefore", "widowControl", "numPr", "pBdr", "shd",
               "tabs", "spacing", "ind", "jc", "outlineLvl", "rPr"}},
      {"rPr", {"rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "strike", "color", "spacing", "sz", "szCs",
               "u", "shd", "vertAlign"}},
      {"style", {"name", "aliases", "basedOn", "next", "link", "uiPriority", "qFormat", "pPr", "rPr"}},
      {"styles", {"docDefaults", "latentStyles", "style"}},
      {"docDefaults", {"rPrDefault", "pPrDefault"}},
      {"lvl", {"start", "numFmt", "lvlRestart", "pStyle", "isLgl", "suff", "lvlText", "lvlJc", "pPr", "rPr"}},
      {"numbering", {"abstractNum", "num"}},
      {"num", {"abstractNumId"}},
      {"numPr", {"ilvl", "numId"}},
      {"tbl", {"tblPr", "tblGrid", "tr"}},
      {"tblPr", {"tblStyle", "tblW", "jc", "tblInd", "tblBorders", "shd", "tblLayout", "tblLook"}},
      {"tblBorders", {"top", "left", "bottom", "right", "insideH", "insideV"}},
      {"tc", {"tcPr", "p"}},
      {"tcPr", {"tcW", "gridSpan", "vAlign"}},
      {"p", {"pPr", "r"}},
      {"sectPr", {"pgSz", "pgMar"}},
  };
  // A function-local static, built once on the first call and shared by every later checkPart.
  return order;
}

// A part must be well-formed, use only its expected namespaces and keep the schema's
// child order.
void checkPart(const Part& part) {
  SCOPED_TRACE(part.name.toStdString());
  // Any namespace declared on any element must be one of these URIs; an unlisted one fails and its
  // URI is printed.
  static const QStringList known{
      "http://schemas.openxmlformats.org/package/2006/content-types",
      "http://schemas.openxmlformats.org/package/2006/relationships",
      "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
      "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
      "http://schemas.openxmlformats.org/drawingml/2006/main",
      "http://schemas.openxmlformats.org/drawingml/2006/picture",
  };
  QXmlStreamReader reader(part.text.toUtf8());
  // Holds one entry per open element. The index starts at -1, so any first child passes the order
  // check.
  QList<std::pair<QString, int>> stack;  // parent name, last child's index in its order
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartDocument()) {
      // The start-document event carries the declaration, which must say version 1.0, UTF-8 and
      // standalone.
      EXPECT_EQ(reader.documentVersion().toString(), "1.0");
      EXPECT_EQ(reader.documentEncoding().toString(), "UTF-8");
      EXPECT_TRUE(reader.isStandaloneDocument());
    }
    if (reader.isStartElement()) {
      for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations()) {
        EXPECT_TRUE(known.contains(declaration.namespaceUri().toString()))
            << declaration.namespaceUri().toString().toStdString();
      }
      const QString name = reader.name().toString();
      if (!stack.isEmpty()) {
        auto& [parent, last] = stack.last();
        const auto order = schemaOrder().constFind(parent);
        if (order != schemaOrder().constEnd()) {
          // indexOf gives -1 for a child that is not in the parent's list, which fails the first
          // check.
          const int index = static_cast<int>(order->indexOf(name));
          EXPECT_GE(index, 0) << name.toStdString() << " in " << parent.toStdString();
          EXPECT_GE(index, last) << name.toStdString() << " out of order in " << parent.toStdString();
          last = index;
        }
      }
      stack.append({name, -1});
    }
    if (reader.isEndElement()) {
      // Pops the element just closed, so its parent is back on top with the last child index it
      // had.
      stack.removeLast();
    }
  }
  // A parse error ends the loop and is reported here, together with the reader's line number
  // within the part.
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line " << reader.lineNumber();
}

TEST(DocxParts, EveryPartIsWellFormedWithKnownNamespacesAndSchemaOrder) {
  for (const Part& part : allParts()) {
    checkPart(part);
  }
}

// One element per line, two blanks per level below the root, every line ended by a
// line feed; runs and empty elements are whole lines.
TEST(DocxParts, EveryPartIsLaidOutOneElementPerLine) {
  for (const Part& part : allParts()) {
    SCOPED_TRACE(part.name.toStdString());
    ASSERT_TRUE(part.text.startsWith(kDeclaration));
    ASSERT_TRUE(part.text.endsWith("\n"));
    QStringList lines = part.text.mid(kDeclaration.size()).split('\n');
    lines.removeLast();  // after the final line feed
    // depth counts the open elements. A closing tag lowers it before its line is checked, so the
    // tag lines up with its opening tag. A line that is neither closing, self-closing nor a run
    // raises it afterwards. For <w:p>, a run line and </w:p>, the indents are 0, 2 and 0 blanks.
    int depth = 0;
    for (const QString& line : lines) {
      const QString element = line.trimmed();
      const bool closing = element.startsWith("</");
      // A run opens and closes on one line, so it leaves the depth unchanged, just like a
      // self-closing element.
      const bool whole = element.endsWith("/>") || element.startsWith("<w:r>") || closing;
      if (closing) {
        --depth;
      }
      EXPECT_EQ(line, QString(depth * 2, ' ') + element);
      EXPECT_TRUE(element.startsWith('<') && element.endsWith('>')) << element.toStdString();
      if (element.startsWith("<w:r>")) {
        EXPECT_TRUE(element.endsWith("</w:r>")) << element.toStdString();
      }
      if (!whole) {
        ++depth;
      }
    }
    // Every element opened in the part must have been closed by its last line.
    EXPECT_EQ(depth, 0);
  }
}

TEST(DocxParts, RunTextsReadBackAsTheSafeLines) {
  // Mixes entities, a control character, a NUL, a line feed and a trailing lone low surrogate.
  // Read back, the texts must be the two lines with the illegal characters gone and the entities
  // decoded.
  const QString text = QStringLiteral(" Awa & \"Diallo\"\u0003\nligne\u0000 deux <3 ") + QChar(char16_t(0xDFFF));
  DocxDocument document;
  document.append(DocxParagraph::text(text));
  QXmlStreamReader reader(DocumentXml::generate(document));
  QStringList texts;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("t")) {
      texts.append(reader.readElementText());
    }
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  // The line feed becomes the boundary between two t elements, so the reader sees two texts and
  // neither contains a line break.
  EXPECT_EQ(texts, (QStringList{" Awa & \"Diallo\"", "ligne deux <3 "}));
}

}  // namespace
