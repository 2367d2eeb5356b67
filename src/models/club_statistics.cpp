/*
 * Derives a category label from its journal type.
 */
#include "models/club_statistics.h"

namespace models {

QString ClubStatistics::categoryLabel(FinancialTransactionType type) {
  return financialTransactionTypeLabels(type).category;
}

}  // namespace models
