/*
 * Records grade-fee payments, keyed by member, season and grade. preparePayment builds a paid
 * record with the season and grade trimmed, looks for an existing record with getPayment, and
 * passes both to payment_records::pending without writing anything. recordPayment then hands that
 * pending payment to payment_records::writePayment. Because the lookup and the write trim the same
 * way, " 2025-2026" and "2025-2026" reach the same record.
 */
#include "services/grade_payment_service.h"

#include "models/text_rules.h"
#include "services/payment_record_writer.h"

namespace services {

using models::GradePayment;

namespace {

const QString kCollection = QStringLiteral("grade_payments");

}  // namespace

GradePaymentService::GradePaymentService(store::DocumentStore store) : m_store(std::move(store)) {}

QCoro::Task<std::optional<GradePayment>> GradePaymentService::getPayment(QString clubId, QString grade, QString season,
                                                                         QString studentId) {
  // All three fields must match; the student identifier is compared as given, not trimmed.
  co_return co_await payment_records::findFirst<GradePayment>(
      payment_records::collection(m_store, clubId, kCollection)
          .whereEqualTo(QStringLiteral("studentId"), studentId)
          .whereEqualTo(QStringLiteral("season"), models::text::trimmed(season))
          .whereEqualTo(QStringLiteral("grade"), models::text::trimmed(grade)));
}

QCoro::Task<payment_records::PendingPayment<GradePayment>> GradePaymentService::preparePayment(
    std::int64_t amount, QString clubId, QString grade, models::LocalDateTime paidAt, QString recordedBy,
    QString season, QString studentId) {
  // Copied: the call may outlive a service made on the spot.
  GradePaymentService self = *this;
  GradePayment record;
  record.clubId = clubId;
  record.studentId = studentId;
  record.season = models::text::trimmed(season);
  record.grade = models::text::trimmed(grade);
  record.amount = amount;
  record.paidAt = paidAt;
  record.recordedBy = recordedBy;
  record.paid = true;
  // The lookup uses the record's own fields, so the key looked up is exactly the key that would be
  // stored.
  std::optional<GradePayment> found =
      co_await self.getPayment(record.clubId, record.grade, record.season, record.studentId);
  // The collection is named from `clubId` as passed; record.clubId holds the same string.
  co_return payment_records::pending(payment_records::collection(self.m_store, clubId, kCollection), found,
                                     std::move(record));
}

QCoro::Task<GradePayment> GradePaymentService::recordPayment(std::int64_t amount, QString clubId, QString grade,
                                                             models::LocalDateTime paidAt, QString recordedBy,
                                                             QString season, QString studentId) {
  GradePaymentService self = *this;
  // preparePayment only reads; nothing reaches the store before writePayment.
  auto pending = co_await self.preparePayment(amount, clubId, grade, paidAt, recordedBy, season, studentId);
  co_return co_await payment_records::writePayment(self.m_store, std::move(pending));
}

}  // namespace services
