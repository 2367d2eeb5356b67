#include "services/financial_transaction_service.h"

#include <algorithm>

namespace services {

using models::FinancialTransaction;

namespace {

std::vector<FinancialTransaction> newestFirst(const std::vector<store::DocumentSnapshot>& docs) {
  std::vector<FinancialTransaction> entries;
  entries.reserve(docs.size());
  for (const store::DocumentSnapshot& doc : docs)
    entries.push_back(FinancialTransaction::fromMap(doc.id(), doc.data()));
  std::sort(entries.begin(), entries.end(), [](const FinancialTransaction& a, const FinancialTransaction& b) {
    return a.transactionDate > b.transactionDate;
  });
  return entries;
}

}  // namespace

FinancialTransactionService::FinancialTransactionService(store::DocumentStore store) : m_store(std::move(store)) {}

store::CollectionReference FinancialTransactionService::journal(const QString& clubId) const {
  return m_store.collection(QStringLiteral("clubs")).doc(clubId).collection(QStringLiteral("financial_transactions"));
}

QCoro::Task<void> FinancialTransactionService::addTransaction(FinancialTransaction transaction) {
  co_await journal(transaction.clubId).doc(transaction.id).set(transaction.toMap());
}

QCoro::Task<std::vector<FinancialTransaction>> FinancialTransactionService::getHistory(QString clubId) {
  co_return newestFirst(co_await journal(clubId).get());
}

QCoro::Task<std::vector<FinancialTransaction>> FinancialTransactionService::getSeasonHistory(QString clubId,
                                                                                             QString season) {
  co_return newestFirst(co_await journal(clubId).whereEqualTo(QStringLiteral("season"), season).get());
}

QCoro::Task<void> FinancialTransactionService::deleteTransaction(QString clubId, QString transactionId) {
  co_await journal(clubId).doc(transactionId).remove();
}

}  // namespace services
