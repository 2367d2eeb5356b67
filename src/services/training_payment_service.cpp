/*
 * Keeps one training-fee record per student, trimmed season, month and year in the club's
 * "training_payments" collection. getPayment finds that record with an equality query.
 * preparePayment builds a paid record and pairs it with whatever getPayment found. recordPayment
 * hands that pair to payment_records::writePayment. getStudentPayments lists every record of a
 * student with no season filter.
 */
#include "services/training_payment_service.h"

#include "models/text_rules.h"
#include "services/payment_record_writer.h"

namespace services {

using models::TrainingPayment;

namespace {

const QString kCollection = QStringLiteral("training_payments");

}  // namespace

TrainingPaymentService::TrainingPaymentService(store::DocumentStore store) : m_store(std::move(store)) {}

QCoro::Task<std::optional<TrainingPayment>> TrainingPaymentService::getPayment(QString clubId, std::int64_t month,
                                                                               QString season, QString studentId,
                                                                               std::int64_t year) {
  // The query filters on all four keys and findFirst keeps the first match, so duplicate records
  // for the same key yield only one of them.
  co_return co_await payment_records::findFirst<TrainingPayment>(
      payment_records::collection(m_store, clubId, kCollection)
          .whereEqualTo(QStringLiteral("studentId"), studentId)
          .whereEqualTo(QStringLiteral("season"), models::text::trimmed(season))
          .whereEqualTo(QStringLiteral("month"), month)
          .whereEqualTo(QStringLiteral("year"), year));
}

QCoro::Task<payment_records::PendingPayment<TrainingPayment>> TrainingPaymentService::preparePayment(
    std::int64_t amount, QString clubId, std::int64_t month, models::LocalDateTime paidAt, QString recordedBy,
    QString season, QString studentId, std::int64_t year) {
  // Copied: the call may outlive a service made on the spot.
  TrainingPaymentService self = *this;
  TrainingPayment record;
  record.clubId = clubId;
  record.studentId = studentId;
  // The season is trimmed here as well as in getPayment, so the stored value matches the value the
  // lookup queries. " 2024 " and "2024" therefore hit the same record.
  record.season = models::text::trimmed(season);
  record.month = month;
  record.year = year;
  record.amount = amount;
  record.paidAt = paidAt;
  record.recordedBy = recordedBy;
  // Every prepared record is marked paid, whether or not a record already exists.
  record.paid = true;
  // The lookup uses the record's own fields, so the trimmed season is the one both searched and
  // stored.
  std::optional<TrainingPayment> found =
      co_await self.getPayment(record.clubId, record.month, record.season, record.studentId, record.year);
  // The collection reference, the existing record (or none) and the new record travel together, so
  // a caller can write them in its own transaction.
  co_return payment_records::pending(payment_records::collection(self.m_store, clubId, kCollection), found,
                                     std::move(record));
}

QCoro::Task<TrainingPayment> TrainingPaymentService::recordPayment(std::int64_t amount, QString clubId,
                                                                   std::int64_t month, models::LocalDateTime paidAt,
                                                                   QString recordedBy, QString season,
                                                                   QString studentId, std::int64_t year) {
  // Copied for the same reason as in preparePayment: both awaited calls run on the copy's store
  // rather than through `this`.
  TrainingPaymentService self = *this;
  auto pending = co_await self.preparePayment(amount, clubId, month, paidAt, recordedBy, season, studentId, year);
  co_return co_await payment_records::writePayment(self.m_store, std::move(pending));
}

QCoro::Task<std::vector<TrainingPayment>> TrainingPaymentService::getStudentPayments(QString clubId,
                                                                                     QString studentId) {
  // The only filter is studentId, so records of all seasons, months and years come back, with no
  // ordering requested.
  const std::vector<store::DocumentSnapshot> docs = co_await payment_records::collection(m_store, clubId, kCollection)
                                                        .whereEqualTo(QStringLiteral("studentId"), studentId)
                                                        .get();
  std::vector<TrainingPayment> records;
  records.reserve(docs.size());
  // Each record is built from its document id together with the document's fields.
  for (const store::DocumentSnapshot& doc : docs) records.push_back(TrainingPayment::fromMap(doc.id(), doc.data()));
  co_return records;
}

}  // namespace services
