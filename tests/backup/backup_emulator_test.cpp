// One backup read from Google's Firestore emulator, under the project's security
// rules, with an officer's identity token.
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "backup_fixture.h"
#include "cloud/emulators.h"
#include "platform/http/http_client.h"
#include "platform/prefs/preferences_store.h"
#include "platform/store/document_store.h"
#include "platform/store/firestore/firestore_backend.h"
#include "services/backup_rest_service.h"
#include "support/temp_dir.h"

using backuptest::errorOf;
using backuptest::FakeAuthClient;
using backuptest::Json;
using services::BackupRestService;
using testsupport::wait;

namespace {

// An unsigned identity token of the kind the emulator accepts.
QString officerToken(const QString& uid, const QString& projectId) {
  // Each token segment is compact JSON, base64url-encoded with the trailing '=' padding dropped.
  auto part = [](const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding |
                                                                    QByteArray::OmitTrailingEquals);
  };
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // The "none" algorithm marks the token as unsigned.
  const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("none")}, {QStringLiteral("typ"), QStringLiteral("JWT")}};
  // The issuer and audience name this test's project, and sub and user_id carry the uid that the
  // rules and the profile check see. The token expires an hour after it is issued.
  const QJsonObject payload{{QStringLiteral("iss"), QStringLiteral("https://securetoken.google.com/") + projectId},
                            {QStringLiteral("aud"), projectId},
                            {QStringLiteral("sub"), uid},
                            {QStringLiteral("user_id"), uid},
                            {QStringLiteral("iat"), now},
                            {QStringLiteral("auth_time"), now},
                            {QStringLiteral("exp"), now + 3600},
                            {QStringLiteral("firebase"), QJsonObject{{QStringLiteral("sign_in_provider"), QStringLiteral("password")}}}};
  // The signature segment is left empty, so the token ends with a bare '.'.
  return QString::fromLatin1(part(header) + '.' + part(payload) + '.');
}

// The store's token source ignores forced refresh and always supplies "owner"; the setup writes in
// the test go through this store.
QCoro::Task<std::optional<QString>> ownerToken(bool) { co_return QStringLiteral("owner"); }

}  // namespace

class BackupEmulatorTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // When the emulator cannot run, the test is skipped only if a skip reason was given. A start
    // failure with no reason fails the test instead.
    if (!testsupport::firestoreEmulator().ensureRunning()) {
      ASSERT_TRUE(!testsupport::firestoreEmulator().skipReason().isEmpty()) << "the Firestore emulator failed to start";
      GTEST_SKIP() << testsupport::firestoreEmulator().skipReason().toStdString();
    }
    prefs::PreferencesStore::resetInstance();
    // Preferences go to a file inside this test's temporary folder, and TearDown resets the
    // instance.
    prefs::PreferencesStore::setDefaultFile(path(QStringLiteral("prefs.sqlite")));
    // A fresh project id per test keeps data written by one test out of the others.
    m_project = testsupport::freshProjectId(QStringLiteral("backup"));
    store::firestore::FirestoreConfig config;
    config.endpoint = testsupport::firestoreEmulator().endpoint();
    config.projectId = m_project;
    config.tokens = ownerToken;
    // One HTTP client is shared by the owner store and by every service that service() builds.
    m_http = std::make_shared<http::NetworkHttpClient>();
    m_owner = std::make_unique<store::DocumentStore>(std::make_shared<store::firestore::FirestoreBackend>(config, m_http));
  }
  void TearDown() override {
    prefs::PreferencesStore::resetInstance();
    prefs::PreferencesStore::setDefaultFile({});
  }

  BackupRestService service() {
    // Each call builds a new service over the same fake auth client, so the account signed in at
    // that moment is the one whose token it sends.
    return BackupRestService(m_auth, {testsupport::firestoreEmulator().endpoint(), m_project, m_http}, nullptr);
  }

  QString m_project;
  FakeAuthClient m_auth;
  std::shared_ptr<http::HttpClient> m_http;
  std::unique_ptr<store::DocumentStore> m_owner;
};

