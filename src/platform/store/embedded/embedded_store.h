#pragma once

#include <functional>
#include <memory>

#include "platform/store/embedded/embedded_database.h"
#include "platform/store/store_backend.h"

namespace platform::sqlite {
class BackgroundCheckpoints;
}

namespace store::embedded {

using WorkerCallPoster = std::function<void(std::function<void()>)>;

class EmbeddedEngine;
class ReadPool;
class SizeHints;
class SqlWorker;

// The document store on the embedded SQLite database. Its writes and transactions
// run on a worker thread with a connection of its own, one after the other in the
// order they were issued; reads run side by side on a few more threads and
// connections, each after the writes issued before it. The awaiting coroutines
// resume from their thread's event loop.
class EmbeddedStore : public StoreBackend {
 public:
  explicit EmbeddedStore(std::shared_ptr<EmbeddedDatabase> database);
  // Operations still queued run to their end first.
  ~EmbeddedStore() override;

  QCoro::Task<DocumentSnapshot> getDocument(QString path) override;
  QCoro::Task<std::vector<DocumentSnapshot>> runQuery(QuerySpec query) override;
  QCoro::Task<std::vector<ProjectionCount>> countDistinct(QuerySpec query) override;
  // In one job on one reader.
  QCoro::Task<std::vector<ReadResult>> getAll(std::vector<Read> reads) override;
  QCoro::Task<void> commit(std::vector<Write> writes) override;

  QCoro::Task<std::unique_ptr<TransactionContext>> beginTransaction() override;
  QCoro::Task<DocumentSnapshot> transactionGet(TransactionContext& tx, QString path) override;
  QCoro::Task<void> commitTransaction(TransactionContext& tx, std::vector<Write> writes) override;
  QCoro::Task<void> rollback(TransactionContext& tx) override;

  // Runs `work` on the worker with the store's own connection, after the operations
  // issued before it (the REST interface, which reads and answers in one job).
  QCoro::Task<void> runOnWorker(std::function<void(EmbeddedEngine&)> work);
  // The same on one of the readers, with its connection, after the writes issued
  // before it: reads that need not queue behind the writer's jobs.
  QCoro::Task<void> runOnReader(std::function<void(EmbeddedEngine&)> work);

  // Blocking forms, which wait on the calling thread (benchmarks, tools, the REST
  // listing): a page of a collection's documents in identifier order, at most
  // `pageSize` documents whose identifier comes after `after`.
  std::vector<DocumentSnapshot> listDocuments(const QString& collectionPath, int pageSize, const QString& after);
  DocumentSnapshot getNow(const QString& path);
  std::vector<DocumentSnapshot> queryNow(const QuerySpec& query);
  void commitNow(const std::vector<Write>& writes);

 private:
  std::shared_ptr<EmbeddedDatabase> m_database;
  std::shared_ptr<SizeHints> m_sizeHints;
  std::unique_ptr<EmbeddedEngine> m_engine;
  // The writer's checkpoints, taken off its commits.
  std::unique_ptr<platform::sqlite::BackgroundCheckpoints> m_checkpoints;
  std::unique_ptr<ReadPool> m_readers;
  std::unique_ptr<SqlWorker> m_worker;

  // Posts a read to the readers, after every job posted to the worker so far.
  WorkerCallPoster readAfterWrites();
};

}  // namespace store::embedded
