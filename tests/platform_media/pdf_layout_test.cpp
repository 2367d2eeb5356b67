/*
 * Tests the PDF layout engine end to end: each test builds elements into a pdf::Document, lays
 * them out into pages and writes PDF bytes. PdfFile then reads those bytes back for per-page text,
 * word boxes, fonts, page sizes and rendered pixels. The constants give the A4 portrait page in
 * points and the margin a4() puts on every side, so positions are checked against kMargin and
 * kPageWidth - kMargin. Multi-page bodies flow over as many pages as they need, calling header and
 * footer builders for each page with its number and the total. A LaidOutDocument keeps that
 * layout, to be written as PDF or replayed onto a writer or printer.
 */
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "pdf_tools.h"
#include "platform/pdf/document.h"
#include "platform/pdf/fonts.h"
#include "platform/pdf/table.h"
#include "support/temp_dir.h"

namespace {

using testsupport::PdfFile;

// 595.28 x 841.89 points is A4 at 72 points per inch; a page's usable body is 841.89 - 2 * 28 =
// 785.89 points high before headers and footers.
constexpr qreal kPageWidth = 595.28;
constexpr qreal kPageHeight = 841.89;
constexpr qreal kMargin = 28;

pdf::PageFormat a4() { return pdf::PageFormat::a4Portrait(pdf::EdgeInsets::all(kMargin)); }

pdf::PageBuilder numberedFooter() {
  // spread puts the name at the left end of the content width and the page count at the right end.
  return [](const pdf::PageContext& page) {
    return pdf::spread(pdf::text(QStringLiteral("Velmaron"), {.size = 8}),
                       pdf::text(QStringLiteral("Page %1 / %2").arg(page.pageNumber).arg(page.pageCount), {.size = 8}));
  };
}

pdf::PageBuilder fixedHeader(const QString& title) {
  // The title is captured by value because the builder is stored and called for each page after
  // this function has returned.
  return [title](const pdf::PageContext&) {
    return pdf::column({pdf::text(title, {.size = 14, .bold = true, .align = pdf::TextAlign::Center}), pdf::divider()});
  };
}

// A block of a given height with a label at its top.
pdf::Element tallBlock(const QString& label, qreal height) {
  // The block is taller than `height` by the label's line and the border, so two 500-point blocks
  // can never share a page.
  return pdf::box(pdf::column({pdf::text(label), pdf::space(height)}), {.borderWidth = 1});
}

QByteArray singlePage(pdf::Element content, pdf::PageFormat format = a4()) {
  pdf::Document document;
  // addPage lays out one page with no flow: content taller than the page is cut, not carried over.
  document.addPage({.format = format, .content = std::move(content)});
  return document.toPdf();
}

QStringList matches(const QString& text, const QString& pattern) {
  QStringList found;
  // Collects every non-overlapping match of the whole pattern, in text order.
  for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext();) found << it.next().captured(0);
  return found;
}

TEST(PdfDocument, FootersReadPageNOfTotal) {
  pdf::Document document;
  document.addMultiPage({.format = a4(),
                         .body = {tallBlock(QStringLiteral("Premier"), 500), tallBlock(QStringLiteral("Deuxième"), 500),
                                  tallBlock(QStringLiteral("Troisième"), 500)},
                         .header = fixedHeader(QStringLiteral("FICHE")),
                         .footer = numberedFooter()});
  const pdf::LaidOutDocument laid = document.layout();
  // The three blocks need a page each, since two 500-point blocks exceed the 785.89-point body.
  ASSERT_EQ(laid.pageCount(), 3);
  const PdfFile file(laid.toPdf());
  ASSERT_EQ(file.pageCount(), 3);
  const QStringList labels = {QStringLiteral("Premier"), QStringLiteral("Deuxième"), QStringLiteral("Troisième")};
  for (int page = 1; page <= 3; ++page) {
    const QString text = file.text(page);
    // Exactly one page label per page, and it must name that page out of 3.
    EXPECT_EQ(matches(text, QStringLiteral(R"(Page \d+ / \d+)")), QStringList{QStringLiteral("Page %1 / 3").arg(page)});
    EXPECT_TRUE(text.contains(QStringLiteral("FICHE"))) << page;
    EXPECT_TRUE(text.contains(labels[page - 1])) << page;
  }
  // The footer's two texts sit at the two ends of the content width, at the foot.
  const QRectF left = file.wordBox(2, QStringLiteral("Velmaron"));
  // On page 2 the last "3" is the total in "Page 2 / 3", the footer's rightmost word.
  const QRectF right = file.wordBox(2, QStringLiteral("3"));
  EXPECT_NEAR(left.left(), kMargin, 1);
  EXPECT_NEAR(right.right(), kPageWidth - kMargin, 1);
  // The footer's baseline row must end within 4 points above the bottom margin, that is, at the
  // body's foot.
  EXPECT_GT(left.bottom(), kPageHeight - kMargin - 4);
  EXPECT_LE(left.bottom(), kPageHeight - kMargin + 0.5);
}

