#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>

#include "models/payment_receipt.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"

namespace services {

// Writes the receipts of payments and numbers them; nothing reads them back.
class PaymentReceiptService {
 public:
  explicit PaymentReceiptService(store::DocumentStore store);

  // Writes the receipt under its identifier, replacing any receipt stored there.
  QCoro::Task<void> createReceipt(models::PaymentReceipt receipt);
  // The same write, made by the transaction `tx` when it commits.
  void createReceipt(store::Transaction& tx, const models::PaymentReceipt& receipt) const;

  // Inside the transaction `tx`: draws the club's next receipt number of `year` from
  // its counter (counters/receipts_<year>), whose write joins the transaction, so
  // that two receipts never share a number. Reads, then writes: call it after the
  // transaction's other reads. A counter whose number cannot be counted on from
  // throws GeneralException, which fails the whole transaction.
  QCoro::Task<QString> drawReceiptNumber(store::Transaction& tx, QString clubId, int year) const;

  // "REC-<year>-" and the number on six digits at least: REC-2026-000042.
  static QString formatReceiptNumber(int year, std::int64_t number);
  // The counter's document identifier for `year`.
  static QString counterId(int year);

 private:
  store::DocumentReference receiptDocument(const models::PaymentReceipt& receipt) const;

  store::DocumentStore m_store;
};

}  // namespace services
