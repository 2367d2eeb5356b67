#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/http/http_client.h"
#include "platform/store/firestore/rest_values.h"
#include "platform/store/store_backend.h"

namespace store::firestore {

// Supplies the identity token sent with each request; `forceRefresh` after the
// server refused the last one. None: the request goes without a token.
using TokenProvider = std::function<QCoro::Task<std::optional<QString>>(bool forceRefresh)>;

// Temporary failures (answers unavailable, resource-exhausted or deadline-exceeded, and
// connections that failed) of a request that may safely be sent again are retried after
// a capped, randomised exponential wait. A request that stalled past its own deadline
// is not.
struct RetryPolicy {
  int maxAttempts = 5;
  std::chrono::milliseconds initialDelay{250};
  std::chrono::milliseconds maxDelay{8000};
};

// The wait before attempt `attempt` + 1: the initial delay doubled per attempt up to
// the cap, of which the upper half is random, so that clients that failed together do
// not come back together.
std::chrono::milliseconds retryDelay(const RetryPolicy& policy, int attempt);

struct FirestoreConfig {
  // Scheme and host, e.g. "https://firestore.googleapis.com" or an emulator's "http://127.0.0.1:8080".
  QString endpoint;
  QString projectId;
  QString databaseId = QStringLiteral("(default)");
  // The longest wait for the server's next bytes (see http::HttpClient).
  std::chrono::milliseconds deadline = http::kDefaultDeadline;
  RetryPolicy retry;
  TokenProvider tokens;
};

// The document store over the Firestore REST interface (v1).
//
// Transactions are optimistic, as the client SDKs run them: reads take no lock,
// and the commit carries, for every document read, a precondition on the version
// that was read, so a document changed meanwhile fails the commit with `aborted`.
// (Server-side read-write transactions lock what they read, which makes any other
// writer of those documents wait and fail instead.)
class FirestoreBackend : public StoreBackend {
 public:
  FirestoreBackend(FirestoreConfig config, std::shared_ptr<http::HttpClient> http);

  QCoro::Task<DocumentSnapshot> getDocument(QString path) override;
  QCoro::Task<std::vector<DocumentSnapshot>> runQuery(QuerySpec query) override;
  QCoro::Task<void> commit(std::vector<Write> writes) override;

  QCoro::Task<std::unique_ptr<TransactionContext>> beginTransaction() override;
  QCoro::Task<DocumentSnapshot> transactionGet(TransactionContext& tx, QString path) override;
  QCoro::Task<void> commitTransaction(TransactionContext& tx, std::vector<Write> writes) override;
  QCoro::Task<void> rollback(TransactionContext& tx) override;

  // "projects/<p>/databases/<d>".
  const QString& databaseName() const { return m_databaseName; }

 private:
  struct Transaction;

  QString documentName(const QString& path) const;
  // `repeatable`: sending the request twice cannot change its outcome, so a temporary
  // failure is retried.
  QCoro::Task<Json> call(QString method, QString resource, std::optional<Json> body, bool repeatable);
  Json encodeWrite(const Write& write) const;
  DocumentSnapshot snapshotFrom(const QString& path, const Json& document) const;

  FirestoreConfig m_config;
  std::shared_ptr<http::HttpClient> m_http;
  QString m_databaseName;
};

}  // namespace store::firestore
