#include "models/registration_payment.h"

#include "models/map_reading.h"

namespace models {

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

RegistrationPayment RegistrationPayment::fromMap(const QString& id, const store::Map& map) {
  RegistrationPayment p;
  p.id = id;
  p.clubId = read::text(map, QStringLiteral("clubId"));
  p.studentId = read::text(map, QStringLiteral("studentId"));
  p.season = read::text(map, QStringLiteral("season"));
  p.amount = read::integer(map, QStringLiteral("amount"));
  p.paidAt = read::dateTime(map, QStringLiteral("paidAt"));
  p.recordedBy = read::text(map, QStringLiteral("recordedBy"));
  p.paid = read::boolean(map, QStringLiteral("paid"), false);
  return p;
}

}  // namespace models
