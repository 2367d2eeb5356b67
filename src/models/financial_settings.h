#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "models/local_date_time.h"
#include "models/ordered_int_map.h"
#include "platform/store/value.h"

namespace models {

// The club's fees, kept in the one document financial_settings/general.
class FinancialSettings {
 public:
  static inline const QString kDocumentId = QStringLiteral("general");

  QString id;
  QString clubId;
  std::int64_t assuranceAnnualAmount = 0;
  std::int64_t trainingMonthlyAmount = 0;
  std::int64_t registrationAmount = 0;
  OrderedIntMap gradeFees;
  OrderedIntMap beltFees;
  LocalDateTime updatedAt;

  // Zero amounts and empty tables, as a club starts.
  static FinancialSettings initial(const QString& clubId);

  store::Map toMap() const;
  static FinancialSettings fromMap(const QString& id, const store::Map& map);

  // Changes the three amounts and the time; the identifier, the club and both tables stay.
  FinancialSettings copyWith(std::optional<std::int64_t> assuranceAnnualAmount = std::nullopt,
                             std::optional<std::int64_t> registrationAmount = std::nullopt,
                             std::optional<std::int64_t> trainingMonthlyAmount = std::nullopt,
                             std::optional<LocalDateTime> updatedAt = std::nullopt) const;
};

}  // namespace models
