/*
 * Looks up, prepares and writes a member's belt examination payment records in the club's
 * "belt_payments" collection. getPayment queries by member, trimmed season and trimmed belt.
 * preparePayment fills a new record, looks up the existing one with those same trimmed keys and
 * hands both to payment_records::pending. recordPayment runs preparePayment and passes its result
 * to payment_records::writePayment. Trimming in both the lookup and the record means a season or
 * belt typed with stray blanks finds the same record as one typed without them.
 */
#include "services/belt_payment_service.h"

#include "models/text_rules.h"
#include "services/payment_record_writer.h"

namespace services {

using models::BeltPayment;

namespace {

// The collection name, placed under the club by payment_records::collection in every query and
// write here.
const QString kCollection = QStringLiteral("belt_payments");

}  // namespace

BeltPaymentService::BeltPaymentService(store::DocumentStore store) : m_store(std::move(store)) {}

QCoro::Task<std::optional<BeltPayment>> BeltPaymentService::getPayment(QString belt, QString clubId, QString season,
                                                                       QString studentId) {
  // Equality on three fields; the result is whatever findFirst takes from the matches, or none
  // when the query matches nothing.
  co_return co_await payment_records::findFirst<BeltPayment>(
      payment_records::collection(m_store, clubId, kCollection)
          .whereEqualTo(QStringLiteral("studentId"), studentId)
          .whereEqualTo(QStringLiteral("season"), models::text::trimmed(season))
          .whereEqualTo(QStringLiteral("belt"), models::text::trimmed(belt)));
}

QCoro::Task<payment_records::PendingPayment<BeltPayment>> BeltPaymentService::preparePayment(
    std::int64_t amount, QString belt, QString clubId, models::LocalDateTime paidAt, QString recordedBy, QString season,
    QString studentId) {
  // Copied: the call may outlive a service made on the spot.
  BeltPaymentService self = *this;
  // The record is filled first so that the lookup below uses its already trimmed season and belt,
  // and the write uses exactly the keys that were searched.
  BeltPayment record;
  record.clubId = clubId;
  record.studentId = studentId;
  record.season = models::text::trimmed(season);
  record.belt = models::text::trimmed(belt);
  record.amount = amount;
  record.paidAt = paidAt;
  record.recordedBy = recordedBy;
  // Every record built here is marked paid, whatever the amount.
  record.paid = true;
  // getPayment trims again, which leaves the already trimmed values unchanged.
  std::optional<BeltPayment> found =
      co_await self.getPayment(record.belt, record.clubId, record.season, record.studentId);
  // Whether the found record is updated or a new one is made is left to payment_records::pending.
  co_return payment_records::pending(payment_records::collection(self.m_store, clubId, kCollection), found,
                                     std::move(record));
}

QCoro::Task<BeltPayment> BeltPaymentService::recordPayment(std::int64_t amount, QString belt, QString clubId,
                                                           models::LocalDateTime paidAt, QString recordedBy,
                                                           QString season, QString studentId) {
  // Copied for the same reason as in preparePayment: the store must stay alive across both awaits.
  BeltPaymentService self = *this;
  auto pending = co_await self.preparePayment(amount, belt, clubId, paidAt, recordedBy, season, studentId);
  co_return co_await payment_records::writePayment(self.m_store, std::move(pending));
}

}  // namespace services
