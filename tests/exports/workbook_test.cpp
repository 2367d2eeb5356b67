#include "platform/spreadsheet/workbook.h"

#include <gtest/gtest.h>

#include <functional>

#include "office_reader.h"
#include "platform/spreadsheet/spreadsheet_exception.h"

using spreadsheet::Workbook;

namespace {

TEST(Workbook, TextsFitACellOrAreCutWithTheMark) {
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
    EXPECT_LE(fitted.size(), max) << c.label;
  }
}

TEST(Workbook, SheetsAreFoundByNameWhateverTheCase) {
  Workbook book;
  ASSERT_EQ(book.sheetCount(), 1u);
  book.renameSheet(QStringLiteral("sheet1"), QStringLiteral("Résumé"));
  EXPECT_EQ(book.sheetAt(0).name(), "Résumé");
  spreadsheet::Sheet& students = book.sheet(QStringLiteral("Students"));
  students.appendRow({QStringLiteral("un")});
  EXPECT_EQ(&book.sheet(QStringLiteral("STUDENTS")), &students);
  book.sheet(QStringLiteral("autre"));
  // Adding a sheet leaves the others where they are.
  students.appendRow({QStringLiteral("deux")});
  EXPECT_EQ(book.sheetCount(), 3u);
  const QList<office::Sheet> sheets = office::readWorkbook(book.encode());
  ASSERT_EQ(sheets.size(), 3);
  EXPECT_EQ(sheets.at(1).rows, (QList<QVariantList>{{"un"}, {"deux"}}));
}

TEST(Workbook, WriterRefusalsAreReported) {
  struct Case {
    const char* label;
    std::function<void(Workbook&)> fill;
    QString message;
  };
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
    c.fill(book);
    try {
      book.encode();
      ADD_FAILURE() << c.label << ": no error";
    } catch (const spreadsheet::SpreadsheetException& e) {
      EXPECT_TRUE(e.text().startsWith(c.message)) << c.label << ": " << e.what();
    }
  }
}

}  // namespace
