// The backup on the embedded back end, through the embedded store's own REST
// interface: what that interface lets through, the file and the local upload.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <zlib.h>

#include "backup_fixture.h"
#include "finance_payments/payment_fixtures.h"
#include "platform/auth/embedded_auth_client.h"
#include "platform/http/in_process_route.h"
#include "platform/prefs/preferences_store.h"
#include "support/system/fake_save_file_dialog.h"
#include "platform/system/system_services.h"
#include "services/backup_rest_service.h"
#include "services/payment_recording_service.h"
#include "support/cloud_fixture.h"

using backuptest::errorOf;
using backuptest::Json;
using services::BackupRestService;
using testsupport::wait;

namespace {

QByteArray gunzip(const QByteArray& compressed) {
  z_stream stream{};
  // 15 + 16 window bits asks zlib for a gzip header rather than raw deflate or a zlib header.
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  QByteArray out;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  // Inflates 64 KiB at a time, appending what each round produced, until inflate stops returning
  // Z_OK.
  while (status == Z_OK) {
    char buffer[65536];
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
  }
  // Anything but a clean end of the stream, including empty or cut input, fails the test.
  EXPECT_EQ(status, Z_STREAM_END);
  EXPECT_EQ(stream.avail_in, 0u) << "one gzip member, nothing after it";
  inflateEnd(&stream);
  return out;
}

// The backup's text with its time of creation replaced, as the golden file has it.
QString withoutCreatedAt(const QByteArray& json) {
  // Matches the createdAt line as toJsonText indents it, two spaces inside the top object, so
  // texts made at different moments compare equal.
  static const QRegularExpression createdAt(QStringLiteral("\n  \"createdAt\": \"[^\"]*\",\n"));
  return QString::fromUtf8(json).replace(createdAt, QStringLiteral("\n  \"createdAt\": \"<createdAt>\",\n"));
}

// The embedded store's REST interface as a server would give it, its listings as
// text: what the cloud's answers go through.
class TextOnlyHttpClient : public http::HttpClient {
 public:
  // Forwards get and post unchanged; since it is not an InProcessHttpClient, nothing that depends
  // on that type applies through it.
  explicit TextOnlyHttpClient(std::shared_ptr<http::HttpClient> inner) : m_inner(std::move(inner)) {}
  QCoro::Task<http::Response> get(QUrl url, http::Headers headers, std::chrono::milliseconds deadline) override {
    return m_inner->get(std::move(url), std::move(headers), deadline);
  }
  QCoro::Task<http::Response> post(QUrl url, http::Headers headers, QByteArray body,
                                   std::chrono::milliseconds deadline) override {
    return m_inner->post(std::move(url), std::move(headers), std::move(body), deadline);
  }

 private:
  std::shared_ptr<http::HttpClient> m_inner;
};

QByteArray readFile(const QString& path) {
  QFile file(path);
  // A missing or unreadable file gives empty bytes, which gunzip then reports as a broken stream.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

class EmbeddedBackupTest : public testsupport::CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    prefs::PreferencesStore::resetInstance();
    // Photos go to a preferences file in this test's temporary directory.
    prefs::PreferencesStore::setDefaultFile(path(QStringLiteral("prefs.sqlite")));
    m_dialog = std::make_shared<platform::system::FakeSaveFileDialog>();
    // Every saveBackup in these tests asks this fake for its target path, and the fake records
    // each request.
    platform::system::SystemServices::setSaveFileDialog(m_dialog);
  }
  void TearDown() override {
    // System services are reset first so the fake dialog is not left installed for other tests.
    platform::system::SystemServices::reset();
    prefs::PreferencesStore::resetInstance();
    prefs::PreferencesStore::setDefaultFile({});
    CloudTest::TearDown();
  }

  // Writes straight through the store, not through the REST interface under test.
  void write(const QString& docPath, store::Map data) { wait(firestore().doc(docPath).set(data)); }