TEST_F(BackupEmulatorTest, ReadsTheClubUnderTheSecurityRules) {
  store::DocumentStore& db = *m_owner;
  // u1 is the officer of club xyz and u2 belongs to another club; the refusal checks below depend
  // on this split.
  wait(db.doc(QStringLiteral("users/u1")).set({{"uid", "u1"}, {"clubId", "xyz"}, {"role", "president"}, {"active", true}}));
  wait(db.doc(QStringLiteral("users/u2")).set({{"uid", "u2"}, {"clubId", "other"}, {"role", "president"}, {"active", true}}));
  wait(db.doc(QStringLiteral("clubs/xyz")).set({{"name", "Dojang"}, {"presidentId", "u1"}, {"active", true}}));
  // The timestamp is expected back in the backup as a {"__type": "timestamp", "value": ...} object
  // holding UTC text.
  wait(db.doc(QStringLiteral("clubs/xyz/counters/students")).set({{"count", 3}, {"updatedAt", store::Timestamp{1767607200, 0}}}));
  // One student holds a string, a double, an array, a map and a null, so each value kind is
  // checked on the way back.
  wait(db.doc(QStringLiteral("clubs/xyz/students/s1"))
           .set({{"firstName", "Aïssatou"}, {"weight", 42.0}, {"tags", store::Array{"a", 1}},
                 {"emergency", store::Map{{"phone", "77"}}}, {"photoUrl", store::Value()}}));
  // More than one page of attendance.
  for (int start = 0; start < 1205; start += 400) {
    store::WriteBatch batch = db.batch();
    for (int i = start; i < std::min(start + 400, 1205); ++i)
      batch.set(db.doc(QStringLiteral("clubs/xyz/attendance/d%1").arg(i, 4, 10, QChar(u'0'))), {{"n", i}});
    wait(batch.commit());
  }

  m_auth.signIn(QStringLiteral("u1"), officerToken(QStringLiteral("u1"), m_project));
  const Json map = wait(service().buildBackupData(QStringLiteral("xyz")));
  EXPECT_EQ(map["club"]["id"], "xyz");
  EXPECT_EQ(map["club"]["data"]["name"], "Dojang");
  EXPECT_EQ(map["counterStudents"]["data"]["count"], 3);
  EXPECT_EQ(map["counterStudents"]["data"]["updatedAt"], (Json{{"__type", "timestamp"}, {"value", "2026-01-05T10:00:00Z"}}));
  const Json& s1 = map["collections"]["students"][0];
  EXPECT_EQ(s1["id"], "s1");
  EXPECT_EQ(s1["data"]["firstName"], "Aïssatou");
  // The serialised value must stay "42.0", so a double that has no fraction is not turned into an
  // integer.
  EXPECT_EQ(s1["data"]["weight"].dump(), "42.0");
  EXPECT_EQ(s1["data"]["tags"], Json::array({"a", 1}));
  EXPECT_EQ(s1["data"]["emergency"], (Json{{"phone", "77"}}));
  EXPECT_TRUE(s1["data"]["photoUrl"].is_null());
  const Json& attendance = map["collections"]["attendance"];
  // All 1205 documents arrive, so every listing page was followed and joined in order.
  ASSERT_EQ(attendance.size(), 1205u);
  for (int i = 0; i < 1205; ++i) ASSERT_EQ(attendance[i]["data"]["n"], i);
  // A collection with no documents still appears, as an empty array.
  EXPECT_EQ(map["collections"]["financial_debts"], Json::array());

  // Another club's officer asking for this club is refused by the profile check; asked
  // directly, the rules refuse the read.
  m_auth.signIn(QStringLiteral("u2"), officerToken(QStringLiteral("u2"), m_project));
  // u2's profile names another club, so the service refuses before reading any club data.
  EXPECT_EQ(errorOf(service().buildBackupData(QStringLiteral("xyz"))),
            QStringLiteral("Exception: Le profil utilisateur n’est pas rattaché au club à sauvegarder."));
  // Reading the students collection directly with u2's token, bypassing the service, shows that
  // the security rules refuse the read on their own with status 403.
  const QUrl url = service().documentsUri({QStringLiteral("clubs"), QStringLiteral("xyz"), QStringLiteral("students")});
  const http::Response refused = wait(m_http->get(url, BackupRestService::headers(officerToken(QStringLiteral("u2"), m_project))));
  EXPECT_EQ(refused.status, 403);
  // ensureSuccess turns that 403 response into a GeneralException.
  EXPECT_THROW(BackupRestService::ensureSuccess(refused, QStringLiteral("clubs/xyz/students")), platform::GeneralException);
}
