/*
 * Lays out a payment receipt as one A4 page and hands it on as PDF bytes, to the system print
 * service, or to a file the user picks in a save dialog. receiptDocument builds the page, and its
 * three callers differ only in where the laid-out document goes. The page is built by a lambda for
 * a given number of text lines, and is rebuilt with fewer lines until it fits the page's content
 * area or reaches one line per value. formatAmount, formatTime, sectionTitle and infoTable build
 * its pieces.
 */
#include "services/receipt_pdf_service.h"

#include <QRegularExpression>
#include <algorithm>

#include "models/belt_grades.h"
#include "platform/pdf/document.h"
#include "platform/pdf/table.h"
#include "platform/system/system_services.h"

namespace services {

namespace {

const QColor kBorderColour(0xBD, 0xBD, 0xBD);

// The receipt is one page whose closing block (the total, the recording account)
// must stay on it: stored texts wrap over a few lines, and what goes beyond ends
// with an ellipsis. When long texts together would push the foot off the page,
// they get fewer lines; at one line each the receipt has its ordinary height.
constexpr int kMostValueLines = 3;
constexpr int kMostTitleLines = 2;

}  // namespace

// The regex matches the empty spot before each run of three digits that reaches the end of the
// number, and \B skips the spot before the first digit, so 1234567 becomes "1 234 567 FCFA". The
// letters of " FCFA" stop the lookahead, so they are never split.
QString ReceiptPdfService::formatAmount(std::int64_t amount) {
  static const QRegularExpression thousands(QStringLiteral(R"(\B(?=(\d{3})+(?!\d)))"));
  QString text = QString::number(amount) + QStringLiteral(" FCFA");
  return text.replace(thousands, QStringLiteral(" "));
}

// The time is shown in local time and zero-padded, so 9:05:07 gives "09:05:07".
QString ReceiptPdfService::formatTime(const models::LocalDateTime& dateTime) {
  const QTime time = dateTime.toQDateTime().toLocalTime().time();
  return QStringLiteral("%1:%2:%3")
      .arg(time.hour(), 2, 10, QLatin1Char('0'))
      .arg(time.minute(), 2, 10, QLatin1Char('0'))
      .arg(time.second(), 2, 10, QLatin1Char('0'));
}

// The same name serves as the document title, the print job name and the name offered in the save
// dialog.
QString ReceiptPdfService::fileName(const models::PaymentReceipt& receipt) {
  return receipt.receiptNumber + QStringLiteral(".pdf");
}

pdf::Element ReceiptPdfService::sectionTitle(const QString& title) {
  return pdf::column({pdf::text(title, {.size = 13, .bold = true}), pdf::space(8)});
}

// The flex widths 1.4 and 2.6 give the label column 35% of the table's width and the value column
// 65%. Labels are bold and not limited in lines.
pdf::Element ReceiptPdfService::infoTable(const QList<std::pair<QString, QString>>& rows, int valueLines) {
  pdf::Table table;
  table.setColumnWidths({pdf::ColumnWidth::flex(1.4), pdf::ColumnWidth::flex(2.6)})
      .setBorder(pdf::TableBorder::all(1, kBorderColour))
      .setCellPadding(pdf::EdgeInsets::all(8));
  for (const auto& [label, value] : rows) {
    table.addRow({pdf::text(label, {.bold = true}), pdf::text(value, {.maxLines = valueLines})});
  }
  return table;
}

// The issue time is turned into local time while its microsecond is carried over, so date and hour
// print in the machine's zone.
pdf::LaidOutDocument ReceiptPdfService::receiptDocument(const QString& clubName, const models::PaymentReceipt& r) {
  const models::LocalDateTime issuedAt(r.issuedAt.toQDateTime().toLocalTime(), r.issuedAt.microsecond());
  const models::LocalDateTime printedAt = r.printedAt.value_or(models::LocalDateTime::now());
  const pdf::BoxStyle frame{.padding = pdf::EdgeInsets::all(10), .borderWidth = 1, .borderColor = Qt::black, .radius = 6};
  pdf::BoxStyle totalFrame = frame;
  totalFrame.padding = pdf::EdgeInsets::all(14);

  // Built afresh for each line count tried. Titles take at most two lines: 3 value lines give 2
  // title lines, 2 give 2, and 1 gives 1.
  const auto content = [&](int valueLines) {
    const int titleLines = std::min(valueLines, kMostTitleLines);
    return pdf::column({
        pdf::text(clubName, {.size = 20, .bold = true, .align = pdf::TextAlign::Center, .maxLines = titleLines}),
        pdf::space(8),
        pdf::text(QStringLiteral("RECU DE PAIEMENT"), {.size = 18, .bold = true, .align = pdf::TextAlign::Center}),
        pdf::space(14),
        pdf::box(pdf::spread(pdf::text(QStringLiteral("N° ") + r.receiptNumber, {.bold = true, .maxLines = titleLines}),
                             pdf::text(QStringLiteral("Saison : ") + r.season, {.maxLines = titleLines})),
                 frame),
        pdf::space(18),
        sectionTitle(QStringLiteral("PRATIQUANT")),
        infoTable({{QStringLiteral("Nom complet"), r.studentName},
                   {QStringLiteral("Matricule"), r.studentCode},
                   {QStringLiteral("Grade"), r.grade},
                   {QStringLiteral("KUP"), r.kup},
                   {QStringLiteral("DAN"), r.dan.isEmpty() ? QStringLiteral("-") : r.dan}},
                  valueLines),
        pdf::space(18),
        sectionTitle(QStringLiteral("PAIEMENT")),
        infoTable({{QStringLiteral("Libelle"), r.label},
                   {QStringLiteral("Reference"), r.reference},
                   {QStringLiteral("Montant du"), formatAmount(r.amountDue)},
                   {QStringLiteral("Avance"), formatAmount(r.advance)},
                   {QStringLiteral("Paiement du jour"), formatAmount(r.amount)},
                   {QStringLiteral("Reste a payer"), formatAmount(r.remainingAmount)}},
                  valueLines),
        pdf::space(18),
        sectionTitle(QStringLiteral("HORODATAGE")),
        infoTable({{QStringLiteral("Date du paiement"), models::formatDate(issuedAt)},
                   {QStringLiteral("Heure du paiement"), formatTime(issuedAt)},
                   {QStringLiteral("Heure d impression"), formatTime(printedAt)}},
                  valueLines),
        pdf::space(18),
        pdf::box(pdf::spread(pdf::text(QStringLiteral("TOTAL PAYE"), {.bold = true}),
                             pdf::text(formatAmount(r.amount), {.size = 16, .bold = true})),
                 totalFrame),
        pdf::flexSpace(),
        pdf::divider(),
        pdf::text(QStringLiteral("Enregistre par : ") + r.issuedBy, {.size = 9, .maxLines = titleLines}),
        pdf::space(4),
        pdf::text(QStringLiteral("Document genere automatiquement par Velmaron"), {.size = 9}),
    });
  };

  const pdf::PageFormat format = pdf::PageFormat::a4Portrait(pdf::EdgeInsets::all(36));
  const QRectF room = format.contentRect();
  // Tries 3 lines, then 2, then 1, each time measuring the whole column at the content width. At 1
  // line it stops even if the page still overflows, and the content is built once more for the
  // count kept.
  int valueLines = kMostValueLines;
  while (valueLines > 1 && content(valueLines).heightAt(room.width()) > room.height()) --valueLines;

  pdf::Document document;
  document.setTitle(fileName(r));
  document.addPage({.format = format, .content = content(valueLines)});
  return document.layout();
}

// Runs synchronously: the layout and the PDF bytes are done before the first suspension.
QCoro::Task<QByteArray> ReceiptPdfService::buildPdf(QString clubName, models::PaymentReceipt receipt) const {
  co_return receiptDocument(clubName, receipt).toPdf();
}

// The laid-out document goes to the print service, not PDF bytes.
QCoro::Task<void> ReceiptPdfService::printReceipt(QString clubName, models::PaymentReceipt receipt) const {
  const pdf::LaidOutDocument document = receiptDocument(clubName, receipt);
  const QString jobName = fileName(receipt);
  const auto printer = platform::system::SystemServices::printService();
  co_await printer->printDocument(jobName, document);
}

// The PDF is built before the dialog opens, so the file holds the receipt as it was when the call
// began, and a cancelled dialog still pays for the layout.
QCoro::Task<std::optional<QString>> ReceiptPdfService::saveReceiptAsPdf(QString clubName,
                                                                        models::PaymentReceipt receipt) const {
  const QByteArray bytes = receiptDocument(clubName, receipt).toPdf();
  const QString name = fileName(receipt);
  const platform::system::FileTypeGroup group{QStringLiteral("Document PDF"), QStringLiteral("pdf")};
  const auto dialog = platform::system::SystemServices::saveFileDialog();
  const std::optional<QString> path = co_await dialog->getSavePath(group, name);
  if (!path) co_return std::nullopt;
  platform::system::SystemServices::fileWriter()->writeFile(*path, bytes);
  co_return std::optional<QString>(*path);
}

}  // namespace services