  // An account with an active profile of `clubId`, signed in; returns its identifier.
  QString signInOfficer(const QString& email, const QString& clubId = QStringLiteral("club1"), bool active = true) {
    const QString uid = wait(authClient().createUserWithEmailAndPassword(email, QStringLiteral("secret1"))).user->uid;
    // The profile carries the fields the backup checks: clubId and active as a boolean.
    write(QStringLiteral("users/") + uid, {{"uid", uid}, {"clubId", clubId}, {"role", "president"}, {"active", active}});
    return uid;
  }

  // A GET of the embedded REST interface at `segments` with `token`.
  http::Response get(const QString& segments, const QString& token, const QString& query = {}) {
    const cloud::StoreRestAccess rest = cloud::CloudApp::instance().storeRest();
    // Builds the same documents URL the service reads and sends the service's own headers, so the
    // interface is tested as the backup calls it.
    QUrl url(rest.endpoint + QStringLiteral("/v1/projects/") + rest.projectId +
             QStringLiteral("/databases/(default)/documents/") + segments + (query.isEmpty() ? QString() : u'?' + query));
    return wait(rest.http->get(url, BackupRestService::headers(token)));
  }

  // Dereferenced unchecked: callers sign in first.
  QString token() { return *wait(authClient().getIdToken()); }

  // A small club with one record of several kinds and fields of every stored kind.
  void writeSmallClub() {
    write(QStringLiteral("clubs/club1"), {{"name", "Dojang Velmaron"}, {"presidentId", "u"}, {"active", true}});
    write(QStringLiteral("clubs/club1/counters/students"), {{"count", 2}});
    // One document with a value of each stored kind: null, mixed array, nested and empty maps,
    // timestamp with nanoseconds, reference, geopoint, empty array and NaN.
    write(QStringLiteral("clubs/club1/students/s1"),
          {{"firstName", "Aïssatou"}, {"lastName", "Ndiaye \"Awa\""}, {"weight", 42.0}, {"height", 1.5},
           {"grade", "Blanche"}, {"active", true}, {"photoUrl", store::Value()},
           {"tags", store::Array{"a", 2}}, {"emergency", store::Map{{"phone", "770000000"}, {"empty", store::Map{}}}},
           {"seen", store::Timestamp{1767607200, 500000000}}, {"club", store::Value::reference(QStringLiteral("clubs/club1"))},
           {"where", store::GeoPoint{14.5, -17.25}}, {"list", store::Array{}}, {"ratio", std::nan("")}});
    write(QStringLiteral("clubs/club1/students/s2"), {{"firstName", "Moussa"}, {"active", false}});
    write(QStringLiteral("clubs/club1/attendance/2026-03-05_s1"), {{"studentId", "s1"}, {"status", "present"}});
    write(QStringLiteral("clubs/club1/financial_settings/general"), {{"trainingMonthlyAmount", 5000}});
    auto preferences = wait(prefs::PreferencesStore::getInstance());
    // A photo for s1 under the key the photo service builds for club1.
    wait(preferences->setString(QStringLiteral("student_photo_club1_s1"), QStringLiteral("/9j/4AAQ")));
  }

  std::shared_ptr<platform::system::FakeSaveFileDialog> m_dialog;
};

