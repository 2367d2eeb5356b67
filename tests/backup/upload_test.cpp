// The cloud backup's upload: the request the storage client sends, seen by a server
// on the loopback interface, and the embedded back end's folder.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "backup_fixture.h"
#include "platform/filestorage/file_storage.h"
#include "platform/prefs/preferences_store.h"
#include "services/backup_rest_service.h"
#include "support/cloud_fixture.h"
#include "support/loopback_http_server.h"

using backuptest::boolean;
using backuptest::FakeAuthClient;
using backuptest::FakeRestServer;
using backuptest::Json;
using backuptest::str;
using services::BackupRestService;
using testsupport::FakeHttpClient;
using testsupport::LoopbackHttpServer;
using testsupport::wait;

namespace {

// The storage's answer to an upload with `status`.
LoopbackHttpServer::Answer storageAnswer(int status) {
  // The 200 answer's body is an empty JSON object. Every other status gets a JSON error body whose
  // message the refusal test expects to find in the thrown error, so the two must change together.
  return LoopbackHttpServer::respond(
      status, status == 200 ? QByteArray("{}") : QByteArray(R"({"error":{"code":403,"message":"Permission denied."}})"));
}

// Gives the storage client a fixed identity token that completes at once, so the upload test can
// look for it in the Authorization header.
QCoro::Task<std::optional<QString>> storageToken() { co_return QStringLiteral("id-token"); }

}  // namespace

// Each test gets a fresh preferences store in its temporary folder, a signed-in user u1 whose user
// document points at club xyz, and a fake REST client that the in-memory server answers.
class UploadTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The singleton is reset before the default file is set, so it is built again on this test's
    // own file and not on one left by an earlier test. TearDown undoes both for the next test.
    prefs::PreferencesStore::resetInstance();
    prefs::PreferencesStore::setDefaultFile(path(QStringLiteral("prefs.sqlite")));
    m_auth.signIn(QStringLiteral("u1"), QStringLiteral("token-1"));
    m_server.put(QStringLiteral("users/u1"), Json{{"clubId", str("xyz")}, {"active", boolean(true)}});
    m_server.put(QStringLiteral("clubs/xyz"), Json{{"name", str("Dojang")}});
    // The lambda captures this, so m_rest must not outlive the fixture. Every REST request the
    // service makes is answered by m_server.
    m_rest = std::make_shared<FakeHttpClient>([this](const FakeHttpClient::Request& r) { return m_server.answer(r); });
  }
  void TearDown() override {
    prefs::PreferencesStore::resetInstance();
    prefs::PreferencesStore::setDefaultFile({});
  }

  // The REST options are a store endpoint, a project id and the fake client, and they are the same
  // in every test. Only the storage back end changes between tests.
  BackupRestService service(std::shared_ptr<filestorage::FileStorage> storage) {
    return BackupRestService(m_auth, {QStringLiteral("https://store.test"), QStringLiteral("p"), m_rest}, std::move(storage));
  }

  // Builds a cloud storage client that sends real HTTP to endpoint, which here is the loopback
  // server's, and gets its token from storageToken.
  std::shared_ptr<filestorage::FileStorage> storageAt(const QString& endpoint) {
    filestorage::FirebaseStorageConfig config;
    config.endpoint = endpoint;
    config.bucket = QStringLiteral("velmaron.appspot.com");
    config.tokens = storageToken;
    return std::make_shared<filestorage::FirebaseStorageClient>(config, std::make_shared<http::NetworkHttpClient>());
  }

  FakeAuthClient m_auth;
  FakeRestServer m_server;
  std::shared_ptr<FakeHttpClient> m_rest;
};

