#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "models/local_date_time.h"
#include "models/payment_receipt.h"
#include "platform/pdf/element.h"
#include "platform/pdf/laid_out_document.h"

namespace services {

// The one-page printed receipt of a payment: built, printed or saved. Everything
// printed comes from the arguments.
class ReceiptPdfService {
 public:
  QCoro::Task<QByteArray> buildPdf(QString clubName, models::PaymentReceipt receipt) const;
  // The print dialog's answer is not looked at.
  QCoro::Task<void> printReceipt(QString clubName, models::PaymentReceipt receipt) const;
  // The path written, or none when the user cancelled the dialog.
  QCoro::Task<std::optional<QString>> saveReceiptAsPdf(QString clubName, models::PaymentReceipt receipt) const;

  // The laid-out receipt, one for saving and printing alike. A receipt without a
  // printing time prints the current time.
  static pdf::LaidOutDocument receiptDocument(const QString& clubName, const models::PaymentReceipt& receipt);
  // The receipt number followed by ".pdf".
  static QString fileName(const models::PaymentReceipt& receipt);

 private:
  static QString formatAmount(std::int64_t amount);
  static QString formatTime(const models::LocalDateTime& dateTime);
  static pdf::Element sectionTitle(const QString& title);
  // Values wrap over at most `valueLines` lines.
  static pdf::Element infoTable(const QList<std::pair<QString, QString>>& rows, int valueLines);
};

}  // namespace services
