/*
 * Converts the club's fee settings to and from their stored map, and builds the starting value and
 * changed copies. toMap writes the three amounts, the two fee tables as nested maps and the update
 * time as ISO text. fromMap reads the same keys back, the tables through feeTableFromMap. The
 * document identifier is never written into the map, so fromMap takes it from its caller. copyWith
 * copies the whole value and overwrites only the amounts and time it is given.
 */
#include "models/financial_settings.h"

#include "models/map_reading.h"

namespace models {

namespace {

store::Map feeTableToMap(const OrderedIntMap& table) {
  store::Map map;
  // Each key and amount is copied in the table's own iteration order.
  for (const auto& [key, amount] : table) map.insert(key, amount);
  return map;
}

// Anything but a map reads as an empty table; inside a map every value must be a number.
OrderedIntMap feeTableFromMap(const store::Map& map, const QString& key) {
  OrderedIntMap table;
  const store::Value* value = map.find(key);
  if (!value || value->kind() != store::Value::Kind::Map) return table;
  const store::Map& stored = value->toMap();
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // Each entry keeps its stored key; `key` is the field name ("gradeFees" or "beltFees"), not
    // the entry's key, and goes to read::toInteger with each value.
    table.insert(stored.keyAt(i), read::toInteger(stored.valueAt(i), key));
  }
  return table;
}

}  // namespace

FinancialSettings FinancialSettings::initial(const QString& clubId) {
  FinancialSettings settings;
  // Every club's settings get the same identifier, kDocumentId, whatever the club.
  settings.id = kDocumentId;
  settings.clubId = clubId;
  // The three amounts and both tables keep their zero and empty defaults; only the time is set.
  settings.updatedAt = LocalDateTime::now();
  return settings;
}

store::Map FinancialSettings::toMap() const {
  return store::Map{
      {QStringLiteral("clubId"), clubId},
      {QStringLiteral("assuranceAnnualAmount"), assuranceAnnualAmount},
      {QStringLiteral("trainingMonthlyAmount"), trainingMonthlyAmount},
      {QStringLiteral("registrationAmount"), registrationAmount},
      {QStringLiteral("gradeFees"), feeTableToMap(gradeFees)},
      {QStringLiteral("beltFees"), feeTableToMap(beltFees)},
      {QStringLiteral("updatedAt"), updatedAt.toIsoText()},
  };
}

FinancialSettings FinancialSettings::fromMap(const QString& id, const store::Map& map) {
  FinancialSettings settings;
  // toMap stores no identifier, so it comes from the caller, the document's name.
  settings.id = id;
  settings.clubId = read::text(map, QStringLiteral("clubId"));
  settings.assuranceAnnualAmount = read::integer(map, QStringLiteral("assuranceAnnualAmount"));
  settings.trainingMonthlyAmount = read::integer(map, QStringLiteral("trainingMonthlyAmount"));
  settings.registrationAmount = read::integer(map, QStringLiteral("registrationAmount"));
  settings.gradeFees = feeTableFromMap(map, QStringLiteral("gradeFees"));
  settings.beltFees = feeTableFromMap(map, QStringLiteral("beltFees"));
  settings.updatedAt = read::dateTime(map, QStringLiteral("updatedAt"));
  return settings;
}

FinancialSettings FinancialSettings::copyWith(std::optional<std::int64_t> assuranceAnnualAmount,
                                              std::optional<std::int64_t> registrationAmount,
                                              std::optional<std::int64_t> trainingMonthlyAmount,
                                              std::optional<LocalDateTime> updatedAt) const {
  // Starting from a full copy is what keeps the identifier, the club and both fee tables
  // unchanged.
  FinancialSettings copy = *this;
  if (assuranceAnnualAmount) copy.assuranceAnnualAmount = *assuranceAnnualAmount;
  if (registrationAmount) copy.registrationAmount = *registrationAmount;
  if (trainingMonthlyAmount) copy.trainingMonthlyAmount = *trainingMonthlyAmount;
  // The time is not refreshed on its own: a caller that changes an amount and passes no time keeps
  // the old updatedAt.
  if (updatedAt) copy.updatedAt = *updatedAt;
  return copy;
}

}  // namespace models
