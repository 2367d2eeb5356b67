#pragma once

#include <QCoroTask>
#include <QString>
#include <vector>

#include "models/financial_transaction.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"

namespace services {

// The club's operations journal.
class FinancialTransactionService {
 public:
  explicit FinancialTransactionService(store::DocumentStore store);

  // Writes the entry under its identifier, replacing any entry stored there.
  QCoro::Task<void> addTransaction(models::FinancialTransaction transaction);
  // The same write, made by the transaction `tx` when it commits.
  void addTransaction(store::Transaction& tx, const models::FinancialTransaction& transaction) const;
  // The whole journal, newest first.
  QCoro::Task<std::vector<models::FinancialTransaction>> getHistory(QString clubId);
  // The entries whose season is exactly `season`, newest first.
  QCoro::Task<std::vector<models::FinancialTransaction>> getSeasonHistory(QString clubId, QString season);
  // Removes the entry only; its payment record and receipt stay.
  QCoro::Task<void> deleteTransaction(QString clubId, QString transactionId);

 private:
  store::CollectionReference journal(const QString& clubId) const;

  store::DocumentStore m_store;
};

}  // namespace services
