#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/store/errors.h"
#include "platform/store/store_backend.h"
#include "platform/store/store_types.h"

namespace store {

class CollectionReference;
class DocumentReference;

// A query over one collection: equality filters, at most one ordering, a limit.
class Query {
 public:
  Query whereEqualTo(const QString& field, Value value) const;
  Query orderBy(const QString& field, Direction direction = Direction::Ascending) const;
  Query limit(int count) const;
  // Returns only these fields of each document (field paths; an empty list returns
  // the documents without their fields). Filters and ordering still apply to the
  // whole document.
  Query select(std::vector<QString> fields) const;
  QCoro::Task<std::vector<DocumentSnapshot>> get() const;
  // The distinct values of the selected fields among the documents, each with the
  // number of documents that hold it, as exactly as they are stored (1 and 1.0 count
  // apart); the documents that have none of the fields count together under no
  // fields. In the order of those values, field by field (a missing one first).
  // Needs select().
  QCoro::Task<std::vector<ProjectionCount>> countDistinct() const;

  const QuerySpec& spec() const { return m_spec; }
  friend Read readOf(const Query& query);

 protected:
  Query(std::shared_ptr<StoreBackend> backend, QString collectionPath);
  std::shared_ptr<StoreBackend> m_backend;
  QuerySpec m_spec;
};

class DocumentReference {
 public:
  // An empty reference, to be assigned.
  DocumentReference() = default;
  const QString& path() const { return m_path; }
  QString id() const;
  CollectionReference parent() const;
  CollectionReference collection(const QString& id) const;

  QCoro::Task<DocumentSnapshot> get() const;
  QCoro::Task<void> set(Map data, SetOptions options = {}) const;
  // Fails with not-found when the document does not exist. Keys are field paths:
  // "a.b" replaces the key b inside the map a.
  QCoro::Task<void> update(Map data) const;
  QCoro::Task<void> remove() const;

  friend bool operator==(const DocumentReference& a, const DocumentReference& b) { return a.m_path == b.m_path; }

 private:
  friend class CollectionReference;
  friend class DocumentStore;
  DocumentReference(std::shared_ptr<StoreBackend> backend, QString path);
  std::shared_ptr<StoreBackend> m_backend;
  QString m_path;
};

class CollectionReference : public Query {
 public:
  const QString& path() const { return m_spec.collectionPath; }
  QString id() const;
  // A reference with a new store-generated identifier; nothing is written.
  DocumentReference doc() const;
  // The document `id` of this collection; an empty identifier or one that holds "/"
  // fails with invalid-argument.
  DocumentReference doc(const QString& id) const;
  // Writes a new document with a generated identifier and returns its reference.
  QCoro::Task<DocumentReference> add(Map data) const;

 private:
  friend class DocumentReference;
  friend class DocumentStore;
  CollectionReference(std::shared_ptr<StoreBackend> backend, QString path);
};

// Writes applied together when committed: all of them, or none.
class WriteBatch {
 public:
  WriteBatch& set(const DocumentReference& ref, Map data, SetOptions options = {});
  WriteBatch& update(const DocumentReference& ref, Map data);
  WriteBatch& remove(const DocumentReference& ref);
  std::size_t size() const { return m_writes.size(); }
  // A batch commits once.
  QCoro::Task<void> commit();

 private:
  friend class DocumentStore;
  explicit WriteBatch(std::shared_ptr<StoreBackend> backend) : m_backend(std::move(backend)) {}
  std::shared_ptr<StoreBackend> m_backend;
  std::vector<Write> m_writes;
  bool m_committed = false;
};

// Reads first, then writes; the store applies the writes only when nothing read
// has changed meanwhile, and the transaction is run again otherwise.
class Transaction {
 public:
  QCoro::Task<DocumentSnapshot> get(const DocumentReference& ref);
  Transaction& set(const DocumentReference& ref, Map data, SetOptions options = {});
  Transaction& update(const DocumentReference& ref, Map data);
  Transaction& remove(const DocumentReference& ref);

 private:
  friend class DocumentStore;
  Transaction(StoreBackend& backend, TransactionContext& context) : m_backend(backend), m_context(context) {}
  StoreBackend& m_backend;
  TransactionContext& m_context;
  std::vector<Write> m_writes;
};

// The document store client.
class DocumentStore {
 public:
  explicit DocumentStore(std::shared_ptr<StoreBackend> backend);

  CollectionReference collection(const QString& path) const;
  DocumentReference doc(const QString& path) const;
  WriteBatch batch() const;
  // Reads issued together and answered together, in their order (readOf makes each
  // of a document or a query); the first that fails, in that order, fails them all.
  // The embedded store answers them in one go, from one state of the store: for a
  // few short reads, which then cost one trip instead of one each. Long reads are
  // better issued on their own, which run side by side.
  QCoro::Task<std::vector<ReadResult>> getAll(std::vector<Read> reads) const;

  static constexpr int kMaxTransactionAttempts = 5;

  // Runs `body` in a transaction, again on contention, up to kMaxTransactionAttempts
  // times; the last `aborted` error reaches the caller. `body` must stay valid until
  // the returned task completes.
  template <typename T>
  QCoro::Task<T> runTransaction(std::function<QCoro::Task<T>(Transaction&)> body) const;

  StoreBackend& backend() const { return *m_backend; }

 private:
  QCoro::Task<void> backoff(int attempt) const;
  std::shared_ptr<StoreBackend> m_backend;
};

Write makeWrite(Write::Op op, const DocumentReference& ref, Map data);

// One read of a group (DocumentStore::getAll): a document, or a query's documents.
Read readOf(const DocumentReference& ref);
Read readOf(const Query& query);

template <typename T>
QCoro::Task<T> DocumentStore::runTransaction(std::function<QCoro::Task<T>(Transaction&)> body) const {
  std::shared_ptr<StoreBackend> backend = m_backend;
  for (int attempt = 1;; ++attempt) {
    std::unique_ptr<TransactionContext> context = co_await backend->beginTransaction();
    Transaction tx(*backend, *context);
    std::exception_ptr failure;
    bool retry = false;
    std::optional<T> result;
    try {
      result.emplace(co_await body(tx));
      co_await backend->commitTransaction(*context, std::move(tx.m_writes));
    } catch (const platform::CloudException& e) {
      failure = std::current_exception();
      retry = e.code() == codes::aborted && attempt < kMaxTransactionAttempts;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) co_return std::move(*result);
    co_await backend->rollback(*context);
    if (!retry) std::rethrow_exception(failure);
    co_await backoff(attempt);
  }
}

}  // namespace store
