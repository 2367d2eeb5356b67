#include "models/financial_transaction_type.h"

namespace models {

QString financialTransactionTypeName(FinancialTransactionType type) {
  switch (type) {
    case FinancialTransactionType::insurance:
      return QStringLiteral("insurance");
    case FinancialTransactionType::training:
      return QStringLiteral("training");
    case FinancialTransactionType::registration:
      return QStringLiteral("registration");
    case FinancialTransactionType::reRegistration:
      return QStringLiteral("reRegistration");
    case FinancialTransactionType::dobok:
      return QStringLiteral("dobok");
    case FinancialTransactionType::licenseInsurance:
      return QStringLiteral("licenseInsurance");
    case FinancialTransactionType::passport:
      return QStringLiteral("passport");
    case FinancialTransactionType::reinsurance:
      return QStringLiteral("reinsurance");
    case FinancialTransactionType::grade:
      return QStringLiteral("grade");
    case FinancialTransactionType::belt:
      return QStringLiteral("belt");
  }
  return {};
}

std::optional<FinancialTransactionType> financialTransactionTypeFromName(const QString& name) {
  for (FinancialTransactionType type : kFinancialTransactionTypes) {
    if (financialTransactionTypeName(type) == name) return type;
  }
  return std::nullopt;
}

}  // namespace models
