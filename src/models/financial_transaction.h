#pragma once

#include <QString>
#include <cstdint>

#include "models/financial_transaction_type.h"
#include "models/local_date_time.h"
#include "platform/store/value.h"

namespace models {

// One entry of the club's operations journal, at clubs/{clubId}/financial_transactions/{id};
// the identifier is the document's name only.
struct FinancialTransaction {
  QString id;
  QString clubId;
  QString studentId;
  QString season;
  FinancialTransactionType type = FinancialTransactionType::training;
  QString reference;
  std::int64_t amount = 0;
  LocalDateTime transactionDate;
  QString recordedBy;

  store::Map toMap() const;
  // A kind name that is missing or unknown reads as training.
  static FinancialTransaction fromMap(const QString& id, const store::Map& map);
  // The kind and the amount alone, read as fromMap reads them.
  static FinancialTransactionType typeFromMap(const store::Map& map);
  static std::int64_t amountFromMap(const store::Map& map);

  friend bool operator==(const FinancialTransaction&, const FinancialTransaction&) = default;
};

}  // namespace models
