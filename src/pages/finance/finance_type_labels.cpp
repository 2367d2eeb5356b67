/*
 * Gives each transaction kind the journal label from the model's label set.
 */
#include "pages/finance/finance_type_labels.h"

namespace pages::finance {

using models::FinancialTransactionType;

QString typeLabel(FinancialTransactionType type) { return models::financialTransactionTypeLabels(type).journal; }

}  // namespace pages::finance
