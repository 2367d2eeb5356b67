/*
 * Lays out the member's financial sheet from a FinancialReport. sheetDocument puts an identity box
 * and four titled sections into one body list, with fixed spacing between them: the summary, the
 * payment situation, the monthly training and the payment history. That list goes to a single
 * multi-page A4 portrait flow, whose header and footer lambdas are called for each page. The table
 * headers and rows come from the sheet text helpers, which the page state also uses, so the screen
 * and the document show the same cells. buildPdf only turns that layout into bytes.
 */
#include "pages/finance/financial_student_sheet_document.h"

#include "pages/finance/financial_student_sheet_texts.h"
#include "platform/pdf/document.h"
#include "platform/pdf/table.h"

namespace pages::sheet {

namespace {

// The title and its 6-point gap form one column, so pdf::headed handles the heading block as one
// unit in front of body.
pdf::Element section(const QString& title, pdf::Element body) {
  // A title never stays alone at a page's foot, and comes again over a table that
  // goes on on the next page.
  return pdf::headed(pdf::column({pdf::text(title, {.size = 11, .bold = true}), pdf::space(6)}), std::move(body));
}

// widths is one flex weight per header, and the summary section passes {} here. setHeaderRows(1)
// marks the headers line as the table's header row.
pdf::Element table(const QStringList& headers, const QList<QStringList>& rows, QList<pdf::ColumnWidth> widths) {
  pdf::TextTableStyle style;
  style.columnWidths = std::move(widths);
  pdf::Table t = pdf::textTable(headers, rows, style);
  t.setHeaderRows(1);
  return t;
}

// A framed box with 10-point padding, a 1-point black border and radius 5. It holds the same
// identity lines as the page state, except the season, which the page header carries.
pdf::Element identity(const models::Student& s) {
  const pdf::BoxStyle frame{.padding = pdf::EdgeInsets::all(10), .borderWidth = 1, .borderColor = Qt::black, .radius = 5};
  return pdf::box(pdf::column({
                      pdf::text(QStringLiteral("IDENTIFICATION DE L’ÉLÈVE"), {.bold = true}),
                      pdf::space(6),
                      pdf::text(QStringLiteral("Nom : ") + s.fullName()),
                      pdf::text(QStringLiteral("Matricule : ") + s.code),
                      pdf::text(QStringLiteral("Grade : ") + s.grade),
                      pdf::text(QStringLiteral("KUP : ") + s.kup),
                      pdf::text(QStringLiteral("DAN : ") + danText(s)),
                  }),
                  frame);
}

}  // namespace

pdf::LaidOutDocument sheetDocument(const models::FinancialReport& r) {
  using W = pdf::ColumnWidth;
  QList<pdf::Element> body;
  body << identity(r.student) << pdf::space(14);
  // Six rows: the three amounts through amountText and three month counts as plain numbers. Unlike
  // the on-screen cards, partial months get a row of their own here.
  body << section(QStringLiteral("SYNTHÈSE FINANCIÈRE"),
                  table({QStringLiteral("Indicateur"), QStringLiteral("Montant")},
                        {{QStringLiteral("Total dû calculable"), amountText(r.totalDue)},
                         {QStringLiteral("Total payé"), amountText(r.totalPaid)},
                         {QStringLiteral("Total restant"), amountText(r.totalRemaining)},
                         {QStringLiteral("Mois entraînement payés"), QString::number(r.paidMonths)},
                         {QStringLiteral("Mois entraînement partiels"), QString::number(r.partialMonths)},
                         {QStringLiteral("Mois entraînement non payés"), QString::number(r.unpaidMonths)}},
                        {}))
       << pdf::space(14);
  // Five weights for the five situation headers. They sum to 6.1, so the label column takes
  // 1.8/6.1, about 30% of the width.
  body << section(QStringLiteral("SITUATION DES PAIEMENTS"),
                  table(kSituationHeaders, situationRows(r.situations),
                        {W::flex(1.8), W::flex(1), W::flex(1), W::flex(1), W::flex(1.3)}))
       << pdf::space(14);
  // Six weights for the six month headers, summing to 7.3. The last-payment column gets the
  // largest share, 1.5.
  body << section(QStringLiteral("SUIVI MENSUEL DES ENTRAÎNEMENTS"),
                  table(kMonthHeaders, monthRows(r.trainingMonths),
                        {W::flex(1.4), W::flex(1), W::flex(1), W::flex(1), W::flex(1.5), W::flex(1.4)}))
       << pdf::space(14);
  const QString historyTitle = QStringLiteral("HISTORIQUE CHRONOLOGIQUE DES PAIEMENTS");
  // Without transactions, a sentence replaces the history table under the same title.
  if (r.transactions.empty()) {
    body << section(historyTitle, pdf::text(QStringLiteral("Aucun paiement enregistré pour cette saison.")));
  } else {
    body << section(historyTitle, table(kHistoryHeaders, historyRows(r.transactions),
                                        {W::flex(1.1), W::flex(0.8), W::flex(1.5), W::flex(1.4), W::flex(1.1),
                                         W::flex(1.9)}));
  }
  body << pdf::space(18) << pdf::divider()
       << pdf::text(QStringLiteral("Document généré automatiquement par Velmaron."), {.size = 8});

  // Copied out so the header lambda holds its own strings and does not depend on r outliving this
  // call.
  const QString clubName = r.clubName;
  const QString season = r.season;
  pdf::Document document;
  // The document title is the same name the save dialog proposes.
  document.setTitle(fileName(r.student));
  document.addMultiPage({
      .format = pdf::PageFormat::a4Portrait(pdf::EdgeInsets::all(28)),
      .body = std::move(body),
      .header =
          [clubName, season](const pdf::PageContext&) {
            return pdf::column({
                pdf::text(clubName, {.size = 18, .bold = true, .align = pdf::TextAlign::Center}),
                pdf::space(3),
                pdf::text(QStringLiteral("FICHE DE SUIVI FINANCIER INDIVIDUEL"),
                          {.size = 14, .bold = true, .align = pdf::TextAlign::Center}),
                pdf::text(QStringLiteral("Saison : ") + season, {.align = pdf::TextAlign::Center}),
                pdf::divider(),
            });
          },
      .footer =
          [](const pdf::PageContext& page) {
            // The club name sits at the left, and the page number over the page count sits at the
            // right, both taken from the PageContext of each page.
            return pdf::spread(pdf::text(QStringLiteral("Velmaron"), {.size = 8}),
                               pdf::text(QStringLiteral("Page %1 / %2").arg(page.pageNumber).arg(page.pageCount),
                                         {.size = 8}));
          },
  });
  // Laid out once and returned, so printing uses this layout directly and saving serialises it.
  return document.layout();
}

// Exceptions from toPdf propagate to the caller, and saveDocument catches them.
QByteArray buildPdf(const models::FinancialReport& report) { return sheetDocument(report).toPdf(); }

}  // namespace pages::sheet