TEST_F(UploadTest, UploadSendsTheGzipToTheClubsBackupFolderWithItsMetadata) {
  LoopbackHttpServer server(storageAnswer(200));
  // This is taken before the upload starts. If the number in the object name is the upload time in
  // milliseconds, it must be at least this value.
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  const services::SavedBackup saved = wait(service(storageAt(server.endpoint())).uploadCloudBackup(QStringLiteral("xyz")));

  const QRegularExpressionMatch name =
      QRegularExpression(QStringLiteral("^clubs/xyz/backups/Velmaron_Sauvegarde_(\\d+)\\.vmrbackup$")).match(saved.location);
  ASSERT_TRUE(name.hasMatch()) << saved.location.toStdString();
  EXPECT_GE(name.captured(1).toLongLong(), before);

  ASSERT_EQ(server.requests.size(), 1u);
  const QByteArray head = server.requests[0].head;
  // The object name travels percent-encoded in the query, so the slashes of the location appear
  // encoded. The check is anchored at the start of the request line.
  EXPECT_TRUE(head.startsWith("POST /v0/b/velmaron.appspot.com/o?name=" + QUrl::toPercentEncoding(saved.location) + " HTTP/1.1"))
      << head.toStdString();
  EXPECT_TRUE(head.contains("Authorization: Firebase id-token"));
  EXPECT_TRUE(head.contains("X-Goog-Upload-Protocol: multipart"));

  // The multipart body: the object's description, then the bytes.
  const QByteArray body = server.requests[0].body;
  // The first blank line ends the first part's headers. The JSON description runs from there to
  // the next CRLF followed by the boundary dashes.
  const qsizetype jsonStart = body.indexOf("\r\n\r\n") + 4;
  const QJsonObject description =
      QJsonDocument::fromJson(body.mid(jsonStart, body.indexOf("\r\n--", jsonStart) - jsonStart)).object();
  EXPECT_EQ(description.value(QStringLiteral("name")).toString(), saved.location);
  EXPECT_EQ(description.value(QStringLiteral("contentType")).toString(), QStringLiteral("application/gzip"));
  const QJsonObject metadata = description.value(QStringLiteral("metadata")).toObject();
  EXPECT_EQ(metadata.value(QStringLiteral("clubId")).toString(), QStringLiteral("xyz"));
  EXPECT_EQ(metadata.value(QStringLiteral("userId")).toString(), QStringLiteral("u1"));
  EXPECT_EQ(metadata.value(QStringLiteral("format")).toString(), QStringLiteral("Velmaron Backup"));
  EXPECT_EQ(metadata.value(QStringLiteral("formatVersion")).toString(), QStringLiteral("1"));
  // The bytes 1f 8b are the start of every gzip stream. This checks that the compressed data
  // begins right after the blank line that ends its part header.
  EXPECT_TRUE(body.contains("Content-Type: application/gzip\r\n\r\n\x1f\x8b")) << "the gzip stream follows its part header";
}

TEST_F(UploadTest, RefusalOfTheStorageServicePassesThrough) {
  LoopbackHttpServer server(storageAnswer(403));
  // The storage client turns the 403 into a code with the storage/ prefix and keeps the server's
  // message as it is.
  EXPECT_EQ(backuptest::errorOf(service(storageAt(server.endpoint())).uploadCloudBackup(QStringLiteral("xyz"))),
            QStringLiteral("[storage/unauthorized] Permission denied."));
}

TEST_F(UploadTest, LocalStorageKeepsTheObjectAndItsMetadataUnderTheDataFolder) {
  auto storage = std::make_shared<filestorage::LocalFileStorage>(path(QStringLiteral("storage")));
  const services::SavedBackup saved = wait(service(storage).uploadCloudBackup(QStringLiteral("xyz")));
  // Local storage keeps each object at its location under the root folder. A sibling file holds
  // the object's description and metadata.
  QFile object(path(QStringLiteral("storage/")) + saved.location);
  ASSERT_TRUE(object.open(QIODevice::ReadOnly));
  EXPECT_TRUE(object.readAll().startsWith("\x1f\x8b"));
  QFile metadata(object.fileName() + QStringLiteral(".metadata.json"));
  ASSERT_TRUE(metadata.open(QIODevice::ReadOnly));
  const QJsonObject description = QJsonDocument::fromJson(metadata.readAll()).object();
  EXPECT_EQ(description.value(QStringLiteral("contentType")).toString(), QStringLiteral("application/gzip"));
  EXPECT_EQ(description.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("userId")).toString(), QStringLiteral("u1"));

  // Names with a parent step, an absolute path or an empty segment must each be refused with a
  // CloudException.
  for (const QString& bad : {QStringLiteral("clubs/../x"), QStringLiteral("/abs"), QStringLiteral("a//b")})
    EXPECT_THROW(wait(storage->putData(bad, "x", {})), platform::CloudException) << bad.toStdString();
}
