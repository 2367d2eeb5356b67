/*
 * Tests the receipt PDF service end to end. Each layout test builds the PDF from the fixture
 * receipt or a changed copy, blocks on the asynchronous build, and reads it back through PdfFile
 * as text lines, word boxes or a 72 dpi image. The layout tests cover one A4 page, line order,
 * amount and time formatting, framed boxes, and a closing block that stays at the foot even with
 * extreme texts. The output tests run under SystemFakesTest, so the save dialog's answer, the
 * written bytes and the print jobs can be inspected. The last test writes through the real Qt file
 * writer into a temporary directory and resets the system services afterwards.
 */
#include <QFile>
#include <QImage>
#include <QTime>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

#include "document_fixtures.h"
#include "pdf_tools.h"
#include "platform/system/file_system_exception.h"
#include "platform/system/qt_file_writer.h"
#include "platform/system/system_services.h"
#include "services/receipt_pdf_service.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

using namespace documents_test;
using models::LocalDateTime;
using models::PaymentReceipt;
using services::ReceiptPdfService;
using testsupport::PdfFile;
using testsupport::wait;

// Every layout build gets this club name, so the first expected line of a receipt is this text.
const QString kClubName = QStringLiteral("Club Hwarang de Dakar");

// Builds with a fresh service, waits for the bytes and parses them; every layout test except the
// long-text one goes through here.
PdfFile receiptPdf(const PaymentReceipt& r) { return PdfFile(wait(ReceiptPdfService().buildPdf(kClubName, r))); }

// Wraps a date and a time into the model's LocalDateTime for the issued and printed times of the
// date cases.
LocalDateTime at(const QDate& date, const QTime& time) { return LocalDateTime(QDateTime(date, time)); }

TEST(ReceiptPdf, PrintsEveryLineInOrderOnOneA4Page) {
  const PdfFile pdf = receiptPdf(receipt());
  ASSERT_EQ(pdf.pageCount(), 1);
  // 595.28 by 841.89 pt is A4 in portrait; the 0.5 pt tolerance absorbs rounding in the page box.
  EXPECT_NEAR(pdf.pageSize(1).width(), 595.28, 0.5);
  EXPECT_NEAR(pdf.pageSize(1).height(), 841.89, 0.5);
  // The amounts come from the fixture receipt and print as given: 15 000 due, 5 000 advance, 7 000
  // paid today and 3 000 left. The total repeats today's payment, as the amount cases below also
  // show.
  const QStringList expected{
      kClubName,
      QStringLiteral("RECU DE PAIEMENT"),
      QStringLiteral("N° REC-2026-123456 Saison : 2025-2026"),
      QStringLiteral("PRATIQUANT"),
      QStringLiteral("Nom complet Awa N’Diaye"),
      QStringLiteral("Matricule VMR-0007"),
      QStringLiteral("Grade Noire"),
      QStringLiteral("KUP 1er KUP"),
      QStringLiteral("DAN 3e Dan"),
      QStringLiteral("PAIEMENT"),
      QStringLiteral("Libelle Mensualite"),
      QStringLiteral("Reference Mars 2026"),
      QStringLiteral("Montant du 15 000 FCFA"),
      QStringLiteral("Avance 5 000 FCFA"),
      QStringLiteral("Paiement du jour 7 000 FCFA"),
      QStringLiteral("Reste a payer 3 000 FCFA"),
      QStringLiteral("HORODATAGE"),
      QStringLiteral("Date du paiement 05/03/2026"),
      QStringLiteral("Heure du paiement 09:05:07"),
      QStringLiteral("Heure d impression 10:30:00"),
      QStringLiteral("TOTAL PAYE 7 000 FCFA"),
      QStringLiteral("Enregistre par : uid-treasurer-1"),
      QStringLiteral("Document genere automatiquement par Velmaron"),
  };
  // Exact equality also rules out any extra or repeated line on the page.
  EXPECT_EQ(pageLines(pdf, 1), expected);
}

