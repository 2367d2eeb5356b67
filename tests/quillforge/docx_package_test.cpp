/*
 * Generates docx packages from the shared fixtures and reads them back with libzip. It checks the
 * entry order, deflate compression and golden bytes of every part, and when the numbering part
 * appears. It also checks the generator's font settings and that text reaches document.xml as
 * UTF-8.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <QHash>

#include "fixtures.h"
#include "golden.h"
#include "quillforge/docx_generator.h"
#include "zip_entries.h"

using namespace quillforge;

namespace {

// The parts every package has, in the order written; numbering.xml follows them only when the
// document has a top-level list.
const QStringList kFiveEntries{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                               "word/document.xml", "word/styles.xml"};

// Each package's entries, in order, hold exactly the golden parts.
TEST(DocxPackage, EntriesComeInOrderAndHoldTheGoldenParts) {
  // list_in_cell has lists only inside a table cell, which is expected not to bring the numbering
  // part; fixtures not named here default to false.
  const QHash<QString, bool> lists{{"list_top_level", true}, {"list_in_cell", false}};
  for (const fixtures::NamedDocument& fixture : fixtures::all()) {
    SCOPED_TRACE(fixture.name.toStdString());
    const bool hasLists = lists.value(fixture.name, false);
    const QList<ZipEntry> entries = readZipEntries(DocxGenerator().generate(fixture.document));

    QStringList expectedNames = kFiveEntries;
    if (hasLists) {
      expectedNames.append("word/numbering.xml");
    }
    QStringList names;
    for (const ZipEntry& entry : entries) {
      names.append(entry.name);
      EXPECT_EQ(entry.compressionMethod, ZIP_CM_DEFLATE);
    }
    ASSERT_EQ(names, expectedNames);

    // With numbering, the content types and document relations differ, so their golden files take
    // the _with_lists suffix.
    const QString suffix = hasLists ? "_with_lists.xml" : ".xml";
    expectGolden("content_types" + suffix, entries[0].bytes);
    expectGolden("rels.xml", entries[1].bytes);
    expectGolden("document_rels" + suffix, entries[2].bytes);
    expectGolden("document_" + fixture.name + ".xml", entries[3].bytes);
    expectGolden("styles.xml", entries[4].bytes);
    if (hasLists) {
      expectGolden("numbering.xml", entries[5].bytes);
    }
  }
}

// A table comes before the list paragraph, so the numbering part must be brought by the list style
// and not by the first block; each package must hold six entries with numbering last.
TEST(DocxPackage, EachListStyleAtTopLevelBringsTheNumberingPart) {
  for (const auto style : {DocxParagraphStyle::listBullet, DocxParagraphStyle::listDash,
                           DocxParagraphStyle::listNumber, DocxParagraphStyle::listNumberAlpha,
                           DocxParagraphStyle::listNumberRoman}) {
    DocxDocument document;
    document.append(DocxTable::simple({{"x"}}));
    document.append(DocxParagraph({DocxRun("item")}, style));
    const QList<ZipEntry> entries = readZipEntries(DocxGenerator().generate(document));
    ASSERT_EQ(entries.size(), 6) << DocxParagraphStyle(style).styleId().toStdString();
    EXPECT_EQ(entries.last().name, "word/numbering.xml");
  }
}

// The default generator uses Arial at size 22. A generator made with another font writes it into
// styles.xml as the ascii and hAnsi fonts, together with its size.
TEST(DocxPackage, GeneratorKeepsItsFontAndWritesItAsTheDefault) {
  const DocxGenerator standard;
  EXPECT_EQ(standard.fontFamily(), "Arial");
  EXPECT_EQ(standard.fontSize(), 22);

  const DocxGenerator other("Calibri", 24);
  const QList<ZipEntry> entries = readZipEntries(other.generate(fixtures::paragraphs()));
  ASSERT_EQ(entries.size(), 5);
  const QByteArray styles = entries[4].bytes;
  EXPECT_TRUE(styles.contains("<w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/>"));
  EXPECT_TRUE(styles.contains("<w:sz w:val=\"24\"/>"));
}

TEST(DocxPackage, PartsAreUtf8) {
  const QList<ZipEntry> entries = readZipEntries(DocxGenerator().generate(fixtures::paragraphs()));
  ASSERT_EQ(entries.size(), 5);
  // The escaped bytes must appear unchanged in document.xml, showing that multi-byte characters
  // are stored as UTF-8.
  EXPECT_TRUE(entries[3].bytes.contains("Velmaron \xE2\x80\x94 Rapport du club"));
  EXPECT_TRUE(entries[3].bytes.contains("Club \xC3\x89toile"));
}

}  // namespace