TEST(PdfDocument, LongTableFlowsWithItsHeaderOnEveryPage) {
  QList<QStringList> rows;
  for (int i = 1; i <= 2000; ++i) {
    rows.append({QString::number(i), QStringLiteral("Membre numéro %1").arg(i),
                 QStringLiteral("VMR-%1").arg(i, 4, 10, QLatin1Char('0'))});
  }
  pdf::Document document;
  document.addMultiPage({.format = pdf::PageFormat::a4Landscape(pdf::EdgeInsets::all(22)),
                         .body = {pdf::text(QStringLiteral("Liste")),
                                  pdf::textTable({QStringLiteral("N"), QStringLiteral("Nom complet"), QStringLiteral("Matricule")},
                                                 rows, {.headerStyle = {.size = 7, .bold = true},
                                                        .cellStyle = {.size = 7},
                                                        .headerFill = QColor(0xE0E0E0),
                                                        .cellPadding = pdf::EdgeInsets::all(3)})},
                         .footer = numberedFooter()});
  const pdf::LaidOutDocument laid = document.layout();
  const PdfFile file(laid.toPdf());
  const int pages = file.pageCount();
  EXPECT_EQ(pages, laid.pageCount());
  // 2000 rows at 7 points on a landscape page cannot fit in 40 pages, so the flow over page breaks
  // is exercised many times.
  EXPECT_GT(pages, 40);

  QStringList codes;
  for (int page = 1; page <= pages; ++page) {
    const QString text = file.text(page);
    // The column header is repeated once on each page, never missing and never doubled.
    EXPECT_EQ(text.count(QStringLiteral("Nom complet")), 1) << "page " << page;
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 / %2").arg(page).arg(pages))) << page;
    codes += matches(text, QStringLiteral(R"(VMR-\d{4})"));
  }
  // Every row once, in order: nothing lost or doubled at the page breaks.
  ASSERT_EQ(codes.size(), 2000);
  for (int i = 0; i < codes.size(); ++i) ASSERT_EQ(codes[i], QStringLiteral("VMR-%1").arg(i + 1, 4, 10, QLatin1Char('0')));
}

TEST(PdfDocument, HeaderRowMovesWithTheFirstRow) {
  // 750 points leave room for the header row alone, not for the header and a row.
  pdf::Document document;
  document.addMultiPage({.format = a4(),
                         .body = {pdf::space(750), pdf::textTable({QStringLiteral("Intitulé")}, {{QStringLiteral("Ligne")}})}});
  const PdfFile file(document.toPdf());
  // The 750-point space fills page 1, so the table, header row included, starts on page 2.
  ASSERT_EQ(file.pageCount(), 2);
  EXPECT_FALSE(file.text(1).contains(QStringLiteral("Intitulé")));
  EXPECT_TRUE(file.text(2).contains(QStringLiteral("Intitulé")));
  EXPECT_TRUE(file.text(2).contains(QStringLiteral("Ligne")));
}

TEST(PdfDocument, AccentsAndTypographicPunctuationSurvive) {
  const QStringList texts = {
      QStringLiteral("Élève N’Diaye"),
      QStringLiteral("IDENTIFICATION DE L’ÉLÈVE"),
      QStringLiteral("Zoë Françoise Hélène Ñúñez Œuvre"),
      QStringLiteral("« déjà » — l’été à Thiès"),
      QStringLiteral("Réassurance : 38 000 F"),
  };
  QList<pdf::Element> lines;
  // Each text is drawn in both the regular and the bold face, so each must be read back exactly
  // twice.
  for (const QString& text : texts) lines << pdf::text(text) << pdf::text(text, {.bold = true});
  const PdfFile file(singlePage(pdf::column(lines)));
  const QString read = file.text();
  for (const QString& text : texts) EXPECT_EQ(read.count(text), 2) << text.toStdString();
}

