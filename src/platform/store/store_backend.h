#pragma once

#include <QCoroTask>
#include <memory>
#include <vector>

#include "platform/store/store_types.h"

namespace store {

// What a document store engine provides. Paths given here are already validated.
// The embedded engine completes at once; a network engine awaits its requests.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;

  virtual QCoro::Task<DocumentSnapshot> getDocument(QString path) = 0;
  virtual QCoro::Task<std::vector<DocumentSnapshot>> runQuery(QuerySpec query) = 0;
  // The query's documents counted by the values of its selected fields (which it
  // has). By default the documents are read and counted here; an engine may count
  // them where they are kept.
  virtual QCoro::Task<std::vector<ProjectionCount>> countDistinct(QuerySpec query);
  // Reads issued together, each answered as its own read would be, in their order;
  // the first that fails, in that order, fails them all. By default they are issued
  // as single reads, side by side; an engine may answer them in one go.
  virtual QCoro::Task<std::vector<ReadResult>> getAll(std::vector<Read> reads);
  // Applies every write or none of them.
  virtual QCoro::Task<void> commit(std::vector<Write> writes) = 0;

  virtual QCoro::Task<std::unique_ptr<TransactionContext>> beginTransaction() = 0;
  virtual QCoro::Task<DocumentSnapshot> transactionGet(TransactionContext& tx, QString path) = 0;
  // Fails with `aborted` when a document read in the transaction changed meanwhile.
  virtual QCoro::Task<void> commitTransaction(TransactionContext& tx, std::vector<Write> writes) = 0;
  virtual QCoro::Task<void> rollback(TransactionContext& tx) = 0;
};

}  // namespace store
