/*
 * Two uploaders of one interface. The local one writes the bytes and a JSON description as two
 * files under its root, each replaced atomically, and does the writing off the caller's thread.
 * The remote one sends a single multipart/related POST with a fresh random boundary and an
 * optional identity token. Both report every failure as a CloudException of service "storage" with
 * one of the codes of this module.
 */
#include "platform/filestorage/file_storage.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QJsonObject>
#include <QUrl>
#include <sodium.h>

#include "platform/core/off_thread.h"

namespace filestorage {

namespace {

platform::CloudException storageError(const QString& code, const QString& message) {
  return platform::CloudException(kServiceName, code, message);
}

// Any other status, a 500 or an unfollowed 3xx among them, maps to unknown.
QString codeForStatus(int status) {
  switch (status) {
    case 401: return codes::unauthenticated;
    case 403: return codes::unauthorized;
    case 404: return codes::bucketNotFound;
    case 429: return codes::quotaExceeded;
    default: return codes::unknown;
  }
}

// A boundary that cannot occur in the bytes by chance.
QByteArray newBoundary() {
  // 16 random bytes give a 32-character hex boundary.
  unsigned char random[16];
  randombytes_buf(random, sizeof random);
  return QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
}

void writeAtomically(const QString& file, const QByteArray& bytes) {
  QSaveFile out(file);
  // A short write counts as a failure too. Without commit() the temporary file is dropped, so the
  // previous file stays as it was.
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    throw storageError(codes::unknown, QStringLiteral("Cannot write %1: %2").arg(file, out.errorString()));
  }
}

}  // namespace

LocalFileStorage::LocalFileStorage(QString root) : m_root(std::move(root)) {}

QCoro::Task<void> LocalFileStorage::putData(QString path, QByteArray bytes, UploadMetadata metadata) {
  // Each segment is checked: an empty path, a leading or trailing "/" or a doubled "//" gives an
  // empty segment. These are refused along with ".", "..", backslashes and colons, so the joined
  // path cannot climb out of root or name a drive.
  const QStringList segments = path.split(u'/');
  for (const QString& segment : segments) {
    if (segment.isEmpty() || segment == u"." || segment == u".." || segment.contains(u'\\') || segment.contains(u':'))
      throw storageError(codes::unknown, QStringLiteral("Invalid object path \"%1\".").arg(path));
  }
  const QString file = QDir(m_root).filePath(segments.join(u'/'));
  QJsonObject custom;
  for (const auto& [key, value] : metadata.customMetadata) custom.insert(key, value);
  // The size is stored as a decimal string, for example "1024".
  const QJsonObject description{{QStringLiteral("name"), path},
                                {QStringLiteral("contentType"), metadata.contentType},
                                {QStringLiteral("size"), QString::number(bytes.size())},
                                {QStringLiteral("metadata"), custom}};
  // The writes wait for the disk (each file is synced before it replaces the last):
  // they run off the caller's thread, which gets their failure back as it was.
  std::function<void()> write = [file, bytes = std::move(bytes), meta = QJsonDocument(description).toJson()] {
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
      throw storageError(codes::unknown, QStringLiteral("Cannot create the folder of %1.").arg(file));
    // The data file is written before its description. If it fails, the function throws and the
    // description is never touched.
    writeAtomically(file, bytes);
    writeAtomically(file + QStringLiteral(".metadata.json"), meta);
  };
  co_await platform::offThread(std::move(write));
}

FirebaseStorageClient::FirebaseStorageClient(FirebaseStorageConfig config, std::shared_ptr<http::HttpClient> http)
    : m_config(std::move(config)), m_http(std::move(http)) {
  while (m_config.endpoint.endsWith(u'/')) m_config.endpoint.chop(1);
}

// The body has two parts: the JSON resource (names, content type, custom metadata in order), then
// the raw bytes under their own content type, closed by "--boundary--". The bytes are not scanned
// for the boundary; that rests on its randomness.
QByteArray FirebaseStorageClient::multipartBody(const QString& path, const QByteArray& bytes,
                                                const UploadMetadata& metadata, const QByteArray& boundary) {
  QJsonObject custom;
  for (const auto& [key, value] : metadata.customMetadata) custom.insert(key, value);
  QJsonObject resource;
  resource.insert(QStringLiteral("name"), path);
  resource.insert(QStringLiteral("fullPath"), path);
  resource.insert(QStringLiteral("contentType"), metadata.contentType);
  resource.insert(QStringLiteral("metadata"), custom);
  QByteArray body;
  body += "--" + boundary + "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n";
  body += QJsonDocument(resource).toJson(QJsonDocument::Compact);
  body += "\r\n--" + boundary + "\r\nContent-Type: " + metadata.contentType.toUtf8() + "\r\n\r\n";
  body += bytes;
  body += "\r\n--" + boundary + "--";
  return body;
}

QCoro::Task<void> FirebaseStorageClient::putData(QString path, QByteArray bytes, UploadMetadata metadata) {
  // The object's name is one query value: its "/" are encoded too.
  const QUrl url(m_config.endpoint + QStringLiteral("/v0/b/") +
                     QString::fromLatin1(QUrl::toPercentEncoding(m_config.bucket)) + QStringLiteral("/o?name=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(path)),
                 QUrl::StrictMode);

  const QByteArray boundary = newBoundary();
  http::Headers headers{qMakePair(QByteArray("X-Goog-Upload-Protocol"), QByteArray("multipart")),
                        qMakePair(QByteArray("Content-Type"), "multipart/related; boundary=" + boundary),
                        qMakePair(QByteArray("Accept"), QByteArray("application/json"))};
  // With no provider, or when it yields nothing or an empty token, the request goes out with no
  // Authorization header.
  if (m_config.tokens) {
    const std::optional<QString> token = co_await m_config.tokens();
    if (token && !token->isEmpty()) headers.append(qMakePair(QByteArray("Authorization"), "Firebase " + token->toUtf8()));
  }
  const QByteArray body = multipartBody(path, bytes, metadata, boundary);
  http::Response response;
  try {
    // The client throws only when there is no answer. A timeout maps to retry-limit-exceeded;
    // network and size failures map to unknown.
    response = co_await m_http->post(url, headers, body, m_config.deadline);
  } catch (const http::HttpException& e) {
    throw storageError(e.kind() == http::HttpException::Kind::Timeout ? codes::retryLimitExceeded : codes::unknown,
                       e.text());
  }
  if (response.isSuccess()) co_return;
  // A body that is not JSON, or has no error.message, yields an empty string through the chain of
  // empty values.
  QString message = QJsonDocument::fromJson(response.body)
                        .object()
                        .value(QStringLiteral("error"))
                        .toObject()
                        .value(QStringLiteral("message"))
                        .toString();
  // For example, a 500 with an HTML body gives "The file storage answered 500." with code unknown.
  if (message.isEmpty()) message = QStringLiteral("The file storage answered %1.").arg(response.status);
  throw storageError(codeForStatus(response.status), message);
}

}  // namespace filestorage
