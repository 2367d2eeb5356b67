#pragma once

#include <QString>
#include <array>
#include <optional>

namespace models {

// The kind of a payment, stored by its name.
enum class FinancialTransactionType {
  insurance,
  training,
  registration,
  reRegistration,
  dobok,
  licenseInsurance,
  passport,
  reinsurance,
  grade,
  belt,
};

inline constexpr std::array<FinancialTransactionType, 10> kFinancialTransactionTypes = {
    FinancialTransactionType::insurance,    FinancialTransactionType::training,
    FinancialTransactionType::registration, FinancialTransactionType::reRegistration,
    FinancialTransactionType::dobok,        FinancialTransactionType::licenseInsurance,
    FinancialTransactionType::passport,     FinancialTransactionType::reinsurance,
    FinancialTransactionType::grade,        FinancialTransactionType::belt,
};

// The stored name ("insurance", "reRegistration", ...).
QString financialTransactionTypeName(FinancialTransactionType type);
// The kind whose name is exactly `name` (same case), or none.
std::optional<FinancialTransactionType> financialTransactionTypeFromName(const QString& name);

// The names a kind is shown under, one for each place that shows it.
struct FinancialTransactionTypeLabels {
  QString journal;   // the finance page's history and the operations journal: "Tenue / Dobok"
  QString payment;   // the payment page, its history and the receipts: "Droit d’inscription"
  QString sheet;     // a member's financial sheet and its document: "Dobok"
  QString category;  // the club statistics' revenue categories: "Tenues / Dobok"
};
const FinancialTransactionTypeLabels& financialTransactionTypeLabels(FinancialTransactionType type);

}  // namespace models