TEST(ReceiptPdf, TitlesCentredAndFootAtTheBottom) {
  const PdfFile pdf = receiptPdf(receipt());
  const QRectF recu = pdf.wordBox(1, QStringLiteral("RECU"));
  const QRectF paiement = pdf.wordBox(1, QStringLiteral("PAIEMENT"));
  // The midpoint between the left edge of the first title word and the right edge of the last one
  // must lie within 2 pt of half the page width.
  EXPECT_NEAR((recu.left() + paiement.right()) / 2, 595.28 / 2, 2);
  const QRectF season = pdf.wordBox(1, QStringLiteral("2025-2026"));
  // The expected right edge is the page width less the 36 pt margin and a further 10 and 1 pt
  // inset, within 3 pt.
  EXPECT_NEAR(season.right(), 595.28 - 36 - 10 - 1, 3) << "season at the box's right end";
  const QRectF velmaron = pdf.wordBox(1, QStringLiteral("Velmaron"));
  EXPECT_NEAR(velmaron.bottom(), 841.89 - 36, 4) << "the last line sits at the foot of the page";
  EXPECT_NEAR(pdf.wordBox(1, QStringLiteral("Club")).top(), 36, 4) << "the content starts at the top margin";
  // A gap of over 40 pt between the total and the registered-by line shows that spare height goes
  // above the foot block, not below it.
  EXPECT_GT(pdf.wordBox(1, QStringLiteral("Enregistre")).top() - pdf.wordBox(1, QStringLiteral("TOTAL")).bottom(), 40)
      << "the free room lies between the total and the foot";
}

TEST(ReceiptPdf, AmountsAreGroupedByThree) {
  // Cases cover zero, the values just below and at one thousand, several groups, and a negative
  // value whose sign goes before the first group: -1500 prints as "-1 500 FCFA".
  const std::pair<std::int64_t, QString> cases[] = {
      {0, QStringLiteral("0 FCFA")},
      {999, QStringLiteral("999 FCFA")},
      {1000, QStringLiteral("1 000 FCFA")},
      {12000, QStringLiteral("12 000 FCFA")},
      {38000, QStringLiteral("38 000 FCFA")},
      {1234567, QStringLiteral("1 234 567 FCFA")},
      {-1500, QStringLiteral("-1 500 FCFA")},
  };
  for (const auto& [amount, textOf] : cases) {
    PaymentReceipt r = receipt();
    // All three amounts and the remaining amount take the same value, so one expected text checks
    // every amount line; the advance is 0 to check the zero case as well.
    r.amountDue = amount;
    r.advance = 0;
    r.amount = amount;
    r.remainingAmount = amount;
    const QStringList lines = pageLines(receiptPdf(r), 1);
    EXPECT_TRUE(inOrder(lines, {QStringLiteral("Montant du ") + textOf, QStringLiteral("Avance 0 FCFA"),
                                QStringLiteral("Paiement du jour ") + textOf, QStringLiteral("Reste a payer ") + textOf,
                                QStringLiteral("TOTAL PAYE ") + textOf}))
        << amount;
  }
}

TEST(ReceiptPdf, DatesAndTimesOnTwoDigits) {
  struct Case {
    LocalDateTime issuedAt;
    QString date;
    QString time;
  };
  // Cases pad single-digit day, month, hour, minute and second with a zero, cover midnight, and
  // drop the 999 ms of the last case instead of rounding it into the next day.
  const Case cases[] = {
      {at(QDate(2026, 3, 5), QTime(9, 5, 7)), QStringLiteral("05/03/2026"), QStringLiteral("09:05:07")},
      {at(QDate(2026, 1, 1), QTime(0, 0, 0)), QStringLiteral("01/01/2026"), QStringLiteral("00:00:00")},
      {at(QDate(2025, 12, 31), QTime(23, 59, 59, 999)), QStringLiteral("31/12/2025"), QStringLiteral("23:59:59")},
  };
  for (const Case& c : cases) {
    PaymentReceipt r = receipt();
    r.issuedAt = c.issuedAt;
    // The printing time is set to the same value, so the printing-time line must show the same
    // time as the payment time.
    r.printedAt = c.issuedAt;
    const QStringList lines = pageLines(receiptPdf(r), 1);
    EXPECT_TRUE(inOrder(lines, {QStringLiteral("Date du paiement ") + c.date, QStringLiteral("Heure du paiement ") + c.time,
                                QStringLiteral("Heure d impression ") + c.time}));
  }
}

