#include "platform/store/embedded/embedded_store.h"

#include <algorithm>
#include <thread>

#include "platform/sqlite/background_checkpoints.h"
#include "platform/store/embedded/embedded_engine.h"
#include "platform/store/embedded/read_pool.h"
#include "platform/store/embedded/sql_worker.h"

namespace store::embedded {

namespace {

struct EmbeddedTransaction : TransactionContext {
  QHash<QString, std::int64_t> readVersions;  // 0: the document did not exist
};

}  // namespace

namespace {

// Enough for a page's reads to run together (the club statistics make three), and
// one core left to the window.
int readerCount() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 3);
}

}  // namespace

EmbeddedStore::EmbeddedStore(std::shared_ptr<EmbeddedDatabase> database)
    : m_database(std::move(database)),
      m_sizeHints(std::make_shared<SizeHints>()),
      m_engine(std::make_unique<EmbeddedEngine>(m_database->db().path(), m_sizeHints)),
      m_checkpoints(std::make_unique<platform::sqlite::BackgroundCheckpoints>(m_engine->connection())),
      m_readers(std::make_unique<ReadPool>(m_database->db().path(), m_sizeHints, readerCount())),
      m_worker(std::make_unique<SqlWorker>()) {
  m_worker->setOnJobDone([readers = m_readers.get()](std::uint64_t done) { readers->writesDone(done); });
}

EmbeddedStore::~EmbeddedStore() {
  // Ends the worker, after its queued jobs, before the connection it uses closes; then
  // the readers, whose last reads may wait for those jobs.
  m_worker.reset();
  m_checkpoints.reset();
  m_readers.reset();
}

WorkerCallPoster EmbeddedStore::readAfterWrites() {
  return [readers = m_readers.get(), after = m_worker->posted()](std::function<void()> job) {
    readers->post(after, std::move(job));
  };
}

// Awaitables are named locals: GCC 12 may destroy the temporaries of a co_await
// expression twice.
// Each operation copies what it needs into its job: the caller's objects may be
// gone by the time the worker runs it. The store itself outlives its jobs (every
// caller holds it while awaiting, and the destructor drains the queue).

QCoro::Task<DocumentSnapshot> EmbeddedStore::getDocument(QString path) {
  WorkerCall<DocumentSnapshot> call(readAfterWrites(), [path] { return ReadPool::engine().get(path); });
  co_return co_await call;
}

QCoro::Task<std::vector<DocumentSnapshot>> EmbeddedStore::runQuery(QuerySpec query) {
  WorkerCall<std::vector<DocumentSnapshot>> call(readAfterWrites(),
                                                 [query = std::move(query)] { return ReadPool::engine().query(query); });
  co_return co_await call;
}

QCoro::Task<std::vector<ProjectionCount>> EmbeddedStore::countDistinct(QuerySpec query) {
  WorkerCall<std::vector<ProjectionCount>> call(
      readAfterWrites(), [query = std::move(query)] { return ReadPool::engine().countDistinct(query); });
  co_return co_await call;
}

QCoro::Task<std::vector<ReadResult>> EmbeddedStore::getAll(std::vector<Read> reads) {
  WorkerCall<std::vector<ReadResult>> call(
      readAfterWrites(), [reads = std::move(reads)] { return ReadPool::engine().getAll(reads); });
  co_return co_await call;
}

QCoro::Task<void> EmbeddedStore::commit(std::vector<Write> writes) {
  EmbeddedEngine* engine = m_engine.get();
  auto shared = std::make_shared<const std::vector<Write>>(std::move(writes));
  WorkerCall<void> call(*m_worker, [engine, shared] { engine->commit(*shared); });
  co_await call;
}

QCoro::Task<std::unique_ptr<TransactionContext>> EmbeddedStore::beginTransaction() {
  co_return std::make_unique<EmbeddedTransaction>();
}

QCoro::Task<DocumentSnapshot> EmbeddedStore::transactionGet(TransactionContext& tx, QString path) {
  // The context is the awaiting transaction's, which stays suspended meanwhile.
  auto* versions = &static_cast<EmbeddedTransaction&>(tx).readVersions;
  EmbeddedEngine* engine = m_engine.get();
  WorkerCall<DocumentSnapshot> call(*m_worker, [engine, versions, path] { return engine->transactionGet(*versions, path); });
  co_return co_await call;
}

QCoro::Task<void> EmbeddedStore::commitTransaction(TransactionContext& tx, std::vector<Write> writes) {
  auto versions = std::make_shared<const QHash<QString, std::int64_t>>(static_cast<EmbeddedTransaction&>(tx).readVersions);
  auto shared = std::make_shared<const std::vector<Write>>(std::move(writes));
  EmbeddedEngine* engine = m_engine.get();
  WorkerCall<void> call(*m_worker, [engine, versions, shared] { engine->commitTransaction(*versions, *shared); });
  co_await call;
}

QCoro::Task<void> EmbeddedStore::rollback(TransactionContext& tx) {
  static_cast<EmbeddedTransaction&>(tx).readVersions.clear();
  co_return;
}

QCoro::Task<void> EmbeddedStore::runOnWorker(std::function<void(EmbeddedEngine&)> work) {
  EmbeddedEngine* engine = m_engine.get();
  WorkerCall<void> call(*m_worker, [engine, work = std::move(work)] { work(*engine); });
  co_await call;
}

QCoro::Task<void> EmbeddedStore::runOnReader(std::function<void(EmbeddedEngine&)> work) {
  WorkerCall<void> call(readAfterWrites(), [work = std::move(work)] { work(ReadPool::engine()); });
  co_await call;
}

std::vector<DocumentSnapshot> EmbeddedStore::listDocuments(const QString& collectionPath, int pageSize,
                                                           const QString& after) {
  return m_worker->runBlocking([&] { return m_engine->listDocuments(collectionPath, pageSize, after); });
}

DocumentSnapshot EmbeddedStore::getNow(const QString& path) {
  return m_worker->runBlocking([&] { return m_engine->get(path); });
}

std::vector<DocumentSnapshot> EmbeddedStore::queryNow(const QuerySpec& query) {
  return m_worker->runBlocking([&] { return m_engine->query(query); });
}

void EmbeddedStore::commitNow(const std::vector<Write>& writes) {
  m_worker->runBlocking([&] { m_engine->commit(writes); });
}

}  // namespace store::embedded
