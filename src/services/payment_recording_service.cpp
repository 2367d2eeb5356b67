#include "services/payment_recording_service.h"

#include <functional>
#include <optional>
#include <type_traits>

#include "services/financial_transaction_service.h"
#include "services/payment_receipt_service.h"
#include "services/payment_record_service.h"
#include "services/payment_record_writer.h"

namespace services {

using models::PaymentReceipt;

namespace {

// The payment record's key: the entry's club, member and season, and what the kind adds.
models::SeasonPaymentKey recordKey(const PaymentToRecord& p, std::type_identity<models::SeasonPaymentKey>) {
  return {.clubId = p.entry.clubId, .studentId = p.entry.studentId, .season = p.entry.season};
}
models::TrainingPaymentKey recordKey(const PaymentToRecord& p, std::type_identity<models::TrainingPaymentKey>) {
  return {.clubId = p.entry.clubId,
          .studentId = p.entry.studentId,
          .season = p.entry.season,
          .month = p.month,
          .year = p.year};
}
models::GradePaymentKey recordKey(const PaymentToRecord& p, std::type_identity<models::GradePaymentKey>) {
  return {.clubId = p.entry.clubId, .studentId = p.entry.studentId, .season = p.entry.season, .grade = p.grade};
}
models::BeltPaymentKey recordKey(const PaymentToRecord& p, std::type_identity<models::BeltPaymentKey>) {
  return {.clubId = p.entry.clubId, .studentId = p.entry.studentId, .season = p.entry.season, .belt = p.belt};
}

}  // namespace

PaymentRecordingService::PaymentRecordingService(store::DocumentStore store) : m_store(std::move(store)) {}

template <typename Pending>
QCoro::Task<PaymentReceipt> PaymentRecordingService::commit(std::optional<Pending> record, PaymentToRecord payment) const {
  const store::DocumentStore db = m_store;
  const FinancialTransactionService journal(db);
  const PaymentReceiptService receipts(db);
  // A named function, not a temporary inside the co_await: GCC destroys such a
  // temporary's captures twice.
  std::function<QCoro::Task<PaymentReceipt>(store::Transaction&)> body =
      [record, payment, journal, receipts](store::Transaction& tx) -> QCoro::Task<PaymentReceipt> {
    // Every read comes before the first write.
    std::optional<decltype(record->payment)> total;
    if (record) total = co_await payment_records::totalIn(tx, *record);
    PaymentReceipt receipt = payment.receipt;
    receipt.receiptNumber = co_await receipts.drawReceiptNumber(tx, receipt.clubId, receipt.issuedAt.date().year());
    if (record) payment_records::writeIn(tx, *record, *total);
    journal.addTransaction(tx, payment.entry);
    receipts.createReceipt(tx, receipt);
    co_return receipt;
  };
  co_return co_await db.runTransaction(std::move(body));
}

template <typename Service>
QCoro::Task<PaymentReceipt> PaymentRecordingService::recordWith(PaymentToRecord payment) const {
  // Copied: the call may outlive a service made on the spot.
  PaymentRecordingService self = *this;
  const models::FinancialTransaction& e = payment.entry;
  const typename Service::Key key = recordKey(payment, std::type_identity<typename Service::Key>());
  auto p = co_await Service(self.m_store).preparePayment(key, e.amount, e.transactionDate, e.recordedBy);
  co_return co_await self.commit(std::optional(std::move(p)), std::move(payment));
}

QCoro::Task<PaymentReceipt> PaymentRecordingService::recordPayment(PaymentToRecord payment) const {
  PaymentRecordingService self = *this;
  // The record is looked up before the transaction (a query cannot join it); the
  // transaction then reads the record found again, so that its total stays right.
  switch (payment.record) {
    case PaymentRecordKind::insurance:
      co_return co_await self.recordWith<InsurancePaymentService>(std::move(payment));
    case PaymentRecordKind::registration:
      co_return co_await self.recordWith<RegistrationPaymentService>(std::move(payment));
    case PaymentRecordKind::training:
      co_return co_await self.recordWith<TrainingPaymentService>(std::move(payment));
    case PaymentRecordKind::grade:
      co_return co_await self.recordWith<GradePaymentService>(std::move(payment));
    case PaymentRecordKind::belt:
      co_return co_await self.recordWith<BeltPaymentService>(std::move(payment));
    case PaymentRecordKind::none:
      break;
  }
  co_return co_await self.commit(std::optional<payment_records::PendingPayment<models::InsurancePayment>>(),
                                 std::move(payment));
}

}  // namespace services