TEST(ReceiptPdf, WithoutPrintingTimeThePrintingTimeIsNow) {
  PaymentReceipt r = receipt();
  // With no printing time, the receipt prints the clock time at build time.
  r.printedAt.reset();
  // The window starts one second before the build and ends one second after it, to allow for slow
  // builds.
  const QTime before = QTime::currentTime().addMSecs(-1000);
  const QStringList lines = pageLines(receiptPdf(r), 1);
  const QTime after = QTime::currentTime().addMSecs(1000);
  const QString prefix = QStringLiteral("Heure d impression ");
  const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); });
  ASSERT_NE(line, lines.end());
  // Parsing only succeeds if the value has exactly the HH:mm:ss form.
  const QTime printed = QTime::fromString(line->mid(prefix.size()), QStringLiteral("HH:mm:ss"));
  ASSERT_TRUE(printed.isValid()) << line->toStdString();
  // If the window crosses midnight, before is later than after and the range check means nothing,
  // so it is skipped.
  if (before < after) {  // not across midnight
    // The lower bound is cut to whole seconds because the printed time has no milliseconds.
    EXPECT_GE(printed, QTime(before.hour(), before.minute(), before.second()));
    EXPECT_LE(printed, after);
  }
  // The payment time still comes from the receipt's issue time, not from the clock.
  EXPECT_TRUE(lines.contains(QStringLiteral("Heure du paiement 09:05:07")));
}

TEST(ReceiptPdf, DanAsStoredOrDash) {
  const std::pair<QString, QString> cases[] = {
      {QString(), QStringLiteral("DAN -")},
      {QStringLiteral("3e Dan"), QStringLiteral("DAN 3e Dan")},
      {QStringLiteral("3"), QStringLiteral("DAN 3")},
  };
  // An empty dan prints a dash. Any other value prints as stored, so "3" gets no suffix added.
  for (const auto& [dan, line] : cases) {
    PaymentReceipt r = receipt();
    r.dan = dan;
    const QStringList lines = pageLines(receiptPdf(r), 1);
    // Placing the DAN line between the KUP line and the payment title keeps it inside the member
    // block.
    EXPECT_TRUE(inOrder(lines, {QStringLiteral("KUP 1er KUP"), line, QStringLiteral("PAIEMENT")}));
  }
}

TEST(ReceiptPdf, FramesAreDrawn) {
  const PdfFile pdf = receiptPdf(receipt());
  // At 72 dpi one pixel is one point, so PDF word boxes can index the image directly.
  const QImage page = pdf.render(1, 72);
  ASSERT_FALSE(page.isNull());
  const QRectF number = pdf.wordBox(1, QStringLiteral("N°"));
  ASSERT_FALSE(number.isEmpty());
  // The frame's left border lies 10 pt (its padding) left of the number.
  const int y = int(number.center().y());
  int darkest = 255;
  // The scan runs from 14 to 8 pt left of the number, around the border 10 pt away, to allow for
  // rounding.
  for (int x = int(number.left()) - 14; x <= int(number.left()) - 8; ++x) {
    darkest = std::min(darkest, qGray(page.pixel(x, y)));
  }
  EXPECT_LT(darkest, 100) << "black border left of the receipt number";
  const QRectF label = pdf.wordBox(1, QStringLiteral("Matricule"));
  darkest = 255;
  // The table border lies 6 to 11 pt left of the label; it only has to be darker than 0xE0, not
  // black.
  for (int x = int(label.left()) - 11; x <= int(label.left()) - 6; ++x) {
    darkest = std::min(darkest, qGray(page.pixel(x, int(label.center().y()))));
  }
  EXPECT_LT(darkest, 0xE0) << "grey table border left of the label";
}

