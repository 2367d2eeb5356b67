/*
 * Converts one journal entry to and from its stored map. toMap writes the kind by its stored name
 * and the date as ISO text. fromMap looks all eight keys up in one pass through read::fields, then
 * reads each field from its found value with the key passed alongside. The kind goes through
 * typeOf in both fromMap and typeFromMap, so a missing or unknown kind becomes training either
 * way. The identifier is not stored in the map.
 */
#include "models/financial_transaction.h"

#include "models/map_reading.h"

namespace models {

store::Map FinancialTransaction::toMap() const {
  return store::Map{
      {QStringLiteral("clubId"), clubId},
      {QStringLiteral("studentId"), studentId},
      {QStringLiteral("season"), season},
      {QStringLiteral("type"), financialTransactionTypeName(type)},
      {QStringLiteral("reference"), reference},
      {QStringLiteral("amount"), amount},
      {QStringLiteral("transactionDate"), transactionDate.toIsoText()},
      {QStringLiteral("recordedBy"), recordedBy},
  };
}

namespace {

// The stored keys, in the order toMap writes them.
constexpr std::array<QStringView, 8> kFinancialTransactionKeys{
    u"clubId",
    u"studentId",
    u"season",
    u"type",
    u"reference",
    u"amount",
    u"transactionDate",
    u"recordedBy",
};

// A kind name that is missing or unknown reads as training.
FinancialTransactionType typeOf(const store::Value* value) {
  // Index 3 of the key table is "type".
  return financialTransactionTypeFromName(read::text(value, kFinancialTransactionKeys[3]))
      .value_or(FinancialTransactionType::training);
}

}  // namespace

FinancialTransaction FinancialTransaction::fromMap(const QString& id, const store::Map& map) {
  // found[i] holds the value of kFinancialTransactionKeys[i], so the indexes below must follow
  // that array's order if it changes.
  const auto found = read::fields(map, kFinancialTransactionKeys);
  FinancialTransaction t;
  t.id = id;
  t.type = typeOf(found[3]);
  t.clubId = read::text(found[0], kFinancialTransactionKeys[0]);
  t.studentId = read::text(found[1], kFinancialTransactionKeys[1]);
  t.season = read::text(found[2], kFinancialTransactionKeys[2]);
  t.reference = read::text(found[4], kFinancialTransactionKeys[4]);
  t.recordedBy = read::text(found[7], kFinancialTransactionKeys[7]);
  t.amount = read::amount(found[5], kFinancialTransactionKeys[5]);
  t.transactionDate = read::dateTime(found[6], kFinancialTransactionKeys[6]);
  return t;
}

FinancialTransactionType FinancialTransaction::typeFromMap(const store::Map& map) {
  // Looks the key up directly, not through read::fields, but with the same training default as
  // fromMap.
  return typeOf(map.find(QStringLiteral("type")));
}

std::int64_t FinancialTransaction::amountFromMap(const store::Map& map) {
  // Reads through the map form of read::amount, under the same key fromMap uses.
  return read::amount(map, QStringLiteral("amount"));
}

}  // namespace models
