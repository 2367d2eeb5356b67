/*
 * Tests the two spreadsheet writers. Workbook keeps named sheets in memory and builds the package
 * on encode(); WorkbookWriter takes rows by sheet index and builds the package on finish().
 * Results are checked either by reading them back through office::readWorkbook or byte for byte
 * against the expected sheet XML taken out through entryOf. Refusals are expected from encode():
 * each case's fill runs outside the try, so only an exception raised while encoding is caught and
 * checked against its message prefix.
 */
#include "platform/spreadsheet/workbook.h"

#include <gtest/gtest.h>

#include <functional>

#include "office_reader.h"
#include "platform/spreadsheet/spreadsheet_exception.h"
#include "zip_entries.h"

using spreadsheet::Workbook;
using spreadsheet::WorkbookWriter;

namespace {

TEST(Workbook, TextsFitACellOrAreCutWithTheMark) {
  // Texts up to max characters are kept as they are. Longer ones keep max minus the mark's length
  // and end with the mark, so the result is exactly max long.
  const qsizetype max = Workbook::kMaxCellText;
  const QString emoji = QStringLiteral("😀");
  struct Case {
    const char* label;
    QString text;
    QString expected;
  };
  const qsizetype keep = max - Workbook::kCutMark.size();
  const Case cases[] = {
      {"empty", QString(), QString()},
      {"short", QStringLiteral("Awa"), QStringLiteral("Awa")},
      {"exactly the limit", QString(max, u'a'), QString(max, u'a')},
      {"one over", QString(max + 1, u'a'), QString(keep, u'a') + Workbook::kCutMark},
      {"far over", QString(100000, u'a'), QString(keep, u'a') + Workbook::kCutMark},
      // A pair of surrogates across the cut goes whole.
      {"emoji at the cut", QString(keep - 1, u'a') + emoji + QString(100, u'a'),
       QString(keep - 1, u'a') + Workbook::kCutMark},
  };
  for (const Case& c : cases) {
    const QString fitted = Workbook::fitCellText(c.text);
    EXPECT_EQ(fitted, c.expected) << c.label;
    // Whatever the input, no result is longer than the limit.
    EXPECT_LE(fitted.size(), max) << c.label;
  }
}

TEST(Workbook, SheetsAreFoundByNameWhateverTheCase) {
  Workbook book;
  // A new workbook holds one sheet, which renameSheet finds as "sheet1" although the refusal
  // messages below show its name as "Sheet1".
  ASSERT_EQ(book.sheetCount(), 1u);
  book.renameSheet(QStringLiteral("sheet1"), QStringLiteral("Résumé"));
  EXPECT_EQ(book.sheetAt(0).name(), "Résumé");
  spreadsheet::Sheet& students = book.sheet(QStringLiteral("Students"));
  students.appendRow({QStringLiteral("un")});
  // Lookup ignores case and returns the existing sheet, the same object, rather than adding a new
  // one.
  EXPECT_EQ(&book.sheet(QStringLiteral("STUDENTS")), &students);
  book.sheet(QStringLiteral("autre"));
  // Adding a sheet leaves the others where they are.
  students.appendRow({QStringLiteral("deux")});
  EXPECT_EQ(book.sheetCount(), 3u);
  const QList<office::Sheet> sheets = office::readWorkbook(book.encode());
  ASSERT_EQ(sheets.size(), 3);
  // Students is the second sheet, holding both rows in the order they were appended.
  EXPECT_EQ(sheets.at(1).rows, (QList<QVariantList>{{"un"}, {"deux"}}));
}

TEST(Workbook, WriterRefusalsAreReported) {
  struct Case {
    const char* label;
    std::function<void(Workbook&)> fill;
    QString message;
  };
  // Messages are matched by prefix; in the column cases the numbers are 1-based, so width index
  // 20000 is reported as column 20001.
  const Case cases[] = {
      {"sheet name with a slash", [](Workbook& b) { b.sheet(QStringLiteral("a/b")); },
       QStringLiteral("SpreadsheetException: Nom de feuille refusé « a/b »")},
      {"sheet name too long", [](Workbook& b) { b.sheet(QString(32, u'x')); },
       QStringLiteral("SpreadsheetException: Nom de feuille refusé")},
      {"column beyond the sheet",
       [](Workbook& b) { b.sheetAt(0).appendRow(spreadsheet::Row(16385, spreadsheet::Cell(true))); },
       QStringLiteral("SpreadsheetException: Impossible d’écrire la cellule (ligne 1, colonne 16385) de la feuille "
                      "« Sheet1 »")},
      {"width beyond the sheet", [](Workbook& b) { b.sheetAt(0).setColumnWidth(20000, 10); },
       QStringLiteral("SpreadsheetException: Colonne 20001 hors de la feuille « Sheet1 »")},
  };
  for (const Case& c : cases) {
    Workbook book;
    // A fresh book for each case, so one refusal cannot affect the next case.
    c.fill(book);
    try {
      book.encode();
      ADD_FAILURE() << c.label << ": no error";
    } catch (const spreadsheet::SpreadsheetException& e) {
      EXPECT_TRUE(e.text().startsWith(c.message)) << c.label << ": " << e.what();
    }
  }
}

QByteArray entryOf(const QByteArray& xlsx, const QString& name) {
  // Returns the first entry with that name; if there is none the test fails and empty bytes come
  // back.
  for (const ZipEntry& entry : readZipEntries(xlsx)) {
    if (entry.name == name) return entry.bytes;
  }
  ADD_FAILURE() << "no entry " << name.toStdString();
  return {};
}

// The fixed start and end of every sheet part; only the dimension, views, cols and sheetData
// between them vary.
constexpr char kSheetHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
constexpr char kSheetTail[] =
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/></worksheet>";

// The cells' XML is ours, the rest the spreadsheet library's: each sheet is what the
// library itself writes for the same calls (escapes, blanks kept, numbers' form,
// empty texts left out, the area covered).
TEST(WorkbookWriter, SheetsHoldTheCellsAsTheSpreadsheetLibraryWritesThem) {
  // Sheet parts are numbered in the order of sheet() calls, so Att is sheet2.xml, Vide sheet3.xml
  // and Un sheet4.xml, while Résumé stays empty as sheet1.xml.
  WorkbookWriter writer;
  writer.sheet(QStringLiteral("Résumé"));
  const int att = writer.sheet(QStringLiteral("Att"));
  const int empty = writer.sheet(QStringLiteral("Vide"));
  const int one = writer.sheet(QStringLiteral("Un"));
  writer.setColumnWidth(att, 0, 20);
  writer.setColumnWidth(att, 1, 20);
  // Markup characters are escaped, quotes are kept, \x01 becomes _x0001_, tab and line feed are
  // kept, the literal "_x0041_" passes through unchanged, and the edge spaces bring
  // xml:space="preserve".
  writer.appendRow(att, {QStringLiteral("id"), QString::fromUtf8(" a&b<c>\"d'\x01\t\n_x0041_ ")});
  writer.appendRow(att, {std::int64_t{5}, 0.1});
  // An empty text writes no cell: row 3 holds only A3.
  writer.appendRow(att, {true, QString()});
  writer.appendRow(att, {1e20, 123456789012345678.0});
  writer.appendRow(att, {QStringLiteral("\tx"), QStringLiteral("x\r")});
  writer.appendRow(att, {QStringLiteral("\vx"), QStringLiteral("\u00a0x")});
  writer.appendRow(att, {QStringLiteral("x\n"), false});
  // A row of empty texts writes no <row>, so row 8 is absent; the dimension still spans A1:D11,
  // with D coming from row 9's four cells.
  writer.appendRow(att, {QString(), QString()});
  writer.appendRow(att, {-0.0, 1.0 / 3, 1e-7, std::int64_t{123456789012}});
  writer.appendRow(att, {QStringLiteral("é😀")});
  writer.appendRow(att, {QStringLiteral("a\x1fz")});
  // Vide holds only an empty text, so its sheetData is empty and its dimension is just A1, while
  // the width is still written.
  writer.setColumnWidth(empty, 0, 12.5);
  writer.appendRow(empty, {QString()});
  writer.appendRow(one, {QStringLiteral("x")});
  const QByteArray xlsx = writer.finish();

  // The widths written differ from the ones given: 20 appears as 20.7109375 and, below, 12.5 as
  // 13.28515625.
  const QByteArray cols =
      "<cols><col min=\"1\" max=\"1\" width=\"20.7109375\" customWidth=\"1\"/><col min=\"2\" max=\"2\" "
      "width=\"20.7109375\" customWidth=\"1\"/></cols>";
  const QByteArray view = "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
  EXPECT_EQ(entryOf(xlsx, QStringLiteral("xl/worksheets/sheet2.xml")),
            kSheetHead + QByteArray("<dimension ref=\"A1:D11\"/>") + view + cols +
                "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>id</t></is></c><c r=\"B1\" "
                "t=\"inlineStr\"><is><t xml:space=\"preserve\"> a&amp;b&lt;c&gt;\"d'_x0001_\t\n_x0041_ "
                "</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>5</v></c><c r=\"B2\"><v>0.1</v></c></row><row "
                "r=\"3\"><c r=\"A3\" t=\"b\"><v>1</v></c></row><row r=\"4\"><c r=\"A4\"><v>1E+20</v></c><c "
                "r=\"B4\"><v>1.234567890123457E+17</v></c></row><row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t "
                "xml:space=\"preserve\">\tx</t></is></c><c r=\"B5\" t=\"inlineStr\"><is><t>x_x000D_</t></is></c></row><row "
                "r=\"6\"><c r=\"A6\" t=\"inlineStr\"><is><t>_x000B_x</t></is></c><c r=\"B6\" "
                "t=\"inlineStr\"><is><t>\xc2\xa0x</t></is></c></row><row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><t "
                "xml:space=\"preserve\">x\n</t></is></c><c r=\"B7\" t=\"b\"><v>0</v></c></row><row r=\"9\"><c "
                "r=\"A9\"><v>-0</v></c><c r=\"B9\"><v>0.3333333333333333</v></c><c r=\"C9\"><v>1E-07</v></c><c "
                "r=\"D9\"><v>123456789012</v></c></row><row r=\"10\"><c r=\"A10\" "
                "t=\"inlineStr\"><is><t>\xc3\xa9\xf0\x9f\x98\x80</t></is></c></row><row r=\"11\"><c r=\"A11\" "
                "t=\"inlineStr\"><is><t>a_x001F_z</t></is></c></row></sheetData>" +
                kSheetTail);
  EXPECT_EQ(entryOf(xlsx, QStringLiteral("xl/worksheets/sheet3.xml")),
            kSheetHead + QByteArray("<dimension ref=\"A1\"/>") + view +
                "<cols><col min=\"1\" max=\"1\" width=\"13.28515625\" customWidth=\"1\"/></cols><sheetData/>" +
                kSheetTail);
  EXPECT_EQ(entryOf(xlsx, QStringLiteral("xl/worksheets/sheet4.xml")),
            kSheetHead + QByteArray("<dimension ref=\"A1\"/>") + view +
                "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>" +
                kSheetTail);
  // The library's other parts are all there.
  QStringList names;
  for (const ZipEntry& entry : readZipEntries(xlsx)) names << entry.name;
  // The expected list fixes the order of the package's parts as well as their names.
  EXPECT_EQ(names, (QStringList{"[Content_Types].xml", "_rels/.rels", "xl/_rels/workbook.xml.rels",
                                "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml",
                                "xl/worksheets/sheet4.xml", "xl/workbook.xml", "xl/theme/theme1.xml", "xl/styles.xml",
                                "docProps/core.xml", "docProps/app.xml"}));
}

// Sheets of many rows are deflated in many pieces, on several threads, while other
// sheets are filled between them: each reads back with every row in its place.
TEST(WorkbookWriter, SheetsDeflatedInPiecesReadBackWholeAndInOrder) {
  WorkbookWriter writer;
  const int big = writer.sheet(QStringLiteral("Grande"));
  const int other = writer.sheet(QStringLiteral("Autre"));
  // Every row goes to Grande, and every seventh row also adds a row to Autre, so the two sheets
  // are filled in alternation.
  constexpr int kRows = 60000;  // about 12 MB of XML, a dozen pieces
  QList<QVariantList> expectedBig;
  QList<QVariantList> expectedOther;
  for (int i = 0; i < kRows; ++i) {
    const QString text = QStringLiteral("ligne %1 — données & <valeurs> ").arg(i) + QString(100, QChar(u'a' + i % 26));
    writer.appendRow(big, {text, static_cast<std::int64_t>(i), i % 2 == 0});
    // Integers read back as doubles, because the reader turns every number into a double.
    expectedBig.append(QVariantList{text, static_cast<double>(i), i % 2 == 0});
    // i = 0, 7, 14, … up to 59997 gives Autre 8572 rows.
    if (i % 7 == 0) {
      writer.appendRow(other, {QString::number(i)});
      expectedOther.append(QVariantList{QString::number(i)});
    }
  }
  const QList<office::Sheet> sheets = office::readWorkbook(writer.finish());
  ASSERT_EQ(sheets.size(), 2);
  EXPECT_EQ(sheets[0].name, QStringLiteral("Grande"));
  ASSERT_EQ(sheets[0].rows.size(), kRows);
  // ASSERT stops at the first wrong row instead of reporting thousands of them.
  for (int i = 0; i < kRows; ++i) ASSERT_EQ(sheets[0].rows[i], expectedBig[i]) << "row " << i;
  EXPECT_EQ(sheets[1].rows, expectedOther);
}

}  // namespace
