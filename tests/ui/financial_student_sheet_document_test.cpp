// The member financial sheet's document, read back from the PDF with poppler: every
// section's texts, the header and footer of each page, and a history that spills
// over several pages.
#include <gtest/gtest.h>

#include "document_fixtures.h"
#include "models/financial_report.h"
#include "pages/finance/financial_student_sheet_document.h"
#include "pages/finance/financial_student_sheet_texts.h"
#include "pdf_tools.h"
#include "report_fixtures.h"

namespace {

using documents_test::allLines;
using documents_test::inOrder;
using documents_test::pageLines;
using models::FinancialTransaction;
using models::LocalDateTime;
using testsupport::PdfFile;
using Type = models::FinancialTransactionType;

using report_test::entry;

// The member of every sheet here, with a typographic apostrophe in the last name, so the test also
// checks that "N’Diaye" comes back unchanged from the PDF's text.
models::Student awa() {
  models::Student s = report_test::member();
  s.lastName = QStringLiteral("N’Diaye");
  return s;
}

// Builds the report every PDF here is drawn from. Season, fee table and "today" are all fixed by
// report_test, so the expected figures depend only on the entries. The club name passed here heads
// every page.
models::FinancialReport report(const std::vector<FinancialTransaction>& entries, models::Student s = awa()) {
  const models::FinancialReportCalculator c(std::move(s), report_test::kSeason, report_test::fees(), entries,
                                            report_test::kToday);
  return *c.buildReport(QStringLiteral("Dojang Velmaron"));
}

// A report with one payment each for registration, one training month and a dobok. The figures
// follow from report_test's fee table: due 38 000 + 8 000 + 15 000 + 6 000 + 5 000 + 60 000 = 132
// 000. Paid 38 000 + 5 000 + 12 000 = 55 000. Remaining 8 000 + 15 000 + 6 000 + 5 000 + 55 000 =
// 89 000. The dobok is paid but has no due amount, so remaining is not 132 000 − 55 000.
TEST(FinancialSheetDocument, PrintsEverySectionInOrder) {
  const PdfFile pdf(pages::sheet::buildPdf(report({
      entry(Type::registration, 38000, QStringLiteral("2025-2026"), QDateTime(QDate(2025, 9, 1), QTime(9, 5))),
      entry(Type::training, 5000, QStringLiteral("Octobre 2025"), QDateTime(QDate(2025, 10, 3), QTime(18, 40))),
      entry(Type::dobok, 12000, QStringLiteral("M"), QDateTime(QDate(2025, 9, 1), QTime(9, 0))),
  })));
  // The twelve months go on on the second page, under the header again.
  ASSERT_EQ(pdf.pageCount(), 2) << allLines(pdf).join(u'\n').toStdString();
  // Both pages are checked in A4 portrait size in points. Each must end with the numbered footer,
  // which counts pages out of the total.
  for (int page = 1; page <= 2; ++page) {
    EXPECT_NEAR(pdf.pageSize(page).width(), 595.28, 0.5);
    EXPECT_NEAR(pdf.pageSize(page).height(), 841.89, 0.5);
    EXPECT_EQ(pageLines(pdf, page).constLast(), QStringLiteral("Velmaron Page %1 / 2").arg(page));
    EXPECT_TRUE(documents_test::wordsApartInside(pdf, page, 28));
  }
  // The expected list names only three of the twelve months, so it is read as an ordered selection
  // of the lines, not the full text. The months run August to July. The history comes newest
  // first, although the dobok entry was passed last with the earliest time.
  const QStringList lines = allLines(pdf);
  EXPECT_TRUE(inOrder(lines, {
                                 QStringLiteral("Dojang Velmaron"),
                                 QStringLiteral("FICHE DE SUIVI FINANCIER INDIVIDUEL"),
                                 QStringLiteral("Saison : 2025-2026"),
                                 QStringLiteral("IDENTIFICATION DE L’ÉLÈVE"),
                                 QStringLiteral("Nom : Awa N’Diaye"),
                                 QStringLiteral("Matricule : VMR-0001"),
                                 QStringLiteral("Grade : Jaune"),
                                 QStringLiteral("KUP : 8e KUP"),
                                 QStringLiteral("DAN : -"),
                                 QStringLiteral("SYNTHÈSE FINANCIÈRE"),
                                 QStringLiteral("Indicateur Montant"),
                                 QStringLiteral("Total dû calculable 132 000 F"),
                                 QStringLiteral("Total payé 55 000 F"),
                                 QStringLiteral("Total restant 89 000 F"),
                                 QStringLiteral("Mois entraînement payés 1"),
                                 QStringLiteral("Mois entraînement partiels 0"),
                                 QStringLiteral("Mois entraînement non payés 11"),
                                 QStringLiteral("SITUATION DES PAIEMENTS"),
                                 QStringLiteral("Libellé Dû Payé Reste Statut"),
                                 QStringLiteral("Inscription 38 000 F 38 000 F 0 F PAYÉ"),
                                 QStringLiteral("Réinscription 8 000 F 0 F 8 000 F NON PAYÉ"),
                                 QStringLiteral("Licence / Assurance 15 000 F 0 F 15 000 F NON PAYÉ"),
                                 QStringLiteral("Passeport 6 000 F 0 F 6 000 F NON PAYÉ"),
                                 QStringLiteral("Réassurance 5 000 F 0 F 5 000 F NON PAYÉ"),
                                 QStringLiteral("Entraînements 60 000 F 5 000 F 55 000 F PARTIEL"),
                                 QStringLiteral("Dobok — 12 000 F — PAYÉ"),
                                 QStringLiteral("Passage de grade 0 F 0 F 0 F À VÉRIFIER"),
                                 QStringLiteral("Passage de ceinture 0 F 0 F 0 F À VÉRIFIER"),
                                 QStringLiteral("SUIVI MENSUEL DES ENTRAÎNEMENTS"),
                                 QStringLiteral("Mois Dû Payé Reste Dernier paiement Statut"),
                                 QStringLiteral("Août 2025 5 000 F 0 F 5 000 F — NON PAYÉ"),
                                 QStringLiteral("Octobre 2025 5 000 F 5 000 F 0 F 03/10/2025 18:40 PAYÉ"),
                                 QStringLiteral("Juillet 2026 5 000 F 0 F 5 000 F — NON PAYÉ"),
                                 QStringLiteral("HISTORIQUE CHRONOLOGIQUE DES PAIEMENTS"),
                                 QStringLiteral("Date Heure Libellé Référence Montant Enregistré par"),
                                 QStringLiteral("03/10/2025 18:40 Entraînement Octobre 2025 5 000 F uid-treasurer"),
                                 QStringLiteral("01/09/2025 09:05 Inscription 2025-2026 38 000 F uid-treasurer"),
                                 QStringLiteral("01/09/2025 09:00 Dobok M 12 000 F uid-treasurer"),
                                 QStringLiteral("Document généré automatiquement par Velmaron."),
                             }));
}

// A member with a Dan and no KUP, and no entries at all. The history section then prints its
// empty-season sentence instead of a table.
TEST(FinancialSheetDocument, WithoutEntriesAndWithADan) {
  models::Student s = awa();
  s.grade = QStringLiteral("Noire");
  s.kup = QString();
  s.dan = QStringLiteral("2e Dan");
  const QStringList lines = allLines(PdfFile(pages::sheet::buildPdf(report({}, s))));
  EXPECT_TRUE(inOrder(lines, {QStringLiteral("DAN : 2e Dan"), QStringLiteral("HISTORIQUE CHRONOLOGIQUE DES PAIEMENTS"),
                              QStringLiteral("Aucun paiement enregistré pour cette saison."),
                              QStringLiteral("Document généré automatiquement par Velmaron.")}));
  // With no entries the history table's header row is not drawn at all.
  EXPECT_FALSE(lines.contains(QStringLiteral("Date Heure Libellé Référence Montant Enregistré par")));
}

// Ninety one-day-apart payments of 1 000 F, starting 1 August 2025, make the history run past the
// first page. At least three pages are required in all.
TEST(FinancialSheetDocument, HistorySpillsOverPagesWithItsHeaderAndNumberedFooters) {
  std::vector<FinancialTransaction> entries;
  const QDateTime first(QDate(2025, 8, 1), QTime(8, 0));
  for (int i = 0; i < 90; ++i)
    entries.push_back(entry(Type::dobok, 1000, QStringLiteral("Versement %1").arg(i), first.addDays(i)));
  const PdfFile pdf(pages::sheet::buildPdf(report(entries)));
  const int pages = pdf.pageCount();
  ASSERT_GE(pages, 3);
  const QString tableHeader = QStringLiteral("Date Heure Libellé Référence Montant Enregistré par");
  // Every page repeats the three-line header: club, title and season. Every page ends with "Page n
  // / total", where the total is the real page count.
  for (int page = 1; page <= pages; ++page) {
    const QStringList lines = pageLines(pdf, page);
    EXPECT_TRUE(inOrder(lines, {QStringLiteral("Dojang Velmaron"), QStringLiteral("FICHE DE SUIVI FINANCIER INDIVIDUEL"),
                                QStringLiteral("Saison : 2025-2026")}))
        << "page " << page;
    EXPECT_EQ(lines.constLast(), QStringLiteral("Velmaron Page %1 / %2").arg(page).arg(pages));
    // Page 1 is skipped because the history table need not start there. Every later page must
    // carry the table's header row again.
    if (page > 1) {
      EXPECT_TRUE(lines.contains(tableHeader)) << "the table's header again on page " << page;
    }
    EXPECT_TRUE(documents_test::wordsApartInside(pdf, page, 28));
  }
  // Every entry once, newest first, and the closing line after the last.
  const QStringList all = allLines(pdf);
  QStringList expected;
  // Built from the newest payment (day 89) down to the oldest (day 0), matching the history's
  // newest-first order. The dates come from dateText itself, so the test does not hard-code its
  // format.
  for (int i = 89; i >= 0; --i)
    expected << pages::sheet::dateText(LocalDateTime(first.addDays(i))) + QStringLiteral(" 08:00 Dobok Versement ") +
                    QString::number(i) + QStringLiteral(" 1 000 F uid-treasurer");
  expected << QStringLiteral("Document généré automatiquement par Velmaron.");
  EXPECT_TRUE(inOrder(all, expected));
  // The section's title goes with its table onto every page the table continues on.
  for (int page = 1; page <= pages; ++page) {
    const QStringList lines = pageLines(pdf, page);
    const qsizetype at = lines.indexOf(tableHeader);
    // When the header row is on a page, the line just above it must be the section's title.
    if (at > 0) {
      EXPECT_EQ(lines[at - 1], QStringLiteral("HISTORIQUE CHRONOLOGIQUE DES PAIEMENTS")) << "page " << page;
    }
  }
}

// Formatting helpers of the sheet. Amounts are grouped by thousands with spaces, for example
// 1234567 → "1 234 567 F", and zero stays "0 F". Times drop the seconds: 09:05:59 → "09:05". A
// missing last payment prints "—". An empty member code leaves an empty slot in the file name.
TEST(FinancialSheetTexts, AmountsDatesAndNames) {
  struct Case {
    std::int64_t amount;
    QString text;
  };
  for (const Case& c : {Case{0, QStringLiteral("0 F")}, Case{1000, QStringLiteral("1 000 F")},
                        Case{38000, QStringLiteral("38 000 F")}, Case{1234567, QStringLiteral("1 234 567 F")}})
    EXPECT_EQ(pages::sheet::amountText(c.amount), c.text);
  const LocalDateTime morning(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 59)));
  EXPECT_EQ(pages::sheet::dateText(morning), QStringLiteral("05/03/2026"));
  EXPECT_EQ(pages::sheet::timeText(morning), QStringLiteral("09:05"));
  EXPECT_EQ(pages::sheet::lastPaymentText(morning), QStringLiteral("05/03/2026 09:05"));
  EXPECT_EQ(pages::sheet::lastPaymentText(std::nullopt), QStringLiteral("—"));
  models::Student s = awa();
  EXPECT_EQ(pages::sheet::fileName(s), QStringLiteral("fiche_financiere_VMR-0001.pdf"));
  s.code.clear();
  EXPECT_EQ(pages::sheet::fileName(s), QStringLiteral("fiche_financiere_.pdf"));
  // An absent Dan and an empty Dan both print as "-".
  for (const std::optional<QString>& dan : {std::optional<QString>(), std::optional<QString>(QString())}) {
    s.dan = dan;
    EXPECT_EQ(pages::sheet::danText(s), QStringLiteral("-"));
  }
  EXPECT_EQ(models::financialTransactionTypeLabels(Type::licenseInsurance).sheet, QStringLiteral("Licence / Assurance"));
  EXPECT_EQ(models::financialTransactionTypeLabels(Type::training).sheet, QStringLiteral("Entraînement"));
  EXPECT_EQ(models::financialTransactionTypeLabels(Type::belt).sheet, QStringLiteral("Passage de ceinture"));
}

}  // namespace
