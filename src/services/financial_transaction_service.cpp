#include "services/financial_transaction_service.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <utility>

#include "platform/core/off_thread.h"

namespace services {

using models::FinancialTransaction;

namespace {

// The entries in journal order, newest first. Sorted as (moment, position) pairs, then
// moved into that order in place: comparing two moments is comparing two numbers, and
// a large journal's entries are not held twice (a second array of a whole journal
// is memory the system must hand over afresh at every read).
std::vector<FinancialTransaction> newestFirst(std::vector<FinancialTransaction> entries) {
  std::vector<std::pair<qint64, std::size_t>> order;
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const models::LocalDateTime& at = entries[i].transactionDate;
    // As the records compare: an invalid moment comes before every other.
    order.emplace_back(at.isValid() ? at.toMicrosecondsSinceEpoch() : std::numeric_limits<qint64>::min(), i);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Place k takes the entry at order[k].second: each cycle of the permutation is
  // walked once, and a place filled is marked.
  constexpr std::size_t kPlaced = std::numeric_limits<std::size_t>::max();
  for (std::size_t start = 0; start < entries.size(); ++start) {
    if (order[start].second == kPlaced || order[start].second == start) continue;
    FinancialTransaction held = std::move(entries[start]);
    std::size_t place = start;
    for (;;) {
      const std::size_t from = order[place].second;
      order[place].second = kPlaced;
      if (from == start) {
        entries[place] = std::move(held);
        break;
      }
      entries[place] = std::move(entries[from]);
      place = from;
    }
  }
  return entries;
}

// One part of a read's documents, read into its place of `entries`; the part stops
// at its first entry that cannot be read.
struct Part {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::exception_ptr failure;
};

void readPart(const std::vector<store::DocumentSnapshot>& docs, std::vector<FinancialTransaction>& entries,
              Part& part) {
  try {
    for (std::size_t i = part.begin; i < part.end; ++i)
      entries[i] = FinancialTransaction::fromMap(docs[i].id(), docs[i].data());
  } catch (...) {
    part.failure = std::current_exception();
  }
}

struct Decoded {
  std::vector<FinancialTransaction> entries;
  std::exception_ptr failure;
};

// A large read is made into entries by parts side by side on the pool's threads, the
// first part on this one. The first entry that cannot be read, in the read's order,
// fails it as it was thrown, as when the entries are read one after the other.
Decoded decode(std::vector<store::DocumentSnapshot> docs) {
  constexpr std::size_t kPerPart = 2500;
  constexpr std::size_t kMaxParts = 4;
  Decoded out;
  const std::size_t parts = std::clamp<std::size_t>(docs.size() / kPerPart, 1, kMaxParts);
  std::vector<Part> split(parts);
  for (std::size_t p = 0; p < parts; ++p) {
    split[p].begin = docs.size() * p / parts;
    split[p].end = docs.size() * (p + 1) / parts;
  }
  std::vector<FinancialTransaction> entries(docs.size());
  std::vector<QFuture<void>> others;
  others.reserve(parts - 1);
  for (std::size_t p = 1; p < parts; ++p)
    others.push_back(QtConcurrent::run([&docs, &entries, part = &split[p]] { readPart(docs, entries, *part); }));
  readPart(docs, entries, split[0]);
  for (QFuture<void>& other : others) other.waitForFinished();
  for (const Part& part : split) {
    if (part.failure) {
      out.failure = part.failure;
      return out;
    }
  }
  // The documents are freed while the entries are sorted.
  QFuture<void> freeing = QtConcurrent::run([docs = std::move(docs)] {});
  out.entries = newestFirst(std::move(entries));
  freeing.waitForFinished();
  return out;
}

}  // namespace

namespace {

// Reading and sorting a whole journal takes a moment: it runs off the calling thread,
// which is the window's. A type error still reaches the caller as it was thrown.
QCoro::Task<std::vector<FinancialTransaction>> readNewestFirst(store::Query query) {
  std::vector<store::DocumentSnapshot> docs = co_await query.get();
  // (Made before the co_await: GCC mishandles a lambda's captures inside one.) The
  // entries are moved back, not copied out of a future: a copy of a long journal
  // would hold the window's thread.
  std::function<Decoded()> decoding = [docs = std::move(docs)]() mutable { return decode(std::move(docs)); };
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