// ---- Long texts ----

TEST(ReceiptPdf, ClosingBlockStaysOnThePageWhateverTheTexts) {
  // The trailing blank lets repeated copies wrap at word boundaries.
  const QString paragraph = QStringLiteral("Paiement de la mensualite de mars avril et mai ");
  struct Case {
    const char* name;
    // The change step edits both the receipt and the club name. The shortened flag says whether a
    // "..." ellipsis must appear, and each case here expects one.
    std::function<void(PaymentReceipt&, QString&)> change;
    bool shortened;
  };
  const Case cases[] = {
      {"a long name, grade and reference",
       [&](PaymentReceipt& r, QString&) {
         // Repeated far enough that the page cannot hold the name, grade and reference whole.
         r.studentName = QStringLiteral("Awa Aminata Fatou Binta Mariama N’Diaye Sow Ba Fall ").repeated(8);
         r.grade = QStringLiteral("Ceinture noire premier dan avec barrette rouge et or ").repeated(6);
         r.reference = paragraph.repeated(10);
       },
       true},
      {"every text very long",
       [&](PaymentReceipt& r, QString& club) {
         // Every text field and the club name become 200 paragraphs long.
         for (QString* f : {&r.receiptNumber, &r.season, &r.studentName, &r.studentCode, &r.grade, &r.kup, &r.dan,
                            &r.label, &r.reference, &r.issuedBy, &club}) {
           *f = paragraph.repeated(200);
         }
         // The amounts become the most negative int64, whose magnitude does not fit in an int64.
         r.amountDue = r.advance = r.amount = r.remainingAmount = std::numeric_limits<std::int64_t>::min();
       },
       true},
      {"texts without blanks",
       [&](PaymentReceipt& r, QString&) {
         // With no blanks, wrapping at words cannot split these texts.
         for (QString* f : {&r.studentName, &r.grade, &r.label, &r.reference, &r.issuedBy}) {
           *f = QString(QStringLiteral("X")).repeated(5000);
         }
       },
       true},
      {"texts of many lines",
       [&](PaymentReceipt& r, QString&) {
         // Each of these fields holds 300 newline-separated lines.
         for (QString* f : {&r.studentName, &r.kup, &r.dan, &r.label, &r.reference}) {
           *f = QStringLiteral("ligne\n").repeated(300);
         }
       },
       true},
  };
  for (const Case& c : cases) {
    PaymentReceipt r = receipt();
    QString clubName = kClubName;
    c.change(r, clubName);
    // Built here rather than through receiptPdf, because the case may have changed the club name.
    const PdfFile pdf(wait(ReceiptPdfService().buildPdf(clubName, r)));
    // Whatever the texts, the receipt stays on a single page.
    ASSERT_EQ(pdf.pageCount(), 1) << c.name;
    const QStringList lines = pageLines(pdf, 1);
    // The section titles and the fixture's printing time must still appear, in order.
    EXPECT_TRUE(inOrder(lines, {QStringLiteral("RECU DE PAIEMENT"), QStringLiteral("PRATIQUANT"),
                                QStringLiteral("PAIEMENT"), QStringLiteral("HORODATAGE"),
                                QStringLiteral("Heure d impression 10:30:00")}))
        << c.name;
    const auto total = std::find_if(lines.begin(), lines.end(),
                                    [](const QString& l) { return l.startsWith(QStringLiteral("TOTAL PAYE ")); });
    ASSERT_NE(total, lines.end()) << c.name;
    // The registered-by line must come after the total, so the closing block keeps its order.
    EXPECT_TRUE(std::any_of(total, lines.end(),
                            [](const QString& l) { return l.startsWith(QStringLiteral("Enregistre par : ")); }))
        << c.name;
    EXPECT_EQ(lines.last(), QStringLiteral("Document genere automatiquement par Velmaron")) << c.name;
    // The foot line stays within 4 pt of the bottom margin even after shortening.
    EXPECT_NEAR(pdf.wordBox(1, QStringLiteral("Velmaron")).bottom(), 841.89 - 36, 4) << c.name;
    EXPECT_TRUE(wordsApartInside(pdf, 1, 36)) << c.name;
    // The ellipsis appears exactly when a case expects texts to be shortened.
    EXPECT_EQ(pdf.text().contains(QStringLiteral("...")), c.shortened) << c.name;
  }
}

