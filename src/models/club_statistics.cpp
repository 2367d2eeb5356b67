#include "models/club_statistics.h"

namespace models {

QString ClubStatistics::categoryLabel(FinancialTransactionType type) {
  switch (type) {
    case FinancialTransactionType::insurance:
      return QStringLiteral("Assurance");
    case FinancialTransactionType::training:
      return QStringLiteral("Cotisations");
    case FinancialTransactionType::registration:
      return QStringLiteral("Inscriptions");
    case FinancialTransactionType::reRegistration:
      return QStringLiteral("Réadhésions");
    case FinancialTransactionType::dobok:
      return QStringLiteral("Tenues / Dobok");
    case FinancialTransactionType::licenseInsurance:
      return QStringLiteral("Licence + assurance");
    case FinancialTransactionType::passport:
      return QStringLiteral("Passeports sportifs");
    case FinancialTransactionType::reinsurance:
      return QStringLiteral("Réassurance");
    case FinancialTransactionType::grade:
      return QStringLiteral("Grades");
    case FinancialTransactionType::belt:
      return QStringLiteral("Ceintures");
  }
  return {};
}

}  // namespace models