TEST(PdfDocument, RowTallerThanAPageContinuesAndUncuttableContentIsCut) {
  QStringList manyLines;
  for (int i = 1; i <= 200; ++i) manyLines << QStringLiteral("Ligne %1").arg(i);
  pdf::Table table;
  table.setBorder(pdf::TableBorder::all(0.5))
      .addRow({pdf::text(QStringLiteral("Avant"))})
      .addRow({pdf::text(QStringLiteral("Libellé")), pdf::text(manyLines.join(u'\n'))})
      .addRow({pdf::text(QStringLiteral("Après"))});
  QStringList boxLines;
  for (int i = 1; i <= 200; ++i) boxLines << QStringLiteral("Case %1").arg(i);

  pdf::Document document;
  document.addMultiPage({.format = a4(),
                         .body = {table, pdf::box(pdf::text(boxLines.join(u'\n')), {.borderWidth = 1}),
                                  pdf::text(QStringLiteral("Fin"))},
                         .footer = numberedFooter()});
  const pdf::LaidOutDocument laid = document.layout();
  const PdfFile file(laid.toPdf());
  const int pages = file.pageCount();
  ASSERT_EQ(pages, laid.pageCount());

  // The tall row starts under the first one and goes on over the pages after it,
  // every line once and in order; the next row follows its end.
  QStringList found;
  for (int page = 1; page <= pages; ++page) {
    EXPECT_TRUE(file.text(page).contains(QStringLiteral("Page %1 / %2").arg(page).arg(pages)))
        << "footers stay above the cut";
    found += matches(file.text(page), QStringLiteral(R"(Ligne \d+)"));
  }
  ASSERT_EQ(found, manyLines);
  EXPECT_TRUE(file.text(1).contains(QStringLiteral("Avant")));
  // The trailing line break keeps "Ligne 10" or "Ligne 100" from matching for "Ligne 1".
  EXPECT_TRUE(file.text(1).contains(QStringLiteral("Ligne 1\n")));
  EXPECT_EQ(file.text().count(QStringLiteral("Libellé")), 1) << "a cell that fits is not repeated";
  const QString text = file.text();
  EXPECT_LT(text.indexOf(QStringLiteral("Ligne 200")), text.indexOf(QStringLiteral("Après")));

  // Each page's part of the row is closed by the table's border at the page's foot.
  constexpr int kScale = 2;
  // Rendered at 144 dots per inch, so a point maps to kScale pixels.
  const QImage first = file.render(1, 72 * kScale);
  qreal lastLine = 0;
  for (const auto& word : file.words(1)) {
    if (word.text == QStringLiteral("Ligne")) lastLine = std::max(lastLine, word.box.bottom());
  }
  int darkest = 255;
  // Scans the 12 points under the lowest "Ligne" on page 1, at three quarters of the page width,
  // inside the tall cell; a pixel darker than mid-grey there is the border drawn at the page's
  // foot.
  for (int y = qRound(lastLine * kScale); y < qRound((lastLine + 12) * kScale); ++y) {
    darkest = std::min(darkest, qGray(first.pixel(qRound(kPageWidth * 3 / 4 * kScale), y)));
  }
  EXPECT_LT(darkest, 128) << "bottom border under the page's last line";

  // A box cannot be cut between lines: taller than a page, it goes to a fresh page
  // and is cut at its foot; what follows comes after it.
  EXPECT_TRUE(text.contains(QStringLiteral("Case 1\n")));
  EXPECT_FALSE(text.contains(QStringLiteral("Case 200"))) << "the part below the page's foot is cut";
  EXPECT_TRUE(file.text(pages).contains(QStringLiteral("Fin")));
  // The box's start is not on the last page, so the box went before "Fin" and did not come after
  // it.
  EXPECT_FALSE(file.text(pages).contains(QStringLiteral("Case 1\n")));

  // A single page never grows a second one.
  QList<pdf::Element> lines;
  for (const QString& line : manyLines) lines << pdf::text(line);
  // 200 lines overflow a single page, yet addPage keeps the result at one page.
  const PdfFile single(singlePage(pdf::column(lines)));
  EXPECT_EQ(single.pageCount(), 1);
}

TEST(PdfDocument, RowsOfDifferentCellsSplitAtTheSameHeightAndRepeatTheHeader) {
  QStringList left;
  QStringList right;
  for (int i = 1; i <= 150; ++i) left << QStringLiteral("Gauche %1").arg(i);
  for (int i = 1; i <= 90; ++i) right << QStringLiteral("Droite %1").arg(i);
  pdf::Table table;
  table.setBorder(pdf::TableBorder::all(0.5))
      .setHeaderRows(1)
      .addRow({pdf::text(QStringLiteral("Entête")), pdf::text(QStringLiteral("Entête"))})
      .addRow({pdf::text(left.join(u'\n')), pdf::text(right.join(u'\n'), {.size = 14})});
  pdf::Document document;
  // The 500-point space pushes the table's start low on page 1, so the second row starts near a
  // page's foot.
  document.addMultiPage({.format = a4(), .body = {pdf::space(500), table}});
  const PdfFile file(document.toPdf());
  ASSERT_GE(file.pageCount(), 3);
  QStringList foundLeft;
  QStringList foundRight;
  for (int page = 1; page <= file.pageCount(); ++page) {
    const QString text = file.text(page);
    foundLeft += matches(text, QStringLiteral(R"(Gauche \d+)"));
    foundRight += matches(text, QStringLiteral(R"(Droite \d+)"));
    // Two "Entête" words are the two cells of the header row.
    EXPECT_EQ(text.count(QStringLiteral("Entête")), 2) << "the header row on every page, page " << page;
    // The lines of both cells stay inside the page's body.
    for (const auto& word : file.words(page)) {
      // A word reaching below the bottom margin would mean a cell was split lower than the page's
      // body.
      EXPECT_LE(word.box.bottom(), kPageHeight - kMargin + 0.5) << page << " " << word.text.toStdString();
    }
  }
  EXPECT_EQ(foundLeft, left);
  EXPECT_EQ(foundRight, right);
}