TEST(ReceiptPdf, LongValuesWrapWholeWhenThePageHoldsThem) {
  PaymentReceipt r = receipt();
  r.studentName = QStringLiteral("Awa Aminata Fatou Binta Mariama N’Diaye Sow Ba Fall Ndiaye Diop Gueye");
  r.reference = QStringLiteral("Mensualites de janvier, fevrier, mars, avril, mai et juin 2026 (premier semestre)");
  const PdfFile pdf = receiptPdf(r);
  // These values are long enough to wrap but short enough to fit, so nothing may be cut.
  EXPECT_FALSE(pdf.text().contains(QStringLiteral("..."))) << "nothing shortened";
  // simplified() merges the wrapped lines back into single spaces, so the whole value must be
  // found.
  EXPECT_TRUE(pdf.text().simplified().contains(r.studentName));
  EXPECT_TRUE(pdf.text().simplified().contains(r.reference));
  // The name's last word lying below its first word shows the name wrapped inside its cell.
  EXPECT_GT(pdf.wordBox(1, QStringLiteral("Gueye")).top(), pdf.wordBox(1, QStringLiteral("Awa")).bottom())
      << "the name wraps inside its cell";
  EXPECT_TRUE(wordsApartInside(pdf, 1, 36));
}

TEST(ReceiptPdf, ControlCharactersAreNotDrawn) {
  PaymentReceipt dirty = receipt();
  // The dirty texts carry C0 controls, DEL, ESC, BEL and a tab. The clean copies expect the tab to
  // become a space and the other characters to be dropped.
  dirty.studentName = QStringLiteral("Awa\u0001 N’Diaye\u007F");
  dirty.grade = QStringLiteral("No\u001Bire");
  dirty.reference = QStringLiteral("Mars\t2026\u0007");
  PaymentReceipt clean = receipt();
  clean.studentName = QStringLiteral("Awa N’Diaye");
  clean.grade = QStringLiteral("Noire");
  clean.reference = QStringLiteral("Mars 2026");
  const PdfFile dirtyPdf = receiptPdf(dirty);
  const PdfFile cleanPdf = receiptPdf(clean);
  EXPECT_EQ(pageLines(dirtyPdf, 1), pageLines(cleanPdf, 1));
  // The rendered pixels must match too, so the dropped characters leave no visible trace.
  EXPECT_EQ(dirtyPdf.render(1, 72), cleanPdf.render(1, 72));
}

// ---- Printing and saving ----

class ReceiptPdfOutput : public SystemFakesTest {};

