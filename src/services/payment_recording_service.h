#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>

#include "models/financial_transaction.h"
#include "models/payment_receipt.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"

namespace services {

// The payment record a payment keeps besides its journal entry and its receipt.
enum class PaymentRecordKind { none, insurance, registration, training, grade, belt };

// One payment as the payment page records it.
struct PaymentToRecord {
  // The journal entry, written under its identifier; its amount, club, member, season,
  // date and recorder are also the payment record's.
  models::FinancialTransaction entry;
  // The receipt, written under its identifier; its number is drawn when it is written.
  models::PaymentReceipt receipt;
  PaymentRecordKind record = PaymentRecordKind::none;
  std::int64_t month = 0;  // training
  std::int64_t year = 0;   // training
  QString grade;           // grade
  QString belt;            // belt
};

// Records a payment: the payment record, the journal entry, the receipt and its
// number are written in one transaction, all of them or none, so that a save that
// failed and is tried again leaves one entry and one receipt.
class PaymentRecordingService {
 public:
  explicit PaymentRecordingService(store::DocumentStore store);

  // The receipt as written, with its number (drawn from the counter of the year of
  // its issue date).
  QCoro::Task<models::PaymentReceipt> recordPayment(PaymentToRecord payment) const;

 private:
  template <typename Pending>
  QCoro::Task<models::PaymentReceipt> commit(std::optional<Pending> record, PaymentToRecord payment) const;
  // Records the payment with the record that `Service` keeps for it.
  template <typename Service>
  QCoro::Task<models::PaymentReceipt> recordWith(PaymentToRecord payment) const;

  store::DocumentStore m_store;
};

}  // namespace services
