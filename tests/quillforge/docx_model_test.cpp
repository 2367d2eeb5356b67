/*
 * Pins the behaviour of the docx model types. It covers how paragraph factories choose style,
 * alignment and page break, which styles count as lists and what identifiers they write, how
 * tables count columns and set borders, and how a document keeps its blocks. Most tests build
 * values through the public factories and compare them with expected values over a table of cases.
 */
#include <gtest/gtest.h>

#include "golden.h"
#include "quillforge/models/docx_document.h"

using namespace quillforge;

namespace {

// Levels 2 to 4 get their own heading styles; every other level, including 0, negatives, 5 and 7,
// falls back to heading1.
TEST(DocxParagraph, HeadingLevelsPickTheirStyleAndOthersAreLevelOne) {
  const std::pair<int, DocxParagraphStyle::Value> cases[] = {
      {1, DocxParagraphStyle::heading1}, {0, DocxParagraphStyle::heading1},
      {7, DocxParagraphStyle::heading1}, {-1, DocxParagraphStyle::heading1},
      {2, DocxParagraphStyle::heading2}, {3, DocxParagraphStyle::heading3},
      {4, DocxParagraphStyle::heading4}, {5, DocxParagraphStyle::heading1},
  };
  for (const auto& [level, style] : cases) {
    EXPECT_EQ(DocxParagraph::heading("T", level).style(), style) << "level " << level;
  }
}

// Factories wrap the text in one baseline run, with normal style, left alignment and no page break
// by default. heading's extra arguments set the alignment and the page break.
TEST(DocxParagraph, FactoriesMakeOneRunAndKeepTheirOptions) {
  const DocxParagraph plain = DocxParagraph::text("Bonjour");
  EXPECT_EQ(plain.runs(), QList<DocxRun>{DocxRun("Bonjour")});
  EXPECT_EQ(plain.style(), DocxParagraphStyle::normal);
  EXPECT_EQ(plain.alignment(), DocxAlignment::left);
  EXPECT_FALSE(plain.pageBreakBefore());
  EXPECT_EQ(plain.runs().first().script(), DocxScript::baseline);

  EXPECT_EQ(DocxParagraph::text("x", DocxAlignment::center).alignment(), DocxAlignment::center);

  const DocxParagraph heading = DocxParagraph::heading("Titre", 2, DocxAlignment::center, true);
  EXPECT_EQ(heading.runs(), QList<DocxRun>{DocxRun("Titre")});
  EXPECT_EQ(heading.alignment(), DocxAlignment::center);
  EXPECT_TRUE(heading.pageBreakBefore());
  EXPECT_FALSE(DocxParagraph::heading("Titre", 2).pageBreakBefore());
}

// Five list styles against five non-list ones; the failure message prints the styleId of the style
// that went wrong.
TEST(DocxParagraphStyle, OnlyTheFiveListStylesAreLists) {
  const std::pair<DocxParagraphStyle::Value, bool> cases[] = {
      {DocxParagraphStyle::normal, false},         {DocxParagraphStyle::heading1, false},
      {DocxParagraphStyle::heading2, false},       {DocxParagraphStyle::heading3, false},
      {DocxParagraphStyle::heading4, false},       {DocxParagraphStyle::listBullet, true},
      {DocxParagraphStyle::listDash, true},        {DocxParagraphStyle::listNumber, true},
      {DocxParagraphStyle::listNumberAlpha, true}, {DocxParagraphStyle::listNumberRoman, true},
  };
  for (const auto& [style, isList] : cases) {
    EXPECT_EQ(DocxParagraphStyle(style).isList(), isList) << DocxParagraphStyle(style).styleId().toStdString();
  }
}

// styleId gives the identifier text written into the package, while xmlValue gives the lower-case
// attribute values for alignments and border styles.
TEST(DocxParagraphStyle, WrittenTextsAreTheStyleIdentifiers) {
  const std::pair<DocxParagraphStyle::Value, const char*> cases[] = {
      {DocxParagraphStyle::normal, "Normal"},
      {DocxParagraphStyle::heading1, "Heading1"},
      {DocxParagraphStyle::heading4, "Heading4"},
      {DocxParagraphStyle::listBullet, "ListBullet"},
      {DocxParagraphStyle::listDash, "ListDash"},
      {DocxParagraphStyle::listNumber, "ListNumber"},
      {DocxParagraphStyle::listNumberAlpha, "ListNumberAlpha"},
      {DocxParagraphStyle::listNumberRoman, "ListNumberRoman"},
  };
  for (const auto& [style, text] : cases) {
    EXPECT_EQ(DocxParagraphStyle(style).styleId(), QString(text));
  }
  EXPECT_EQ(xmlValue(DocxAlignment::center), "center");
  EXPECT_EQ(xmlValue(DocxBorderStyle::single), "single");
}

// Only the first row counts. Later rows that are longer or shorter change nothing, an empty first
// row gives 0 even when later rows have cells, and no rows at all gives 0.
TEST(DocxTable, ColumnCountIsTheFirstRowsCellCount) {
  const std::pair<QList<QStringList>, int> cases[] = {
      {{}, 0},
      {{{"a", "b", "c"}}, 3},
      {{{"a", "b", "c"}, {"1", "2", "3", "4", "5"}}, 3},
      {{{"a", "b", "c"}, {"1"}}, 3},
      {{{}, {"1", "2"}}, 0},
  };
  for (const auto& [rows, count] : cases) {
    EXPECT_EQ(DocxTable::simple(rows).columnCount(), count) << rows.size() << " rows";
  }
}

// Rows keep their own lengths with no padding to the column count. Each cell is a text cell with
// top alignment and span 1, and all six border sides are single, size 4, colour 000000.
TEST(DocxTable, SimpleMakesTextCellsWithSingleBlackBorders) {
  const DocxTable table = DocxTable::simple({{"id", "data"}, {"s1"}});
  ASSERT_EQ(table.rows().size(), 2);
  ASSERT_EQ(table.rows()[0].cells().size(), 2);
  ASSERT_EQ(table.rows()[1].cells().size(), 1);
  EXPECT_EQ(table.rows()[0].cells()[1], DocxTableCell::text("data"));

  const DocxTableCell cell = DocxTableCell::text("s1");
  EXPECT_EQ(cell.paragraphs(), QList<DocxParagraph>{DocxParagraph::text("s1")});
  EXPECT_EQ(cell.verticalAlignment(), DocxVerticalAlignment::top);
  EXPECT_EQ(cell.colSpan(), 1);

  const DocxBorder expected("000000", 4, DocxBorderStyle::single);
  const DocxTableBorders& borders = table.borders();
  for (const DocxBorder& border : {borders.top(), borders.left(), borders.bottom(), borders.right(),
                                   borders.insideH(), borders.insideV()}) {
    EXPECT_EQ(border, expected);
  }
}

// paragraphs() lists only paragraphs appended directly, in order, and skips tables along with the
// paragraphs inside their cells.
TEST(DocxDocument, KeepsBlocksInOrderAndListsOnlyTopLevelParagraphs) {
  DocxDocument document;
  EXPECT_TRUE(document.content().isEmpty());
  EXPECT_TRUE(document.paragraphs().isEmpty());

  document.append(DocxTable::simple({{"dans la cellule"}}));
  EXPECT_TRUE(document.paragraphs().isEmpty()) << "cell paragraphs are not the document's";

  document.append(DocxParagraph::text("un"));
  document.append(DocxTable::simple({{"x"}}));
  document.append(DocxParagraph::heading("deux", 2));

  const QList<DocxBlock> content = document.content();
  ASSERT_EQ(content.size(), 4);
  EXPECT_TRUE(std::holds_alternative<DocxTable>(content[0]));
  EXPECT_TRUE(std::holds_alternative<DocxParagraph>(content[1]));
  EXPECT_TRUE(std::holds_alternative<DocxTable>(content[2]));
  EXPECT_EQ(document.paragraphs(),
            (QList<DocxParagraph>{DocxParagraph::text("un"), DocxParagraph::heading("deux", 2)}));
}

// content() returns a separate list, so appending to it leaves the document with its one block.
TEST(DocxDocument, ContentIsACopy) {
  DocxDocument document;
  document.append(DocxParagraph::text("un"));
  QList<DocxBlock> content = document.content();
  content.append(DocxParagraph::text("deux"));
  EXPECT_EQ(document.content().size(), 1);
}

}  // namespace
