#pragma once

#include <QHash>
#include <memory>

#include "platform/store/embedded/embedded_database.h"
#include "platform/store/store_backend.h"

namespace store::embedded {

// The document store on the embedded SQLite database. Every operation completes at
// once; writes of one commit go into one SQLite transaction.
class EmbeddedStore : public StoreBackend {
 public:
  explicit EmbeddedStore(std::shared_ptr<EmbeddedDatabase> database);

  QCoro::Task<DocumentSnapshot> getDocument(QString path) override;
  QCoro::Task<std::vector<DocumentSnapshot>> runQuery(QuerySpec query) override;
  QCoro::Task<void> commit(std::vector<Write> writes) override;

  QCoro::Task<std::unique_ptr<TransactionContext>> beginTransaction() override;
  QCoro::Task<DocumentSnapshot> transactionGet(TransactionContext& tx, QString path) override;
  QCoro::Task<void> commitTransaction(TransactionContext& tx, std::vector<Write> writes) override;
  QCoro::Task<void> rollback(TransactionContext& tx) override;

  // A page of a collection's documents in identifier order, for the REST listing:
  // at most `pageSize` documents whose identifier comes after `after`.
  std::vector<DocumentSnapshot> listDocuments(const QString& collectionPath, int pageSize, const QString& after);

  // Synchronous forms, used by the operations above and by benchmarks.
  DocumentSnapshot getNow(const QString& path);
  std::vector<DocumentSnapshot> queryNow(const QuerySpec& query);
  void commitNow(const std::vector<Write>& writes);

 private:
  struct Stored {
    std::int64_t rowId = 0;
    std::int64_t version = 0;
    Map data;
  };

  std::int64_t collectionId(const QString& path, bool create);
  std::optional<Stored> readStored(std::int64_t coll, const QString& name);
  void applyWrites(const std::vector<Write>& writes);
  void writeIndex(std::int64_t coll, std::int64_t doc, const Map* before, const Map* after);

  std::shared_ptr<EmbeddedDatabase> m_database;
  platform::sqlite::Database& m_db;
  QHash<QString, std::int64_t> m_collections;
};

}  // namespace store::embedded
