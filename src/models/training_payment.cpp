/*
 * Converts a TrainingPayment to and from the store's map. toMap writes every field except id.
 * fromMap reads the same keys by their position in kTrainingPaymentKeys, so the key array, toMap
 * and the indexes in fromMap must change together.
 */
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

namespace {

// The stored keys, in the order toMap writes them.
constexpr std::array<QStringView, 9> kTrainingPaymentKeys{
    u"clubId",
    u"studentId",
    u"season",
    u"month",
    u"year",
    u"amount",
    u"paidAt",
    u"recordedBy",
    u"paid",
};

}  // namespace

// The id is the document's name and is passed in rather than read from the map.
TrainingPayment TrainingPayment::fromMap(const QString& id, const store::Map& map) {
  const auto found = read::fields(map, kTrainingPaymentKeys);
  TrainingPayment p;
  p.id = id;
  p.clubId = read::text(found[0], kTrainingPaymentKeys[0]);
  p.studentId = read::text(found[1], kTrainingPaymentKeys[1]);
  p.season = read::text(found[2], kTrainingPaymentKeys[2]);
  p.month = read::integer(found[3], kTrainingPaymentKeys[3]);
  p.year = read::integer(found[4], kTrainingPaymentKeys[4]);
  p.amount = read::amount(found[5], kTrainingPaymentKeys[5]);
  p.paidAt = read::dateTime(found[6], kTrainingPaymentKeys[6]);
  p.recordedBy = read::text(found[7], kTrainingPaymentKeys[7]);
  // The false passed here is the same value the struct gives paid.
  p.paid = read::boolean(found[8], kTrainingPaymentKeys[8], false);
  return p;
}

}  // namespace models
