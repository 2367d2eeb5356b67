#include "services/payment_recording_service.h"

#include <functional>
#include <optional>

#include "services/belt_payment_service.h"
#include "services/financial_transaction_service.h"
#include "services/grade_payment_service.h"
#include "services/insurance_payment_service.h"
#include "services/payment_receipt_service.h"
#include "services/payment_record_writer.h"
#include "services/registration_payment_service.h"
#include "services/training_payment_service.h"

namespace services {

using models::PaymentReceipt;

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

QCoro::Task<PaymentReceipt> PaymentRecordingService::recordPayment(PaymentToRecord payment) const {
  // Copied: the call may outlive a service made on the spot.
  PaymentRecordingService self = *this;
  const models::FinancialTransaction& e = payment.entry;
  // The record is looked up before the transaction (a query cannot join it); the
  // transaction then reads the record found again, so that its total stays right.
  switch (payment.record) {
    case PaymentRecordKind::insurance: {
      auto p = co_await InsurancePaymentService(self.m_store)
                   .preparePayment(e.amount, e.clubId, e.transactionDate, e.recordedBy, e.season, e.studentId);
      co_return co_await self.commit(std::optional(std::move(p)), std::move(payment));
    }
    case PaymentRecordKind::registration: {
      auto p = co_await RegistrationPaymentService(self.m_store)
                   .preparePayment(e.amount, e.clubId, e.transactionDate, e.recordedBy, e.season, e.studentId);
      co_return co_await self.commit(std::optional(std::move(p)), std::move(payment));
    }
    case PaymentRecordKind::training: {
      auto p = co_await TrainingPaymentService(self.m_store)
                   .preparePayment(e.amount, e.clubId, payment.month, e.transactionDate, e.recordedBy, e.season,
                                   e.studentId, payment.year);
      co_return co_await self.commit(std::optional(std::move(p)), std::move(payment));
    }
    case PaymentRecordKind::grade: {
      auto p = co_await GradePaymentService(self.m_store)
                   .preparePayment(e.amount, e.clubId, payment.grade, e.transactionDate, e.recordedBy, e.season,
                                   e.studentId);
      co_return co_await self.commit(std::optional(std::move(p)), std::move(payment));
    }
    case PaymentRecordKind::belt: {
      auto p = co_await BeltPaymentService(self.m_store)
                   .preparePayment(e.amount, payment.belt, e.clubId, e.transactionDate, e.recordedBy, e.season,
                                   e.studentId);
      co_return co_await self.commit(std::optional(std::move(p)), std::move(payment));
    }
    case PaymentRecordKind::none:
      break;
  }
  co_return co_await self.commit(std::optional<payment_records::PendingPayment<models::InsurancePayment>>(),
                                 std::move(payment));
}

}  // namespace services
