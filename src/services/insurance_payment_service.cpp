/*
 * Records licence and insurance payments, keyed by member and season. preparePayment builds a paid
 * record with the season trimmed, looks for the existing record with getPayment, and passes both
 * to payment_records::pending, still unwritten. recordPayment hands that pending payment to
 * payment_records::writePayment. A caller that needs its own transaction calls preparePayment
 * alone.
 */
#include "services/insurance_payment_service.h"

#include "models/text_rules.h"
#include "services/payment_record_writer.h"

namespace services {

using models::InsurancePayment;

namespace {

const QString kCollection = QStringLiteral("insurance_payments");

}  // namespace

InsurancePaymentService::InsurancePaymentService(store::DocumentStore store) : m_store(std::move(store)) {}

QCoro::Task<std::optional<InsurancePayment>> InsurancePaymentService::getPayment(QString clubId, QString season,
                                                                                 QString studentId) {
  // Unlike the grade lookup, there is no third field: member and trimmed season are the whole key.
  co_return co_await payment_records::findFirst<InsurancePayment>(
      payment_records::collection(m_store, clubId, kCollection)
          .whereEqualTo(QStringLiteral("studentId"), studentId)
          .whereEqualTo(QStringLiteral("season"), models::text::trimmed(season)));
}

QCoro::Task<payment_records::PendingPayment<InsurancePayment>> InsurancePaymentService::preparePayment(
    std::int64_t amount, QString clubId, models::LocalDateTime paidAt, QString recordedBy, QString season,
    QString studentId) {
  // Copied: the call may outlive a service made on the spot.
  InsurancePaymentService self = *this;
  InsurancePayment record;
  record.clubId = clubId;
  record.studentId = studentId;
  record.season = models::text::trimmed(season);
  record.amount = amount;
  record.paidAt = paidAt;
  record.recordedBy = recordedBy;
  record.paid = true;
  // The lookup takes the record's already trimmed season, so it matches the season that would be
  // stored.
  std::optional<InsurancePayment> found = co_await self.getPayment(record.clubId, record.season, record.studentId);
  co_return payment_records::pending(payment_records::collection(self.m_store, clubId, kCollection), found,
                                     std::move(record));
}

QCoro::Task<InsurancePayment> InsurancePaymentService::recordPayment(std::int64_t amount, QString clubId,
                                                                     models::LocalDateTime paidAt, QString recordedBy,
                                                                     QString season, QString studentId) {
  // The copy is also made here, because this call suspends twice before it uses m_store again.
  InsurancePaymentService self = *this;
  auto pending = co_await self.preparePayment(amount, clubId, paidAt, recordedBy, season, studentId);
  co_return co_await payment_records::writePayment(self.m_store, std::move(pending));
}

}  // namespace services
