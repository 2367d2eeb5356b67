/*
 * Converts an insurance payment to and from its stored map. fromMap finds all seven keys in one
 * pass through read::fields and reads each field from the value found at the matching index. The
 * `paid` flag falls back to false, the same as a new value, and the identifier comes from the
 * caller rather than the map.
 */
#include "models/insurance_payment.h"

#include "models/map_reading.h"

namespace models {

store::Map InsurancePayment::toMap() const {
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
constexpr std::array<QStringView, 7> kInsurancePaymentKeys{
    u"clubId",
    u"studentId",
    u"season",
    u"amount",
    u"paidAt",
    u"recordedBy",
    u"paid",
};

}  // namespace

InsurancePayment InsurancePayment::fromMap(const QString& id, const store::Map& map) {
  // found[i] holds the value of kInsurancePaymentKeys[i], so the indexes below follow that array's
  // order.
  const auto found = read::fields(map, kInsurancePaymentKeys);
  InsurancePayment p;
  p.id = id;
  p.clubId = read::text(found[0], kInsurancePaymentKeys[0]);
  p.studentId = read::text(found[1], kInsurancePaymentKeys[1]);
  p.season = read::text(found[2], kInsurancePaymentKeys[2]);
  p.amount = read::amount(found[3], kInsurancePaymentKeys[3]);
  p.paidAt = read::dateTime(found[4], kInsurancePaymentKeys[4]);
  p.recordedBy = read::text(found[5], kInsurancePaymentKeys[5]);
  // Index 6 is "paid"; false is its fallback.
  p.paid = read::boolean(found[6], kInsurancePaymentKeys[6], false);
  return p;
}

}  // namespace models