TEST(PdfDocument, HeadingStaysWithItsBodyAndStartsEveryPageTheBodyGoesOn) {
  const pdf::Element heading = pdf::box(pdf::text(QStringLiteral("Groupe"), {.bold = true}),
                                        {.padding = pdf::EdgeInsets::all(6), .fill = QColor(0xEEEEEE)});
  const auto group = [&heading](int rows) {
    pdf::Table table;
    // The header row and the first two body rows are kept together with the heading, so the group
    // never starts with the heading or header row alone at a page's foot.
    table.setBorder(pdf::TableBorder::all(0.5)).setHeaderRows(1).setRowsKeptWithHeader(2);
    table.addRow({pdf::text(QStringLiteral("Colonne"))});
    for (int i = 1; i <= rows; ++i) table.addRow({pdf::text(QStringLiteral("Rang %1").arg(i))});
    return pdf::headed(heading, table);
  };
  const auto wordsOf = [](const PdfFile& file, int page) {
    QStringList words;
    for (const auto& word : file.words(page)) words << word.text;
    // Words joined in the order PdfFile gives them, so startsWith checks what a page begins with.
    return words.join(u' ');
  };

  // Wherever the group starts near a page's foot, its heading goes with the header
  // row and the first two rows, and the page it goes on to starts with both again.
  for (qreal filler = 600; filler <= 780; filler += 3) {
    pdf::Document document;
    document.addMultiPage({.format = a4(), .body = {pdf::space(filler), group(4)}, .footer = numberedFooter()});
    const PdfFile file(document.toPdf());
    ASSERT_LE(file.pageCount(), 2) << filler;
    // The page holding the heading is where the group starts; if it is page 2, page 1 holds only
    // the space.
    const int page = file.text(1).contains(QStringLiteral("Groupe")) ? 1 : 2;
    EXPECT_TRUE(wordsOf(file, page).startsWith(QStringLiteral("Groupe Colonne Rang 1 Rang 2"))) << filler;
    if (page == 1 && file.pageCount() == 2) {
      EXPECT_TRUE(wordsOf(file, 2).startsWith(QStringLiteral("Groupe Colonne Rang"))) << filler;
    }
    const QString text = file.text();
    // Each of the four rows appears exactly once, so nothing is repeated on the continuation page.
    EXPECT_EQ(matches(text, QStringLiteral(R"(Rang \d)")),
              (QStringList{QStringLiteral("Rang 1"), QStringLiteral("Rang 2"), QStringLiteral("Rang 3"),
                           QStringLiteral("Rang 4")}))
        << filler;
  }

  // A long body: every page it goes on to starts with the heading and the header row.
  pdf::Document document;
  document.addMultiPage({.format = a4(), .body = {pdf::text(QStringLiteral("Début")), group(120)}});
  const PdfFile file(document.toPdf());
  ASSERT_GE(file.pageCount(), 3);
  QStringList rows;
  for (int page = 1; page <= file.pageCount(); ++page) {
    const QString words = wordsOf(file, page);
    EXPECT_TRUE(words.startsWith(page == 1 ? QStringLiteral("Début Groupe Colonne Rang 1")
                                           : QStringLiteral("Groupe Colonne Rang")))
        << page;
    // The heading is repeated once on each page the table continues on, never twice on one page.
    EXPECT_EQ(words.count(QStringLiteral("Groupe")), 1) << page;
    rows += matches(file.text(page), QStringLiteral(R"(Rang \d+)"));
  }
  ASSERT_EQ(rows.size(), 120);
  for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], QStringLiteral("Rang %1").arg(i + 1));

  // Outside a flowing body it is the heading over the body.
  const PdfFile single(singlePage(group(1)));
  // With no flow the heading sits fully above the header row.
  EXPECT_LT(single.wordBox(1, QStringLiteral("Groupe")).bottom(), single.wordBox(1, QStringLiteral("Colonne")).top());
}

TEST(PdfDocument, ColumnChildrenFlowAcrossPages) {
  QList<pdf::Element> lines;
  for (int i = 1; i <= 150; ++i) lines << pdf::text(QStringLiteral("Entrée %1").arg(i));
  pdf::Document document;
  document.addMultiPage({.format = a4(), .body = {pdf::column(lines)}});
  const PdfFile file(document.toPdf());
  // Each entry is a separate child, so the column breaks between children and the 150 lines fill
  // three pages.
  EXPECT_EQ(file.pageCount(), 3);
  const QStringList found = matches(file.text(), QStringLiteral(R"(Entrée \d+)"));
  ASSERT_EQ(found.size(), 150);
  for (int i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], QStringLiteral("Entrée %1").arg(i + 1));
}

