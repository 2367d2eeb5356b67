#include "pages/finance/finance_type_labels.h"

namespace pages::finance {

using models::FinancialTransactionType;

QString typeLabel(FinancialTransactionType type) {
  switch (type) {
    case FinancialTransactionType::insurance:
      return QStringLiteral("Assurance");
    case FinancialTransactionType::training:
      return QStringLiteral("Entraînement");
    case FinancialTransactionType::registration:
      return QStringLiteral("Inscription");
    case FinancialTransactionType::reRegistration:
      return QStringLiteral("Réadhésion");
    case FinancialTransactionType::dobok:
      return QStringLiteral("Tenue / Dobok");
    case FinancialTransactionType::licenseInsurance:
      return QStringLiteral("Licence + assurance");
    case FinancialTransactionType::passport:
      return QStringLiteral("Passeport sportif");
    case FinancialTransactionType::reinsurance:
      return QStringLiteral("Réassurance");
    case FinancialTransactionType::grade:
      return QStringLiteral("Grade");
    case FinancialTransactionType::belt:
      return QStringLiteral("Ceinture");
  }
  return {};
}

}  // namespace pages::finance