TEST_F(ReceiptPdfOutput, SaveAsksWithTheReceiptNumberAndWrites) {
  // The fake dialog returns this path, and the service returns the same path once writing is done.
  m_dialog->setAnswer(QStringLiteral("/docs/recu.pdf"));
  EXPECT_EQ(wait(ReceiptPdfService().saveReceiptAsPdf(kClubName, receipt())), QStringLiteral("/docs/recu.pdf"));
  ASSERT_EQ(m_dialog->requests().size(), 1);
  // The receipt filter is labelled "Document PDF"; the member service uses a plain "PDF" label.
  EXPECT_EQ(m_dialog->requests().first().group.label, QStringLiteral("Document PDF"));
  EXPECT_EQ(m_dialog->requests().first().group.extension, QStringLiteral("pdf"));
  // The suggested name is the receipt number plus ".pdf".
  EXPECT_EQ(m_dialog->requests().first().suggestedName, QStringLiteral("REC-2026-123456.pdf"));
  // The fake writer keeps each write in a map keyed by path; "%PDF" is the header every PDF file
  // starts with.
  const QByteArray written = m_writer->files().value(QStringLiteral("/docs/recu.pdf"));
  ASSERT_TRUE(written.startsWith("%PDF"));
  EXPECT_TRUE(pageLines(PdfFile(written), 1).contains(QStringLiteral("RECU DE PAIEMENT")));
}

TEST_F(ReceiptPdfOutput, CancelledSaveWritesNothing) {
  // An empty answer means the dialog was cancelled: the result is nullopt and the writer is never
  // called.
  m_dialog->setAnswer(std::nullopt);
  EXPECT_EQ(wait(ReceiptPdfService().saveReceiptAsPdf(kClubName, receipt())), std::nullopt);
  EXPECT_EQ(m_dialog->requests().size(), 1);
  EXPECT_EQ(m_writer->writeCount(), 0);
}

TEST_F(ReceiptPdfOutput, PrintsUnderTheReceiptNumber) {
  // The printer reports the job as not printed; the call still completes and the job is still
  // recorded.
  m_printer->setPrinted(false);
  wait(ReceiptPdfService().printReceipt(kClubName, receipt()));
  ASSERT_EQ(m_printer->jobs().size(), 1);
  EXPECT_EQ(m_printer->jobs().first().name, QStringLiteral("REC-2026-123456.pdf"));
  EXPECT_EQ(m_printer->jobs().first().document.pageCount(), 1);
  // The printed document counts pages from 0, while PdfFile counts them from 1.
  EXPECT_EQ(m_printer->jobs().first().document.pageFormat(0).orientation(), QPageLayout::Portrait);
}

TEST_F(ReceiptPdfOutput, WriteFailureReachesTheCaller) {
  m_dialog->setAnswer(QStringLiteral("/docs/recu.pdf"));
  // The fake writer fails with this reason, and the FileSystemException must come out of wait to
  // the caller.
  m_writer->setFailure(QStringLiteral("read-only"));
  EXPECT_THROW(wait(ReceiptPdfService().saveReceiptAsPdf(kClubName, receipt())), platform::system::FileSystemException);
}

// This fixture installs its own services instead of the fakes, so TearDown puts the defaults back
// for later tests.
class ReceiptPdfFiles : public testsupport::TempDirTest {
 protected:
  void TearDown() override { platform::system::SystemServices::reset(); }
};

TEST_F(ReceiptPdfFiles, SavingReplacesAnExistingFile) {
  const QString file = path(QStringLiteral("REC-2026-123456.pdf"));
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // 300000 bytes of 'x' stand in for an older file at the same path.
    old.write(QByteArray(300000, 'x'));
  }
  auto dialog = std::make_shared<platform::system::FakeSaveFileDialog>();
  dialog->setAnswer(file);
  platform::system::SystemServices::setSaveFileDialog(dialog);
  // The real Qt writer makes the bytes reach the disk, so the replacement can be checked there.
  platform::system::SystemServices::setFileWriter(std::make_shared<platform::system::QtFileWriter>());

  EXPECT_EQ(wait(ReceiptPdfService().saveReceiptAsPdf(kClubName, receipt())), file);
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // Any run of eight x characters left over would mean the old bytes survived past the new
  // content.
  EXPECT_FALSE(bytes.contains("xxxxxxxx"));
  EXPECT_TRUE(pageLines(PdfFile(bytes), 1).contains(QStringLiteral("TOTAL PAYE 7 000 FCFA")));
}

}  // namespace
