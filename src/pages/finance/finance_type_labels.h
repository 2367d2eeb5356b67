#pragma once

#include <QString>

#include "models/financial_transaction_type.h"

namespace pages::finance {

// The short label of a journal kind ("Entraînement", "Tenue / Dobok"), as the finance
// page's history and the operations journal show it.
QString typeLabel(models::FinancialTransactionType type);

}  // namespace pages::finance
