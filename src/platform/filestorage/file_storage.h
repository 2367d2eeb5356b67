#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/errors.h"
#include "platform/http/http_client.h"

namespace filestorage {

// The file storage's error codes.
namespace codes {
inline const QString unauthenticated = QStringLiteral("unauthenticated");
inline const QString unauthorized = QStringLiteral("unauthorized");
inline const QString bucketNotFound = QStringLiteral("bucket-not-found");
inline const QString quotaExceeded = QStringLiteral("quota-exceeded");
inline const QString retryLimitExceeded = QStringLiteral("retry-limit-exceeded");
inline const QString unknown = QStringLiteral("unknown");
}  // namespace codes

inline const QString kServiceName = QStringLiteral("storage");

struct UploadMetadata {
  QString contentType = QStringLiteral("application/octet-stream");
  // Custom metadata, kept in this order.
  QList<QPair<QString, QString>> customMetadata;
};

// Cloud file storage: objects named by slash-separated paths in one bucket.
class FileStorage {
 public:
  virtual ~FileStorage() = default;
  // Uploads `bytes` to `path`, replacing any object there; completes when stored.
  virtual QCoro::Task<void> putData(QString path, QByteArray bytes, UploadMetadata metadata) = 0;
};

// The embedded back end's file storage: each object a file under `root`, named by
// its path, with its content type and custom metadata beside it in
// "<name>.metadata.json". Paths are checked so that no object lands outside `root`.
class LocalFileStorage : public FileStorage {
 public:
  explicit LocalFileStorage(QString root);
  QCoro::Task<void> putData(QString path, QByteArray bytes, UploadMetadata metadata) override;
  const QString& root() const { return m_root; }

 private:
  QString m_root;
};

using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;

struct FirebaseStorageConfig {
  QString endpoint = QStringLiteral("https://firebasestorage.googleapis.com");
  QString bucket;
  std::chrono::milliseconds deadline = std::chrono::minutes(2);
  TokenProvider tokens;
};

// Cloud Storage for Firebase over its REST interface: one multipart request that
// carries the object's metadata and its bytes, with the identity token.
class FirebaseStorageClient : public FileStorage {
 public:
  FirebaseStorageClient(FirebaseStorageConfig config, std::shared_ptr<http::HttpClient> http);
  QCoro::Task<void> putData(QString path, QByteArray bytes, UploadMetadata metadata) override;

  // The request body and its boundary (exposed for tests).
  static QByteArray multipartBody(const QString& path, const QByteArray& bytes, const UploadMetadata& metadata,
                                  const QByteArray& boundary);

 private:
  FirebaseStorageConfig m_config;
  std::shared_ptr<http::HttpClient> m_http;
};

}  // namespace filestorage