TEST(PdfDocument, PagesAreNumberedAcrossSectionsAndKeepTheirFormat) {
  pdf::Document document;
  document.addPage({.format = a4(), .content = pdf::text(QStringLiteral("Couverture")), .footer = numberedFooter()});
  // A landscape body is 595.28 - 44 = 551.28 points high, so each 400-point block takes a page of
  // its own, giving the cover plus two pages.
  document.addMultiPage({.format = pdf::PageFormat::a4Landscape(pdf::EdgeInsets::all(22)),
                         .body = {tallBlock(QStringLiteral("A"), 400), tallBlock(QStringLiteral("B"), 400)},
                         .footer = numberedFooter()});
  const PdfFile file(document.toPdf());
  ASSERT_EQ(file.pageCount(), 3);
  // Numbering and the total run over both sections, not per section.
  for (int page = 1; page <= 3; ++page) EXPECT_TRUE(file.text(page).contains(QStringLiteral("Page %1 / 3").arg(page)));
  EXPECT_NEAR(file.pageSize(1).width(), kPageWidth, 1);
  EXPECT_NEAR(file.pageSize(1).height(), kPageHeight, 1);
  // A landscape page's width is the portrait height.
  EXPECT_NEAR(file.pageSize(2).width(), kPageHeight, 1);
  EXPECT_NEAR(file.pageSize(3).height(), kPageWidth, 1);
}

TEST(PdfDocument, FootersCountThePagesEvenWhenTheHeaderDependsOnTheCount) {
  // A header that is tall only on a one-page document: with it the body needs two
  // pages, without it one, so the count never settles; the footers must still name
  // the pages there are.
  pdf::Document document;
  document.addMultiPage({.format = a4(),
                         .body = {tallBlock(QStringLiteral("Haut"), 400), tallBlock(QStringLiteral("Bas"), 300)},
                         .header = [](const pdf::PageContext& page) {
                           // An empty Element adds no height, so the header is tall only when the
                           // count is 1.
                           return page.pageCount == 1 ? pdf::space(200) : pdf::Element();
                         },
                         .footer = numberedFooter()});
  const pdf::LaidOutDocument laid = document.layout();
  const PdfFile file(laid.toPdf());
  const int pages = file.pageCount();
  // The page count the layout reports, the one the file has and the total in every footer must all
  // agree.
  ASSERT_EQ(pages, laid.pageCount());
  for (int page = 1; page <= pages; ++page) {
    EXPECT_EQ(matches(file.text(page), QStringLiteral(R"(Page \d+ / \d+)")),
              QStringList{QStringLiteral("Page %1 / %2").arg(page).arg(pages)});
  }
}

TEST(PdfLayout, RowsColumnsAlignmentAndFlexibleSpace) {
  const PdfFile file(singlePage(pdf::column({
      pdf::text(QStringLiteral("Centré"), {.size = 20, .bold = true, .align = pdf::TextAlign::Center}),
      pdf::text(QStringLiteral("Droite"), {.align = pdf::TextAlign::Right}),
      pdf::spread(pdf::text(QStringLiteral("Gauche")), pdf::text(QStringLiteral("Fin"), {.size = 16, .bold = true})),
      pdf::row({pdf::text(QStringLiteral("Un")), pdf::flexSpace(), pdf::text(QStringLiteral("Deux"))}),
      pdf::row({pdf::text(QStringLiteral("Milieu"))}, pdf::MainAxisAlignment::Center),
      pdf::row({pdf::text(QStringLiteral("Libellé")).expanded(3),
                pdf::text(QStringLiteral("Montant"), {.align = pdf::TextAlign::Right}).expanded(1)}),
      pdf::flexSpace(),
      pdf::text(QStringLiteral("Pied")),
  })));
  const QRectF centred = file.wordBox(1, QStringLiteral("Centré"));
  const QRectF right = file.wordBox(1, QStringLiteral("Droite"));
  const QRectF left = file.wordBox(1, QStringLiteral("Gauche"));
  const QRectF end = file.wordBox(1, QStringLiteral("Fin"));
  const QRectF deux = file.wordBox(1, QStringLiteral("Deux"));
  const QRectF middle = file.wordBox(1, QStringLiteral("Milieu"));
  const QRectF foot = file.wordBox(1, QStringLiteral("Pied"));
  const QRectF amount = file.wordBox(1, QStringLiteral("Montant"));
  EXPECT_NEAR(centred.center().x(), kPageWidth / 2, 1);
  EXPECT_NEAR(middle.center().x(), kPageWidth / 2, 1);
  EXPECT_NEAR(right.right(), kPageWidth - kMargin, 1);
  EXPECT_NEAR(left.left(), kMargin, 1);
  EXPECT_NEAR(end.right(), kPageWidth - kMargin, 1);
  EXPECT_NEAR(deux.right(), kPageWidth - kMargin, 1);
  EXPECT_NEAR(amount.right(), kPageWidth - kMargin, 1) << "an expanded text aligns inside its share";
  // With expanded shares 3 and 1, the amount's share starts three quarters of the way across the
  // content width, and right alignment puts the text at its end.
  EXPECT_GT(amount.left(), kMargin + (kPageWidth - 2 * kMargin) * 3 / 4);
  EXPECT_NEAR(left.center().y(), end.center().y(), 1) << "texts of a row are vertically centred";
  // Word boxes scale with font size, so 20-point text is twice as tall as 10-point text.
  EXPECT_NEAR(centred.height() / right.height(), 2.0, 0.1) << "20 points against the default 10";
  EXPECT_GT(foot.bottom(), kPageHeight - kMargin - 4) << "the flexible space pushed it to the foot";
  EXPECT_LE(foot.bottom(), kPageHeight - kMargin + 0.5);
}

