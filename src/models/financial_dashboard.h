#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace models {

// A season's money figures for the whole club; computed, never stored. Amounts in FCFA.
struct FinancialDashboard {
  QString season;
  std::int64_t totalCollected = 0;
  // Entries of the kinds insurance and licenseInsurance.
  std::int64_t insuranceTotal = 0;
  std::int64_t trainingTotal = 0;
  std::int64_t registrationTotal = 0;
  std::int64_t gradeTotal = 0;
  std::int64_t beltTotal = 0;
  // What the members still owe for the season; none when it could not be worked out.
  std::optional<std::int64_t> outstandingTotal;
  std::int64_t transactionCount = 0;

  friend bool operator==(const FinancialDashboard&, const FinancialDashboard&) = default;
};

}  // namespace models