TEST_F(EmbeddedBackupTest, RestInterfaceServesTheOwnProfileAndClubOnly) {
  const QString uid = signInOfficer(QStringLiteral("a@club.test"));
  write(QStringLiteral("clubs/club1"), {{"name", "Un"}});
  write(QStringLiteral("clubs/club2"), {{"name", "Deux"}});
  write(QStringLiteral("clubs/club2/students/x"), {{"firstName", "X"}});
  write(QStringLiteral("users/other"), {{"clubId", "club2"}, {"active", true}});
  const QString t = token();

  struct Case {
    QString path;
    int status;
  };
  // Allowed: the caller's own profile, its club and that club's collections, a missing document
  // there giving 404; other profiles, other clubs and the bare users and clubs listings give 403.
  const std::vector<Case> cases{{QStringLiteral("users/") + uid, 200},  {QStringLiteral("clubs/club1"), 200},
                                {QStringLiteral("clubs/club1/students"), 200}, {QStringLiteral("clubs/club1/missing/doc"), 404},
                                {QStringLiteral("users/other"), 403},     {QStringLiteral("users"), 403},
                                {QStringLiteral("clubs/club2"), 403},     {QStringLiteral("clubs/club2/students"), 403},
                                {QStringLiteral("clubs/club2/students/x"), 403}, {QStringLiteral("clubs"), 403}};
  for (const Case& c : cases) EXPECT_EQ(get(c.path, t).status, c.status) << c.path.toStdString();

  const Json club = Json::parse(get(QStringLiteral("clubs/club1"), t).body.toStdString());
  // The name is the full resource path under project velmaron-local, and fields come in REST value
  // form.
  EXPECT_EQ(club["name"], "projects/velmaron-local/databases/(default)/documents/clubs/club1");
  EXPECT_EQ(club["fields"], (Json{{"name", {{"stringValue", "Un"}}}}));
  const Json denied = Json::parse(get(QStringLiteral("clubs/club2"), t).body.toStdString());
  EXPECT_EQ(denied["error"]["status"], "PERMISSION_DENIED");

  // A profile that is no longer active reaches its club no more.
  write(QStringLiteral("users/") + uid, {{"clubId", "club1"}, {"active", false}});
  EXPECT_EQ(get(QStringLiteral("clubs/club1"), t).status, 403);
  // Its own profile stays readable.
  EXPECT_EQ(get(QStringLiteral("users/") + uid, t).status, 200);
}

TEST_F(EmbeddedBackupTest, RestInterfaceAnswersPathsOutsideTheCloudsReachAsInvalid) {
  signInOfficer(QStringLiteral("a@club.test"));
  write(QStringLiteral("clubs/club1"), {{"name", "Un"}});
  write(QStringLiteral("clubs/club1/students/s1"), {{"firstName", "Awa"}});
  write(QStringLiteral("clubs/club1/students/s1/private/p"), {{"secret", "x"}});
  write(QStringLiteral("other/doc"), {{"n", 1}});
  const QString t = token();

  // Refused with 400 INVALID_ARGUMENT: deeper subcollections, dot segments plain or
  // percent-encoded, empty segments, a trailing slash, paths outside users and clubs, and the
  // empty path.
  const QStringList invalid{QStringLiteral("clubs/club1/students/s1/private/p"),
                            QStringLiteral("clubs/club1/students/s1/private"),
                            QStringLiteral("clubs/club1/.."),
                            QStringLiteral("clubs/club1/students/.."),
                            QStringLiteral("clubs/club1/students/."),
                            QStringLiteral("clubs/club1/%2E%2E"),
                            QStringLiteral("clubs/club1//students"),
                            QStringLiteral("clubs/club1/students/"),
                            QStringLiteral("./clubs/club1"),
                            QStringLiteral("other/doc"),
                            QStringLiteral("other"),
                            QStringLiteral("users/x/private"),
                            QString()};
  for (const QString& p : invalid) {
    const http::Response r = get(p, t);
    EXPECT_EQ(r.status, 400) << p.toStdString();
    // Parsed without throwing, so a body that is not JSON fails the expectation instead of ending
    // the test.
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    EXPECT_EQ(body.is_object() ? body["error"]["status"] : Json(), "INVALID_ARGUMENT") << p.toStdString();
  }
  // The member document itself is served, so the refusals above come from the paths alone.
  EXPECT_EQ(get(QStringLiteral("clubs/club1/students/s1"), t).status, 200);
}

