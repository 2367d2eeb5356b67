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
  // Compared as views of the names, in the kinds' order: no string is made per entry read.
  static constexpr std::array<QStringView, 10> names{
      u"insurance", u"training", u"registration", u"reRegistration", u"dobok",
      u"licenseInsurance", u"passport", u"reinsurance", u"grade", u"belt",
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return kFinancialTransactionTypes[i];
  }
  return std::nullopt;
}

}  // namespace models