TEST(PdfLayout, TextWrapsInsideItsBox) {
  const QString paragraph = QStringLiteral(
      "Pour les paiements ponctuels dont le montant dû ne peut pas être déduit de façon fiable des données "
      "enregistrées, la fiche affiche le montant payé et indique « À vérifier » plutôt que d’inventer un impayé.");
  // The text is inset by the box's 100-point side margin, its 1-point border and its 10-point
  // padding.
  const qreal inset = 100 + 1 + 10;
  const PdfFile file(singlePage(pdf::column({pdf::box(
      pdf::text(paragraph),
      {.padding = pdf::EdgeInsets::all(10), .margin = {100, 0, 100, 0}, .borderWidth = 1, .radius = 5})})));
  const auto words = file.words(1);
  ASSERT_GT(words.size(), 30);
  QSet<int> lines;
  for (const auto& word : words) {
    EXPECT_GE(word.box.left(), kMargin + inset - 0.5) << word.text.toStdString();
    EXPECT_LE(word.box.right(), kPageWidth - kMargin - inset + 0.5) << word.text.toStdString();
    // Each distinct rounded top is one line of text; the paragraph has to wrap onto at least four.
    lines.insert(qRound(word.box.top()));
  }
  EXPECT_GE(lines.size(), 4);
}

TEST(PdfLayout, TextBeyondItsLinesEndsWithAnEllipsis) {
  const QString paragraph = QStringLiteral("Un deux trois quatre cinq six sept huit neuf dix ").repeated(40);
  struct Case {
    QString text;
    int maxLines;
    int lines;
    bool ellipsis;
  };
  const Case cases[] = {
      {paragraph, 3, 3, true},
      {paragraph, 1, 1, true},
      {QStringLiteral("Court"), 2, 1, false},
      {QString(QStringLiteral("x")).repeated(2000), 2, 2, true},  // no blank to break at
      // The last line kept takes the rest when it fits there: nothing is left out.
      {QStringLiteral("Ligne un\nLigne deux\nLigne trois"), 2, 2, false},
      {QStringLiteral("Ligne un\nLigne deux\n") + paragraph, 2, 2, true},
      {QStringLiteral("Ligne un\nLigne deux"), 2, 2, false},
      {paragraph, 0, -1, false},  // no limit
  };
  for (const Case& c : cases) {
    const PdfFile file(singlePage(pdf::column({
        pdf::box(pdf::text(c.text, {.maxLines = c.maxLines}), {.margin = {100, 0, 100, 0}}),
        pdf::text(QStringLiteral("Suite")),
    })));
    const auto words = file.words(1);
    QSet<int> lines;
    for (const auto& word : words) {
      // "Suite" is left out so that only the limited text's lines are counted; it must still
      // appear, proving nothing after the cut text was lost.
      if (word.text == QStringLiteral("Suite")) continue;
      lines.insert(qRound(word.box.top()));
      // A line ending in the ellipsis must still end inside the box's 100-point right margin.
      EXPECT_LE(word.box.right(), kPageWidth - kMargin - 100 + 0.5) << word.text.toStdString();
    }
    if (c.lines > 0) {
      EXPECT_EQ(lines.size(), c.lines) << c.text.left(30).toStdString() << " / " << c.maxLines;
    } else {
      EXPECT_GT(lines.size(), 10);
    }
    // The ellipsis reads as three full stops once normalised.
    EXPECT_EQ(file.text().contains(QStringLiteral("...")), c.ellipsis) << c.text.left(30).toStdString();
    EXPECT_TRUE(file.text().contains(QStringLiteral("Suite")));
  }
}

TEST(PdfLayout, ControlCharactersAreNotDrawn) {
  // A text with every kind of control character, and the same text as it should read.
  const QString stored = QStringLiteral("Awa\u0001Sy\tNdiaye\u0007\u007F\u0085Rue\u000B10\r\nDakar\rSenegal\u009F\u001B!");
  // Reading the pair: a tab and a vertical tab become spaces; CR LF, a lone CR and U+0085 become
  // line breaks; every other control character is dropped.
  const QString clean = QStringLiteral("AwaSy Ndiaye\nRue 10\nDakar\nSenegal!");
  const auto page = [](const QString& text) {
    return singlePage(pdf::column({pdf::text(text, {.size = 30}), pdf::text(text, {.size = 30, .bold = true})}));
  };
  const PdfFile dirty(page(stored));
  const PdfFile expected(page(clean));
  const QString read = dirty.text(1);
  for (const QChar c : read) {
    // Among control characters, only line breaks and form feeds may come back from the text.
    EXPECT_TRUE(c == u'\n' || c == u'\f' || c.category() != QChar::Other_Control) << "U+" << std::hex << int(c.unicode());
  }
  EXPECT_EQ(read, expected.text(1));
  // Nothing is drawn for them: the page is the clean text's.
  EXPECT_EQ(dirty.render(1, 72), expected.render(1, 72));
}