TEST_F(EmbeddedBackupTest, RestInterfaceRefusesForgedAndMissingTokens) {
  signInOfficer(QStringLiteral("a@club.test"));
  write(QStringLiteral("clubs/club1"), {{"name", "Un"}});
  const QString t = token();
  QStringList parts = t.split(u'.');
  // The payload of another account under the original signature.
  const QByteArray forgedPayload = QByteArray(R"({"uid":"other","gen":0,"exp":99999999999})")
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  // Four tokens to refuse: the forged payload under the real signature, the real payload with
  // another signature, a text that is no token, and an empty one.
  const QStringList forged{parts[0] + u'.' + QString::fromLatin1(forgedPayload) + u'.' + parts[2],
                           parts[0] + u'.' + parts[1] + QStringLiteral(".AAAA"), QStringLiteral("owner"), QString()};
  for (const QString& f : forged) {
    const http::Response r = get(QStringLiteral("clubs/club1"), f);
    EXPECT_EQ(r.status, 401) << f.toStdString();
    EXPECT_EQ(Json::parse(r.body.toStdString())["error"]["status"], "UNAUTHENTICATED");
  }
  // No Authorization header at all.
  const cloud::StoreRestAccess rest = cloud::CloudApp::instance().storeRest();
  const QUrl url(rest.endpoint + QStringLiteral("/v1/projects/velmaron-local/databases/(default)/documents/clubs/club1"));
  EXPECT_EQ(wait(rest.http->get(url, {})).status, 401);
  // Another address has no server.
  EXPECT_THROW(wait(rest.http->get(QUrl(QStringLiteral("http://elsewhere.test/v1/x")), {})), http::HttpException);
}

TEST_F(EmbeddedBackupTest, RestInterfacePagesWithTokensThatSurviveEncoding) {
  signInOfficer(QStringLiteral("a@club.test"));
  write(QStringLiteral("clubs/club1"), {{"name", "Un"}});
  // One batch of 2500 documents, so the listing needs three pages of 1000.
  store::WriteBatch batch = firestore().batch();
  for (int i = 0; i < 2500; ++i)
    batch.set(firestore().doc(QStringLiteral("clubs/club1/attendance/d%1").arg(i, 4, 10, QChar(u'0'))), {{"n", i}});
  wait(batch.commit());

  // Through the app session's backups: all 2500 arrive in id order.
  const Json map = wait(testsupport::defaultAppSession()->backups().buildBackupData(QStringLiteral("club1")));
  const Json& attendance = map["collections"]["attendance"];
  ASSERT_EQ(attendance.size(), 2500u);
  for (int i = 0; i < 2500; ++i) ASSERT_EQ(attendance[i]["data"]["n"], i);

  const Json first = Json::parse(get(QStringLiteral("clubs/club1/attendance"), token(), QStringLiteral("pageSize=1000")).body.toStdString());
  EXPECT_EQ(first["documents"].size(), 1000u);
  const QString pageToken = QString::fromStdString(first["nextPageToken"].get<std::string>());
  // The token handed back is sent percent-encoded, as the service sends it, and must still be
  // accepted.
  EXPECT_EQ(get(QStringLiteral("clubs/club1/attendance"), token(),
                QStringLiteral("pageSize=1000&pageToken=") + QString::fromLatin1(QUrl::toPercentEncoding(pageToken))).status,
            200);
  // A page token the interface cannot read is answered 400.
  EXPECT_EQ(get(QStringLiteral("clubs/club1/attendance"), token(), QStringLiteral("pageToken=!!")).status, 400);
}

