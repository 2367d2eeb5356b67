/*
 * Writes a registration payment as a map and reads it back, with each field named explicitly. The
 * key array lists the names in the order toMap writes them, so a stored map matches each key at
 * the first try.
 */
#include "models/registration_payment.h"

#include "models/map_reading.h"

namespace models {

// id is not written; paidAt is stored as ISO text.
store::Map RegistrationPayment::toMap() const {
  return store::Map{
      {QStringLiteral("clubId"), clubId},
      {QStringLiteral("studentId"), studentId},
      {QStringLiteral("season"), season},
      {QStringLiteral("amount"), amount},
      {QStringLiteral("paidAt"), paidAt.toIsoText()},
      {QStringLiteral("recordedBy"), recordedBy},
      {QStringLiteral("paid"), paid},
  };
}

namespace {

// The stored keys, in the order toMap writes them.
constexpr std::array<QStringView, 7> kRegistrationPaymentKeys{
    u"clubId",
    u"studentId",
    u"season",
    u"amount",
    u"paidAt",
    u"recordedBy",
    u"paid",
};

}  // namespace

// Each found[i] matches kRegistrationPaymentKeys[i]. A negative amount throws, a missing or
// unparsable paidAt reads as the current time, and a missing paid reads as false.
RegistrationPayment RegistrationPayment::fromMap(const QString& id, const store::Map& map) {
  const auto found = read::fields(map, kRegistrationPaymentKeys);
  RegistrationPayment p;
  p.id = id;
  p.clubId = read::text(found[0], kRegistrationPaymentKeys[0]);
  p.studentId = read::text(found[1], kRegistrationPaymentKeys[1]);
  p.season = read::text(found[2], kRegistrationPaymentKeys[2]);
  p.amount = read::amount(found[3], kRegistrationPaymentKeys[3]);
  p.paidAt = read::dateTime(found[4], kRegistrationPaymentKeys[4]);
  p.recordedBy = read::text(found[5], kRegistrationPaymentKeys[5]);
  p.paid = read::boolean(found[6], kRegistrationPaymentKeys[6], false);
  return p;
}

}  // namespace models
