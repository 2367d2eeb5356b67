#pragma once

#include <QString>
#include <cstdint>

namespace models {

// What an outstanding amount is for. The debts computation produces the first three.
enum class FinancialDebtType {
  insurance,
  training,
  registration,
  grade,
  belt,
};

// One amount a member still owes for a season; computed, never stored.
struct FinancialDebt {
  FinancialDebtType type = FinancialDebtType::insurance;
  // The season for insurance and registration; the season's first year, "-" and the
  // month without a leading zero for a training month (2025-3).
  QString period;
  // FCFA, never below 0.
  std::int64_t remaining = 0;

  friend bool operator==(const FinancialDebt&, const FinancialDebt&) = default;
};

}  // namespace models