TEST_F(EmbeddedBackupTest, SmallClubGivesTheGoldenJson) {
  signInOfficer(QStringLiteral("a@club.test"));
  writeSmallClub();
  const services::BackupData data = wait(testsupport::defaultAppSession()->backups().readBackup(QStringLiteral("club1")));
  Json map = data.map;
  ASSERT_TRUE(map["createdAt"].is_string());
  EXPECT_TRUE(QString::fromStdString(map["createdAt"].get<std::string>()).endsWith(u'Z'));
  // Masked before the text is made, so the golden file can hold a fixed createdAt.
  map["createdAt"] = "<createdAt>";
  const std::string text = BackupRestService::toJsonText(map);

  QFile golden(QStringLiteral(VELMARON_BACKUP_GOLDEN_DIR "/small_club.json"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "golden file";
  const QByteArray expected = golden.readAll();
  // With the variable set, the golden file is rewritten from this run; the comparison still uses
  // the content read before the rewrite.
  if (qEnvironmentVariableIsSet("VELMARON_UPDATE_GOLDEN")) {
    golden.close();
    ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
    golden.write(QByteArray::fromStdString(text));
  }
  EXPECT_EQ(QString::fromStdString(text), QString::fromUtf8(expected));
  // The text ends at its closing brace, with no final newline.
  EXPECT_FALSE(text.ends_with('\n'));
  EXPECT_EQ(data.skippedPhotos, 0);
}

TEST_F(EmbeddedBackupTest, SavedFileIsTheGzipOfTheJsonAndACancelWritesNothing) {
  signInOfficer(QStringLiteral("a@club.test"));
  writeSmallClub();
  const QString target = path(QStringLiteral("chosen.vmrbackup"));

  // nullopt stands for a cancelled dialog: saveBackup fails with its cancel message and writes no
  // file.
  m_dialog->setAnswer(std::nullopt);
  EXPECT_EQ(errorOf(testsupport::defaultAppSession()->backups().saveBackup(QStringLiteral("club1"))), QStringLiteral("Sauvegarde annulée."));
  EXPECT_FALSE(QFile::exists(target));
  ASSERT_EQ(m_dialog->requests().size(), 1);
  EXPECT_EQ(m_dialog->requests()[0].group.label, QStringLiteral("Sauvegarde Velmaron"));
  EXPECT_EQ(m_dialog->requests()[0].group.extension, QStringLiteral("vmrbackup"));
  // The suggested name is fileName's form, 13 digits of milliseconds.
  EXPECT_TRUE(m_dialog->requests()[0].suggestedName.contains(
      QRegularExpression(QStringLiteral("^Velmaron_Sauvegarde_\\d{13}\\.vmrbackup$"))));

  m_dialog->setAnswer(target);
  const services::SavedBackup saved = wait(testsupport::defaultAppSession()->backups().saveBackup(QStringLiteral("club1")));
  EXPECT_EQ(saved.location, target);
  const QByteArray json = gunzip(readFile(target));
  ASSERT_FALSE(json.isEmpty());
  // The file opens with the fixed head in toJsonText's two-space layout.
  EXPECT_TRUE(json.startsWith("{\n  \"format\": \"Velmaron Backup\",\n  \"formatVersion\": 1,\n  \"createdAt\": \""));
  const Json parsed = Json::parse(json.toStdString());
  // Doubles keep their decimal point: 42.0 stays 42.0, not 42.
  EXPECT_EQ(parsed["collections"]["students"][0]["data"]["weight"].dump(), "42.0");
  EXPECT_TRUE(parsed["collections"]["students"][0]["data"]["ratio"].is_null()) << "NaN has no JSON form";
  EXPECT_EQ(parsed["photos"], (Json{{"s1", "/9j/4AAQ"}}));
  // compress of a map is the gzip of exactly its toJsonText.
  EXPECT_EQ(gunzip(BackupRestService::compress(parsed)), QByteArray::fromStdString(BackupRestService::toJsonText(parsed)));
}

TEST_F(EmbeddedBackupTest, BackupHoldsTheReceiptCountersBesideTheMemberCounter) {
  signInOfficer(QStringLiteral("a@club.test"), QStringLiteral("C1"));
  write(QStringLiteral("clubs/C1"), {{"name", "Un"}, {"active", true}});
  write(QStringLiteral("clubs/C1/counters/students"), {{"count", 2}});
  services::PaymentRecordingService payments(firestore());
  // Three payments, two in one year and one in the next, give one receipt counter per year.
  for (const models::LocalDateTime& moment :
       {paymenttest::at(2026, 3, 5, 10, 0, 0, 0), paymenttest::at(2026, 4, 1, 9, 0, 0, 0),
        paymenttest::at(2027, 1, 2, 9, 0, 0, 0)}) {
    const services::PaymentToRecord p = paymenttest::payment(moment, 5000);
    wait(payments.recordPayment(p));
  }

  const Json map = wait(testsupport::defaultAppSession()->backups().buildBackupData(QStringLiteral("C1")));
  std::vector<std::string> keys;
  for (const auto& [key, value] : map.items()) keys.push_back(key);
  // counters now appears between counterStudents and collections, since receipt counters exist.
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "formatVersion", "createdAt", "clubId", "club", "counterStudents",
                                            "counters", "collections", "photos"}));
  EXPECT_EQ(map["counterStudents"], (Json{{"id", "students"}, {"data", {{"count", 2}}}}));
  const Json& counters = map["counters"];
  ASSERT_EQ(counters.size(), 2u) << counters.dump();
  EXPECT_EQ(counters[0]["id"], "receipts_2026");
  // lastNumber counts the year's receipts: 2, then 1.
  EXPECT_EQ(counters[0]["data"]["lastNumber"], 2);
  EXPECT_EQ(counters[1]["id"], "receipts_2027");
  EXPECT_EQ(counters[1]["data"]["lastNumber"], 1);
  EXPECT_EQ(map["collections"]["payment_receipts"].size(), 3u);
}

