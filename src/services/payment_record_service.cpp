/*
 * A generic payment-record service, compiled for the five kinds listed below. Each Kind supplies a
 * Key type, a collection name and a tuple `parts` of extra key fields, each with a name and a
 * member pointer. trimmedKey trims the season and every text part. getPayment queries on
 * studentId, season and each part. preparePayment builds a paid record from the trimmed key and
 * pairs it with any record found through payment_records::pending, and recordPayment writes that
 * through writePayment. TrainingPaymentService adds a query by student across seasons.
 */
#include "services/payment_record_service.h"

#include <type_traits>
#include <utility>

#include "models/text_rules.h"

namespace services {

namespace {

template <typename Key, typename Part>
void trimPart(Key& key, const models::KeyPart<Key, Part>& part) {
  // Only QString parts are trimmed; if constexpr keeps the assignment from being compiled for
  // parts of any other type, which stay as they are.
  if constexpr (std::is_same_v<Part, QString>) key.*part.member = models::text::trimmed(key.*part.member);
}

// The key as it is stored and looked up: the season and the text parts trimmed.
template <typename Kind>
typename Kind::Key trimmedKey(typename Kind::Key key) {
  key.season = models::text::trimmed(key.season);
  // The fold calls trimPart once for each entry of Kind::parts, in tuple order.
  std::apply([&key](const auto&... part) { (trimPart(key, part), ...); }, Kind::parts);
  return key;
}

}  // namespace

template <typename Kind>
PaymentRecordService<Kind>::PaymentRecordService(store::DocumentStore store) : m_store(std::move(store)) {}

template <typename Kind>
store::CollectionReference PaymentRecordService<Kind>::records(const QString& clubId) const {
  return payment_records::collection(m_store, clubId, Kind::collection.toString());
}

template <typename Kind>
QCoro::Task<std::optional<typename PaymentRecordService<Kind>::Record>> PaymentRecordService<Kind>::getPayment(
    Key key) {
  const Key k = trimmedKey<Kind>(std::move(key));
  store::Query query = records(k.clubId)
                           .whereEqualTo(QStringLiteral("studentId"), k.studentId)
                           .whereEqualTo(QStringLiteral("season"), k.season);
  // Each part adds one equality filter named part.name with its trimmed value; a Kind with no
  // parts queries on student and season only.
  std::apply([&](const auto&... part) { ((query = query.whereEqualTo(part.name.toString(), k.*part.member)), ...); },
             Kind::parts);
  co_return co_await payment_records::findFirst<Record>(std::move(query));
}

template <typename Kind>
QCoro::Task<payment_records::PendingPayment<typename PaymentRecordService<Kind>::Record>>
PaymentRecordService<Kind>::preparePayment(Key key, std::int64_t amount, models::LocalDateTime paidAt,
                                           QString recordedBy) {
  // Copied: the call may outlive a service made on the spot.
  PaymentRecordService self = *this;
  Record record;
  // The trimmed key is assigned through the record's Key base, so the record carries exactly those
  // key fields.
  static_cast<Key&>(record) = trimmedKey<Kind>(std::move(key));
  record.amount = amount;
  record.paidAt = paidAt;
  record.recordedBy = recordedBy;
  record.paid = true;
  // record.key() is already trimmed, so trimming it again in getPayment yields the same key.
  std::optional<Record> found = co_await self.getPayment(record.key());
  // Named first: the record is moved into the call.
  const store::CollectionReference stored = self.records(record.clubId);
  co_return payment_records::pending(stored, found, std::move(record));
}

template <typename Kind>
QCoro::Task<typename PaymentRecordService<Kind>::Record> PaymentRecordService<Kind>::recordPayment(
    Key key, std::int64_t amount, models::LocalDateTime paidAt, QString recordedBy) {
  PaymentRecordService self = *this;
  auto pending = co_await self.preparePayment(std::move(key), amount, paidAt, recordedBy);
  co_return co_await payment_records::writePayment(self.m_store, std::move(pending));
}

// These explicit instantiations are the only Kinds the template definitions are compiled for;
// using another Kind needs a line here.
template class PaymentRecordService<models::InsurancePaymentKind>;
template class PaymentRecordService<models::RegistrationPaymentKind>;
template class PaymentRecordService<models::TrainingPaymentKind>;
template class PaymentRecordService<models::GradePaymentKind>;
template class PaymentRecordService<models::BeltPaymentKind>;

QCoro::Task<std::vector<models::TrainingPayment>> TrainingPaymentService::getStudentPayments(QString clubId,
                                                                                             QString studentId) {
  // Only the student filters: records of every season come back, in the query's order, each
  // decoded with fromMap.
  const std::vector<store::DocumentSnapshot> docs =
      co_await records(clubId).whereEqualTo(QStringLiteral("studentId"), studentId).get();
  std::vector<models::TrainingPayment> found;
  found.reserve(docs.size());
  for (const store::DocumentSnapshot& doc : docs)
    found.push_back(models::TrainingPayment::fromMap(doc.id(), doc.data()));
  co_return found;
}

}  // namespace services