TEST(PdfLayout, TextsTooWideForTheirRowShareItAndWrap) {
  const QString longLeft = QStringLiteral("Gauche ").repeated(60);
  const QString longRight = QStringLiteral("Droite ").repeated(60);
  const PdfFile file(singlePage(pdf::column({
      pdf::spread(pdf::text(longLeft), pdf::text(longRight)),
      pdf::spread(pdf::text(QStringLiteral("Court")), pdf::text(longRight)),
  })));
  constexpr qreal kGap = 8;  // a spread's least room between its two texts
  const qreal middle = kPageWidth / 2;
  int left = 0;
  int right = 0;
  qreal rightmostLeft = 0;
  qreal leftmostRight = kPageWidth;
  qreal firstRowBottom = 0;
  for (const auto& word : file.words(1)) {
    // One point below the lowest "Gauche" marks the first row's end; "Droite" words above it
    // belong to the first row.
    if (word.text == QStringLiteral("Gauche")) firstRowBottom = std::max(firstRowBottom, word.box.bottom() + 1);
  }
  for (const auto& word : file.words(1)) {
    EXPECT_GE(word.box.left(), kMargin - 0.5);
    EXPECT_LE(word.box.right(), kPageWidth - kMargin + 0.5);
    if (word.text == QStringLiteral("Gauche")) {
      ++left;
      rightmostLeft = std::max(rightmostLeft, word.box.right());
    }
    if (word.text == QStringLiteral("Droite")) {
      ++right;
      if (word.box.bottom() < firstRowBottom) leftmostRight = std::min(leftmostRight, word.box.left());
    }
  }
  EXPECT_EQ(left, 60) << "nothing cut off";
  // 60 "Droite" words in each of the two rows.
  EXPECT_EQ(right, 120);
  // Two long texts split the content width evenly, each keeping half the gap from the middle.
  EXPECT_LE(rightmostLeft, middle - kGap / 2 + 0.5) << "even shares";
  EXPECT_GE(leftmostRight, middle + kGap / 2 - 0.5);
  // A short text keeps its width; the long one takes the rest.
  const QRectF court = file.wordBox(1, QStringLiteral("Court"));
  EXPECT_NEAR(court.left(), kMargin, 1);
  qreal secondRowLeft = kPageWidth;
  for (const auto& word : file.words(1)) {
    // Words no higher than 20 points above "Court" belong to the second row.
    if (word.text == QStringLiteral("Droite") && word.box.top() > court.top() - 20) {
      secondRowLeft = std::min(secondRowLeft, word.box.left());
    }
  }
  // The long text starts one gap after the short text's right edge.
  EXPECT_NEAR(secondRowLeft, court.right() + kGap, 1);
}

TEST(PdfLayout, TableColumnWidthsAndPerCellStyles) {
  pdf::Table table;
  table.setColumnWidths({pdf::ColumnWidth::fixed(100), pdf::ColumnWidth::flex(1), pdf::ColumnWidth::flex(3)})
      .setCellPadding(pdf::EdgeInsets::all(5))
      .setBorder(pdf::TableBorder::all(1, QColor(0xBDBDBD)))
      .addRow({pdf::text(QStringLiteral("Fixe"), {.bold = true}), pdf::text(QStringLiteral("Part")),
               pdf::text(QStringLiteral("Trois"), {.size = 14})});
  const PdfFile file(singlePage(pdf::column({table})));
  // 539.28 - 100 = 439.28 points are shared 1:3 by the flex columns, so the second column is
  // 109.82 wide and "Trois" starts at 28 + 100 + 109.82 + 5 = 242.82.
  const qreal free = kPageWidth - 2 * kMargin - 100;
  EXPECT_NEAR(file.wordBox(1, QStringLiteral("Fixe")).left(), kMargin + 5, 1);
  EXPECT_NEAR(file.wordBox(1, QStringLiteral("Part")).left(), kMargin + 100 + 5, 1);
  EXPECT_NEAR(file.wordBox(1, QStringLiteral("Trois")).left(), kMargin + 100 + free / 4 + 5, 1);
  EXPECT_GT(file.wordBox(1, QStringLiteral("Trois")).height(), 1.3 * file.wordBox(1, QStringLiteral("Part")).height());
  // Using a bold cell style must embed the bold face as well.
  EXPECT_TRUE(file.fonts().contains(QStringLiteral("DejaVuSans-Bold")));
}

