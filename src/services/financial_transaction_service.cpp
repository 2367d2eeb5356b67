#include "services/financial_transaction_service.h"

#include <QCoroFuture>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <utility>

#include "platform/core/lasting_heap.h"
#include "platform/core/off_thread.h"

namespace services {

using models::FinancialTransaction;

namespace {

// One part of a read's documents made into entries in the read's order, each
// entry's moment set down as a number to sort on; the part stops at its first
// entry that cannot be read.
struct Part {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::vector<FinancialTransaction> entries;
  std::exception_ptr failure;
};

using Order = std::vector<std::pair<qint64, std::size_t>>;  // (moment, position in the read)

void readPart(const std::vector<store::DocumentSnapshot>& docs, Order& order, Part& part) {
  const platform::LastingHeapScope heap;
  try {
    part.entries.reserve(part.end - part.begin);
    for (std::size_t i = part.begin; i < part.end; ++i) {
      const models::LocalDateTime& at =
          part.entries.emplace_back(FinancialTransaction::fromMap(docs[i].id(), docs[i].data())).transactionDate;
      // As the records compare: an invalid moment comes before every other.
      order[i] = {at.isValid() ? at.toMicrosecondsSinceEpoch() : std::numeric_limits<qint64>::min(), i};
    }
  } catch (...) {
    part.failure = std::current_exception();
  }
}

struct Decoded {
  std::vector<FinancialTransaction> entries;
  std::exception_ptr failure;
};

// A large read is made into entries by parts side by side, each part into an array of
// its own, while the journal's whole array is made on another thread, its entries'
// making overlapping the reading. The entries are sorted newest first as (moment,
// position) pairs, comparing two numbers, and moved into their places by parts side
// by side too. The first entry that cannot be read, in the read's order, fails it as
// it was thrown, as when the entries are read one after the other.
Decoded decode(std::vector<store::DocumentSnapshot> docs) {
  // The large blocks of a journal's entries come from the heap that keeps freed pages
  // mapped: the next read of the journal finds them in place.
  const platform::LastingHeapScope heap;
  constexpr std::size_t kPerPart = 2500;
  constexpr std::size_t kMaxParts = 4;
  Decoded out;
  const std::size_t count = docs.size();
  const std::size_t parts = std::clamp<std::size_t>(count / kPerPart, 1, kMaxParts);
  std::vector<Part> split(parts);
  for (std::size_t p = 0; p < parts; ++p) {
    split[p].begin = count * p / parts;
    split[p].end = count * (p + 1) / parts;
  }
  Order order(count);
  QFuture<void> making;
  if (parts > 1) {
    making = QtConcurrent::run([&out, count] {
      const platform::LastingHeapScope heap;
      out.entries.resize(count);
    });
  } else {
    out.entries.resize(count);
  }
  platform::sideBySide(parts, [&](std::size_t p) { readPart(docs, order, split[p]); });
  making.waitForFinished();
  for (const Part& part : split) {
    if (part.failure) {
      out.entries.clear();
      out.failure = part.failure;
      return out;
    }
  }
  // The documents are freed on another thread while the entries are put in order, and
  // nothing waits for it: freeing a long journal takes as long as putting it in order.
  QThreadPool::globalInstance()->start([docs = std::move(docs)] {});
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  platform::sideBySide(parts, [&](std::size_t p) {
    for (std::size_t k = count * p / parts; k < count * (p + 1) / parts; ++k) {
      const std::size_t from = order[k].second;
      std::size_t in = 0;
      while (from >= split[in].end) ++in;
      out.entries[k] = std::move(split[in].entries[from - split[in].begin]);
    }
  });
  split.clear();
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
