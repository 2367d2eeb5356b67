#include "models/training_payment.h"

#include "models/map_reading.h"

namespace models {

store::Map TrainingPayment::toMap() const {
  return store::Map{
      {QStringLiteral("clubId"), clubId},
      {QStringLiteral("studentId"), studentId},
      {QStringLiteral("season"), season},
      {QStringLiteral("month"), month},
      {QStringLiteral("year"), year},
      {QStringLiteral("amount"), amount},
      {QStringLiteral("paidAt"), paidAt.toIsoText()},
      {QStringLiteral("recordedBy"), recordedBy},
      {QStringLiteral("paid"), paid},
  };
}

TrainingPayment TrainingPayment::fromMap(const QString& id, const store::Map& map) {
  TrainingPayment p;
  p.id = id;
  p.clubId = read::text(map, QStringLiteral("clubId"));
  p.studentId = read::text(map, QStringLiteral("studentId"));
  p.season = read::text(map, QStringLiteral("season"));
  p.month = read::integer(map, QStringLiteral("month"));
  p.year = read::integer(map, QStringLiteral("year"));
  p.amount = read::integer(map, QStringLiteral("amount"));
  p.paidAt = read::dateTime(map, QStringLiteral("paidAt"));
  p.recordedBy = read::text(map, QStringLiteral("recordedBy"));
  p.paid = read::boolean(map, QStringLiteral("paid"), false);
  return p;
}

}  // namespace models
