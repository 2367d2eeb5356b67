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

FinancialTransaction FinancialTransaction::fromMap(const QString& id, const store::Map& map) {
  FinancialTransaction t;
  t.id = id;
  t.type = typeFromMap(map);
  t.clubId = read::text(map, QStringLiteral("clubId"));
  t.studentId = read::text(map, QStringLiteral("studentId"));
  t.season = read::text(map, QStringLiteral("season"));
  t.reference = read::text(map, QStringLiteral("reference"));
  t.recordedBy = read::text(map, QStringLiteral("recordedBy"));
  t.amount = amountFromMap(map);
  t.transactionDate = read::dateTime(map, QStringLiteral("transactionDate"));
  return t;
}

FinancialTransactionType FinancialTransaction::typeFromMap(const store::Map& map) {
  return financialTransactionTypeFromName(read::text(map, QStringLiteral("type")))
      .value_or(FinancialTransactionType::training);
}

std::int64_t FinancialTransaction::amountFromMap(const store::Map& map) {
  return read::integer(map, QStringLiteral("amount"));
}

}  // namespace models
