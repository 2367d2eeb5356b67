#pragma once

#include <QString>
#include <cstdint>

#include "models/financial_transaction_type.h"
#include "models/ordered_int_map.h"

namespace models {

// The club's figures, computed on demand and never stored. The maps keep their keys in
// the order the computation first met them.
struct ClubStatistics {
  std::int64_t totalStudents = 0;
  std::int64_t activeStudents = 0;
  std::int64_t maleCount = 0;
  std::int64_t femaleCount = 0;
  OrderedIntMap gradeDistribution;
  OrderedIntMap kupDistribution;
  std::int64_t danCount = 0;
  std::int64_t presentCount = 0;
  std::int64_t absentCount = 0;
  std::int64_t lateCount = 0;
  std::int64_t attendanceRecordCount = 0;
  std::int64_t totalRevenue = 0;
  OrderedIntMap revenueByCategory;
  std::int64_t transactionCount = 0;
  // Keyed by year and two-digit month of the members' creation (2026-03).
  OrderedIntMap registrationsByMonth;

  // The revenue category of a journal kind ("Assurance", "Cotisations", ...).
  static QString categoryLabel(FinancialTransactionType type);

  friend bool operator==(const ClubStatistics&, const ClubStatistics&) = default;
};

}  // namespace models