TEST(PdfLayout, PaintsFillsBordersAndRoundedCorners) {
  pdf::TextTableStyle style;
  style.headerFill = QColor(0xE0E0E0);
  style.border = pdf::TableBorder::all(2, Qt::blue);
  const PdfFile file(singlePage(pdf::column({
      pdf::box(pdf::space(60), {.fill = Qt::red, .radius = 12}),
      pdf::space(20),
      pdf::textTable({QStringLiteral("A"), QStringLiteral("B")}, {{QStringLiteral("x"), QStringLiteral("y")}}, style),
  })));
  constexpr int kScale = 2;  // 144 dots per inch
  const QImage page = file.render(1, 72 * kScale);
  ASSERT_FALSE(page.isNull());
  auto at = [&](qreal x, qreal y) { return page.pixelColor(qRound(x * kScale), qRound(y * kScale)); };
  // The red box spans y = 28 to 88, so y = 58 is its middle.
  EXPECT_EQ(at(300, 58), QColor(Qt::red));
  // One point in from the box's corner lies outside a 12-point rounded corner.
  EXPECT_EQ(at(kMargin + 1, kMargin + 1), QColor(Qt::white)) << "the corner is rounded off";
  // y = 95 falls in the 20-point gap between the box and the table.
  EXPECT_EQ(at(300, 95), QColor(Qt::white));
  const qreal tableTop = kMargin + 60 + 20;
  EXPECT_EQ(at(200, tableTop + 6), QColor(0xE0E0E0)) << "header fill";
  EXPECT_EQ(at(kMargin, tableTop + 12), QColor(Qt::blue)) << "outside border";
  // Two equal columns put their shared border at the middle of the page.
  EXPECT_EQ(at(kPageWidth / 2, tableTop + 12), QColor(Qt::blue)) << "inside border between the columns";
  EXPECT_EQ(at(200, tableTop + 30), QColor(Qt::white)) << "body rows are not filled";
}

TEST(PdfLayout, EmbedsTheShippedFont) {
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/fonts/DejaVuSans.ttf")));
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/fonts/DejaVuSans-Bold.ttf")));
  EXPECT_EQ(pdf::defaultFontFamily(), QStringLiteral("DejaVu Sans"));
  const PdfFile file(singlePage(pdf::column({pdf::text(QStringLiteral("Texte")), pdf::text(QStringLiteral("Gras"), {.bold = true})})));
  const QString fonts = file.fonts();
  for (const QString& line : fonts.split(u'\n')) {
    if (!line.contains(QStringLiteral("DejaVu"))) continue;
    // In the font listing, " yes " in a DejaVu face's line marks it as embedded; any other value
    // fails.
    EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "not embedded: " << line.toStdString();
  }
  EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVuSans")));
}

TEST(PdfLayout, EmptyDocumentIsOneBlankPage) {
  const pdf::Document document;
  // An empty document lays out to no pages, yet toPdf still writes one blank page.
  EXPECT_EQ(document.layout().pageCount(), 0);
  const PdfFile file(document.toPdf());
  EXPECT_EQ(file.pageCount(), 1);
}

class PdfPrintTest : public testsupport::TempDirTest {};

// Each 600-point block needs a page of its own; the title goes on page 1 with the first one, so
// only page 1 holds "Titre".
pdf::LaidOutDocument threePages() {
  pdf::Document document;
  document.addMultiPage({.format = a4(),
                         .body = {pdf::text(QStringLiteral("Titre"), {.size = 18, .align = pdf::TextAlign::Center}),
                                  tallBlock(QStringLiteral("Un"), 600), tallBlock(QStringLiteral("Deux"), 600),
                                  tallBlock(QStringLiteral("Trois"), 600)},
                         .footer = numberedFooter()});
  return document.layout();
}

QByteArray readAll(const QString& path) {
  // If the file cannot be opened, the result is empty bytes and PdfFile sees no pages.
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

TEST_F(PdfPrintTest, ReplaysTheLayoutScaledToAnotherPage) {
  const pdf::LaidOutDocument laid = threePages();
  ASSERT_EQ(laid.pageCount(), 3);
  {
    QPdfWriter writer(path(QStringLiteral("a5.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    laid.print(writer);
  }
  const PdfFile file(readAll(path(QStringLiteral("a5.pdf"))));
  ASSERT_EQ(file.pageCount(), 3);
  const QSizeF a5 = file.pageSize(1);
  // 419.53 points is the A5 width; the title centred on it shows the whole page was scaled, not
  // just cut down.
  EXPECT_NEAR(a5.width(), 419.53, 1);
  EXPECT_NEAR(file.wordBox(1, QStringLiteral("Titre")).center().x(), a5.width() / 2, 1);
  for (int page = 1; page <= 3; ++page) EXPECT_TRUE(file.text(page).contains(QStringLiteral("Page %1 / 3").arg(page)));
}

TEST_F(PdfPrintTest, PrintsOnAPrinterThePagesAsked) {
  const pdf::LaidOutDocument laid = threePages();
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("printed.pdf")));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // The range runs from page 2 to page 3 inclusive; footers keep the layout's numbering of 3
    // pages.
    laid.print(printer, 2, 3);
  }
  const PdfFile file(readAll(path(QStringLiteral("printed.pdf"))));
  ASSERT_EQ(file.pageCount(), 2);
  EXPECT_TRUE(file.text(1).contains(QStringLiteral("Page 2 / 3")));
  EXPECT_TRUE(file.text(2).contains(QStringLiteral("Page 3 / 3")));
  EXPECT_FALSE(file.text().contains(QStringLiteral("Titre")));
}

}  // namespace
