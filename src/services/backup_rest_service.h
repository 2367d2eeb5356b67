#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/cloud/cloud_app.h"
#include "platform/core/errors.h"
#include "platform/http/http_client.h"
#include "services/backup_stream.h"
#include "services/auth_service.h"
#include "services/student_photo_service.h"

namespace filestorage {
class FileStorage;
}

namespace services {

// The backup data map and how many stored photos were left out because they could
// not be read.
struct BackupData {
  nlohmann::ordered_json map;
  int skippedPhotos = 0;
};

// What the read gives besides what it streamed: the club, its counters and the time
// of the read's end, and how many stored photos were left out.
struct StreamedBackup {
  backupstream::BackupHead head;
  int skippedPhotos = 0;
};

// Where a backup went (a file path or an object path) and the photos left out.
struct SavedBackup {
  QString location;
  int skippedPhotos = 0;
};

// The user closed the save dialog without choosing a place.
class BackupCancelledException : public platform::AppException {
 public:
  BackupCancelledException() : platform::AppException(QStringLiteral("Sauvegarde annulée.")) {}
};

// Reads the whole club through the document store's REST interface (version 1),
// with the signed-in account's identity token, and writes it as a gzip of indented
// JSON to a file or to the club's folder of the file storage. On the embedded back
// end the same requests go to the embedded store's own REST interface.
class BackupRestService {
 public:
  using Json = nlohmann::ordered_json;
  using Query = QList<QPair<QString, QString>>;

  static inline const QString kFormat = QStringLiteral("Velmaron Backup");
  static constexpr int kFormatVersion = 1;
  static constexpr int kPageSize = 1000;
  static constexpr std::chrono::seconds kRequestDeadline{30};
  // A token with less than this left is renewed before the next request, so that a
  // long read never runs past its expiry.
  static constexpr std::chrono::minutes kTokenRenewMargin{10};
  static const QStringList& collectionNames();

  BackupRestService(auth::AuthClient& client, cloud::StoreRestAccess rest,
                    std::shared_ptr<filestorage::FileStorage> storage);

  // The backup data map of `clubId`.
  QCoro::Task<Json> buildBackupData(QString clubId);
  // The same with the count of unreadable photos left out.
  QCoro::Task<BackupData> readBackup(QString clubId);
  // The same read, after the same checks, handed to `sink` page by page as it comes
  // (the sink's calls run on a worker, one at a time); nothing holds the whole club.
  QCoro::Task<StreamedBackup> streamBackup(QString clubId, std::shared_ptr<backupstream::ClubSink> sink);
  // Asks where to save and writes the backup there; fails with BackupCancelledException
  // when the dialog is closed. The file is replaced atomically.
  QCoro::Task<SavedBackup> saveBackup(QString clubId);
  // Uploads the backup to clubs/<clubId>/backups/ and returns the object's path.
  QCoro::Task<SavedBackup> uploadCloudBackup(QString clubId);

  QUrl documentsUri(const QStringList& segments, const Query& query = {}) const;
  static http::Headers headers(const QString& idToken);
  // Throws unless `response` is a success.
  static void ensureSuccess(const http::Response& response, const QString& pathText);
  static Json decodeFields(Json fields);
  static Json decodeValue(Json value);

  // The backup file's bytes: gzip of the map's JSON, streamed into the compressor.
  static QByteArray compress(const Json& map);
  // The JSON text alone, as the file holds it.
  static std::string toJsonText(const Json& map);
  // "Velmaron_Sauvegarde_<ms>.vmrbackup".
  static QString fileName(qint64 msecsSinceEpoch);
  // ISO-8601 in UTC with three decimals of seconds, six when the microseconds are not zero.
  static QString formatCreatedAt(qint64 microsSinceEpoch);

 private:
  class Session;

  QCoro::Task<std::optional<Json>> getDocument(QStringList segments, Session& session);
  QCoro::Task<Json> getCollection(QString name, QStringList parent, Session& session);
  // GET with the session's token; any answer but a success or a 404 fails.
  QCoro::Task<http::Response> fetch(QUrl url, Session& session, QString pathText);
  // The compressed backup, read and packed for `clubId`, after the session check.
  QCoro::Task<std::pair<QByteArray, int>> packBackup(QString clubId);

  AuthService m_auth;
  cloud::StoreRestAccess m_rest;
  std::shared_ptr<filestorage::FileStorage> m_storage;
};

}  // namespace services
