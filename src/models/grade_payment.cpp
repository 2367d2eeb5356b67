/*
 * Converts a grade payment to and from its stored map under the same eight keys. The amount is
 * read through read::amount and the payment time is stored as ISO text. The identifier is passed
 * in, not stored.
 */
#include "models/grade_payment.h"

#include "models/map_reading.h"

namespace models {

store::Map GradePayment::toMap() const {
  return store::Map{
      {QStringLiteral("clubId"), clubId},         {QStringLiteral("studentId"), studentId},
      {QStringLiteral("season"), season},         {QStringLiteral("grade"), grade},
      {QStringLiteral("amount"), amount},         {QStringLiteral("paidAt"), paidAt.toIsoText()},
      {QStringLiteral("recordedBy"), recordedBy}, {QStringLiteral("paid"), paid},
  };
}

GradePayment GradePayment::fromMap(const QString& id, const store::Map& map) {
  GradePayment p;
  p.id = id;
  p.clubId = read::text(map, QStringLiteral("clubId"));
  p.studentId = read::text(map, QStringLiteral("studentId"));
  p.season = read::text(map, QStringLiteral("season"));
  p.grade = read::text(map, QStringLiteral("grade"));
  p.amount = read::amount(map, QStringLiteral("amount"));
  p.paidAt = read::dateTime(map, QStringLiteral("paidAt"));
  p.recordedBy = read::text(map, QStringLiteral("recordedBy"));
  // The fallback false is the same value a new GradePayment starts with.
  p.paid = read::boolean(map, QStringLiteral("paid"), false);
  return p;
}

}  // namespace models
