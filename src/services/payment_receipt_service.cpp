/*
 * Writes payment receipts under clubs/<club>/payment_receipts and hands out receipt numbers from
 * per-year counters in clubs/<club>/counters. drawReceiptNumber reads the counter through the
 * transaction, throws when lastNumberDrawn gives nothing, and writes the next number in that same
 * transaction. The receipt itself can join the transaction through the second createReceipt.
 */
#include "services/payment_receipt_service.h"

#include "platform/core/errors.h"
#include "services/club_counter.h"

namespace services {

PaymentReceiptService::PaymentReceiptService(store::DocumentStore store) : m_store(std::move(store)) {}

store::DocumentReference PaymentReceiptService::receiptDocument(const models::PaymentReceipt& receipt) const {
  return m_store.collection(QStringLiteral("clubs"))
      .doc(receipt.clubId)
      .collection(QStringLiteral("payment_receipts"))
      .doc(receipt.id);
}

QCoro::Task<void> PaymentReceiptService::createReceipt(models::PaymentReceipt receipt) {
  co_await receiptDocument(receipt).set(receipt.toMap());
}

void PaymentReceiptService::createReceipt(store::Transaction& tx, const models::PaymentReceipt& receipt) const {
  tx.set(receiptDocument(receipt), receipt.toMap());
}

// For example, the year 2026 gives "receipts_2026".
QString PaymentReceiptService::counterId(int year) { return QStringLiteral("receipts_") + QString::number(year); }

QString PaymentReceiptService::formatReceiptNumber(int year, std::int64_t number) {
  // rightJustified pads but never truncates: 42 gives REC-2026-000042, and 1234567 gives
  // REC-2026-1234567.
  return QStringLiteral("REC-") + QString::number(year) + u'-' +
         QString::number(number).rightJustified(6, QLatin1Char('0'));
}

QCoro::Task<QString> PaymentReceiptService::drawReceiptNumber(store::Transaction& tx, QString clubId, int year) const {
  const store::DocumentReference counter = m_store.collection(QStringLiteral("clubs"))
                                               .doc(clubId)
                                               .collection(QStringLiteral("counters"))
                                               .doc(counterId(year));
  const store::DocumentSnapshot snapshot = co_await tx.get(counter);
  const std::optional<std::int64_t> last = lastNumberDrawn(snapshot);
  // Throwing inside the transaction body keeps the counter write from happening.
  if (!last)
    throw platform::GeneralException(QStringLiteral("Le compteur des reçus de ") + QString::number(year) +
                                     QStringLiteral(" est endommagé : le paiement n’a pas été enregistré."));
  // The number written and the number returned are the same: a last number of 41 writes 42 and
  // returns REC-<year>-000042.
  writeLastNumber(tx, counter, *last + 1);
  co_return formatReceiptNumber(year, *last + 1);
}

}  // namespace services