TEST_F(EmbeddedBackupTest, StreamedFileIsTheGoldenJsonAndTheMapsText) {
  signInOfficer(QStringLiteral("a@club.test"));
  writeSmallClub();
  const QString target = path(QStringLiteral("small.vmrbackup"));
  m_dialog->setAnswer(target);
  wait(testsupport::defaultAppSession()->backups().saveBackup(QStringLiteral("club1")));
  const QByteArray json = gunzip(readFile(target));

  QFile golden(QStringLiteral(VELMARON_BACKUP_GOLDEN_DIR "/small_club.json"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "golden file";
  // The streamed file, createdAt masked, equals the golden text.
  EXPECT_EQ(withoutCreatedAt(json), QString::fromUtf8(golden.readAll()));

  Json map = wait(testsupport::defaultAppSession()->backups().buildBackupData(QStringLiteral("club1")));
  map["createdAt"] = "<createdAt>";
  // It also equals the text of the built map, so streaming and building agree.
  EXPECT_EQ(withoutCreatedAt(json), QString::fromStdString(BackupRestService::toJsonText(map)));
}

TEST_F(EmbeddedBackupTest, PagesHandedOverInProcessGiveTheFileOfTheRestText) {
  signInOfficer(QStringLiteral("a@club.test"));
  writeSmallClub();
  store::WriteBatch batch = firestore().batch();
  for (int i = 0; i < 2300; ++i) {
    // 2300 records span three pages; notes with é, a tab, quotes and a control character, and
    // ratios with many digits, test the text as written.
    batch.set(firestore().doc(QStringLiteral("clubs/club1/attendance/d%1").arg(i, 4, 10, QChar(u'0'))),
              {{"n", i}, {"ratio", i / 7.0}, {"note", QStringLiteral("é\t\"%1\"\u0001").arg(i)}});
  }
  wait(batch.commit());
  services::PaymentToRecord receipt = paymenttest::payment(paymenttest::at(2026, 3, 5), 5000);
  // Both the entry and the receipt are put in club1, so the receipt and its counter belong to the
  // backed-up club.
  receipt.entry.clubId = receipt.receipt.clubId = QStringLiteral("club1");
  wait(services::PaymentRecordingService(firestore()).recordPayment(receipt));

  const cloud::StoreRestAccess rest = cloud::CloudApp::instance().storeRest();
  // The app's REST access is in process; the second access wraps the same client in
  // TextOnlyHttpClient.
  ASSERT_NE(dynamic_cast<http::InProcessHttpClient*>(rest.http.get()), nullptr);
  const cloud::StoreRestAccess asText{rest.endpoint, rest.projectId, std::make_shared<TextOnlyHttpClient>(rest.http)};

  QStringList texts;
  for (const cloud::StoreRestAccess& access : {rest, asText}) {
    // texts.size() numbers the files, so each access writes its own.
    const QString target = path(QStringLiteral("backup%1.vmrbackup").arg(texts.size()));
    m_dialog->setAnswer(target);
    BackupRestService service(authClient(), access, nullptr);
    wait(service.saveBackup(QStringLiteral("club1")));
    texts << withoutCreatedAt(gunzip(readFile(target)));
  }
  ASSERT_EQ(texts.size(), 2);
  EXPECT_GT(texts[0].size(), 300000);
  // Both accesses give the same text, over 300,000 characters, receipt counters included.
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_TRUE(texts[0].contains(QStringLiteral("\"counters\": [")));
}

// A club whose text runs to several megabytes is compressed in pieces side by side:
// put together they are still one gzip stream of exactly the map's text.
TEST_F(EmbeddedBackupTest, LargeBackupCompressedInPiecesIsOneStreamOfTheMapsText) {
  signInOfficer(QStringLiteral("a@club.test"));
  writeSmallClub();
  // Notes that repeat across pieces (the compressor refers back past a piece's
  // start) and some that do not.
  store::WriteBatch batch = firestore().batch();
  QString note;
  for (int i = 0; i < 3000; ++i) {
    // Each note is one of 97 phrases repeated 100 times, plus a base-36 suffix that varies with i.
    note = QStringLiteral("séance %1 ").arg(i % 97).repeated(100) + QString::number(i * 7919ULL % 1000003ULL, 36);
    batch.set(firestore().doc(QStringLiteral("clubs/club1/financial_transactions/t%1").arg(i, 5, 10, QChar(u'0'))),
              {{"n", i}, {"note", note}, {"amount", 5000 + i}});
  }
  wait(batch.commit());
  const QString target = path(QStringLiteral("large.vmrbackup"));
  m_dialog->setAnswer(target);
  wait(testsupport::defaultAppSession()->backups().saveBackup(QStringLiteral("club1")));
  const QByteArray json = gunzip(readFile(target));
  EXPECT_GT(json.size(), 3 * 1024 * 1024) << "several pieces";

  Json map = wait(testsupport::defaultAppSession()->backups().buildBackupData(QStringLiteral("club1")));
  map["createdAt"] = "<createdAt>";
  // The file, though compressed in pieces, gunzips as one stream to exactly the map's text.
  EXPECT_EQ(withoutCreatedAt(json), QString::fromStdString(BackupRestService::toJsonText(map)));
}

// A head too large for the room kept before the body (a club document of hundreds of
// kilobytes that hardly compresses) still starts the one stream, the body after it.
TEST(BackupFileSinkTest, HeadLargerThanItsRoomStillStartsTheStream) {
  services::backupstream::BackupHead head;
  head.format = "Velmaron Backup";
  head.formatVersion = 1;
  head.createdAt = "2026-03-05T10:00:00.000Z";
  head.clubId = "club1";
  std::string noise;
  std::uint32_t state = 12345;
  // A linear congruential sequence gives 300,000 characters from '!' onwards, text that hardly
  // compresses.
  for (int i = 0; i < 300000; ++i) {
    state = state * 1103515245u + 12345u;
    noise += static_cast<char>('!' + (state >> 16) % 90);
  }
  head.club = Json{{"id", "club1"}, {"data", {{"name", noise}}}};

  services::backupstream::BackupFileSink file;
  services::backupstream::MapSink map;
  const Json data = {{"n", 1}, {"note", "é\t\"x\""}};
  // The same calls go to the file sink and the map sink, so their results can be compared.
  for (services::backupstream::ClubSink* sink : std::initializer_list<services::backupstream::ClubSink*>{&file, &map}) {
    sink->beginCollection("students");
    sink->document("s1", services::backupstream::JsonFields(data));
    sink->endCollection(1);
    sink->photo("s1", QByteArrayLiteral("/9j/4AAQ"));
  }
  // The head is given only at finish, yet its text starts the stream, the body after it.
  const QByteArray compressed = file.finish(head);
  // Over 64 KiB compressed: the noisy head did not shrink.
  EXPECT_GT(compressed.size(), 64 * 1024);
  // The gzip holds exactly the map sink's text for the same head and calls.
  EXPECT_EQ(gunzip(compressed), QByteArray::fromStdString(BackupRestService::toJsonText(map.finish(head))));
}
