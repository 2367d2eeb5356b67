#include "services/financial_transaction_service.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <utility>

#include "platform/core/off_thread.h"

namespace services {

using models::FinancialTransaction;

namespace {

std::vector<FinancialTransaction> newestFirst(const std::vector<store::DocumentSnapshot>& docs) {
  std::vector<FinancialTransaction> entries;
  entries.reserve(docs.size());
  for (const store::DocumentSnapshot& doc : docs)
    entries.push_back(FinancialTransaction::fromMap(doc.id(), doc.data()));
  // Sorted as (moment, position) pairs, then moved once into that order: comparing
  // two moments is comparing two numbers, and no record is moved more than once.
  std::vector<std::pair<qint64, std::size_t>> order;
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const models::LocalDateTime& at = entries[i].transactionDate;
    // As the records compare: an invalid moment comes before every other.
    order.emplace_back(at.isValid() ? at.toMicrosecondsSinceEpoch() : std::numeric_limits<qint64>::min(), i);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<FinancialTransaction> sorted;
  sorted.reserve(entries.size());
  for (const auto& [at, i] : order) sorted.push_back(std::move(entries[i]));
  return sorted;
}

struct Decoded {
  std::vector<FinancialTransaction> entries;
  std::exception_ptr failure;
};

Decoded decode(const std::vector<store::DocumentSnapshot>& docs) {
  Decoded out;
  try {
    out.entries = newestFirst(docs);
  } catch (...) {
    out.failure = std::current_exception();
  }
  return out;
}

// Reading and sorting a whole journal takes a moment: it runs off the calling thread,
// which is the window's. A type error still reaches the caller as it was thrown.
QCoro::Task<std::vector<FinancialTransaction>> readNewestFirst(store::Query query) {
  std::vector<store::DocumentSnapshot> docs = co_await query.get();
  // (Made before the co_await: GCC mishandles a lambda's captures inside one.) The
  // entries are moved back, not copied out of a future: a copy of a long journal
  // would hold the window's thread.
  std::function<Decoded()> decoding = [docs = std::move(docs)] { return decode(docs); };
  Decoded decoded = co_await platform::offThread(std::move(decoding));
  if (decoded.failure) std::rethrow_exception(decoded.failure);
  co_return std::move(decoded.entries);
}

}  // namespace

FinancialTransactionService::FinancialTransactionService(store::DocumentStore store) : m_store(std::move(store)) {}

store::CollectionReference FinancialTransactionService::journal(const QString& clubId) const {
  return m_store.collection(QStringLiteral("clubs")).doc(clubId).collection(QStringLiteral("financial_transactions"));
}

QCoro::Task<void> FinancialTransactionService::addTransaction(FinancialTransaction transaction) {
  co_await journal(transaction.clubId).doc(transaction.id).set(transaction.toMap());
}

void FinancialTransactionService::addTransaction(store::Transaction& tx, const FinancialTransaction& transaction) const {
  tx.set(journal(transaction.clubId).doc(transaction.id), transaction.toMap());
}

QCoro::Task<std::vector<FinancialTransaction>> FinancialTransactionService::getHistory(QString clubId) {
  co_return co_await readNewestFirst(journal(clubId));
}

QCoro::Task<std::vector<FinancialTransaction>> FinancialTransactionService::getSeasonHistory(QString clubId,
                                                                                             QString season) {
  co_return co_await readNewestFirst(journal(clubId).whereEqualTo(QStringLiteral("season"), season));
}

QCoro::Task<void> FinancialTransactionService::deleteTransaction(QString clubId, QString transactionId) {
  co_await journal(clubId).doc(transactionId).remove();
}

}  // namespace services
