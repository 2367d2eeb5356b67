/*
 * Drives BackupRestService against a FakeRestServer through a FakeHttpClient, with a
 * FakeAuthClient holding the session and a preferences store in a temporary directory holding
 * member photos. Each fixture test starts with u1 signed in, an active profile of club xyz and
 * that club document. It then builds, streams or reads a backup and checks both the result and the
 * exact requests the fake client recorded. The cases cover paging, early stops for sinks that need
 * only the first documents, the order of checks and requests, error texts, decoding of every REST
 * value kind, photo selection, token renewal and the formatting helpers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "backup_fixture.h"
#include "platform/prefs/preferences_store.h"
#include "services/backup_rest_service.h"
#include "support/temp_dir.h"

using backuptest::boolean;
using backuptest::errorOf;
using backuptest::FakeAuthClient;
using backuptest::FakeRestServer;
using backuptest::integer;
using backuptest::Json;
using backuptest::str;
using services::BackupRestService;
using testsupport::FakeHttpClient;
using testsupport::wait;

namespace {

// A token of the JWT shape that expires `seconds` from now.
QString tokenExpiringIn(qint64 seconds) {
  // Only the exp claim is set, encoded base64url without padding as a JWT segment is, so the
  // remaining lifetime is the one thing that differs between tokens made here.
  const QByteArray payload =
      QByteArray::fromStdString(Json{{"exp", QDateTime::currentSecsSinceEpoch() + seconds}}.dump())
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  // The first and last segments are fixed texts; only the middle segment carries the expiry.
  return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(payload) + QStringLiteral(".c2ln");
}

}  // namespace

// Tests may replace m_server or m_http mid-test; service() always builds over whichever m_http is
// current at the call.
class BackupRestServiceTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The preferences store is a process-wide instance, so it is reset and pointed into this
    // test's temporary directory; photos set by one test cannot reach another.
    prefs::PreferencesStore::resetInstance();
    prefs::PreferencesStore::setDefaultFile(path(QStringLiteral("prefs.sqlite")));
    // The lambda captures this, not the server, so it answers from whatever m_server holds when
    // the request arrives, including a server assigned later in the test.
    m_http = std::make_shared<FakeHttpClient>([this](const FakeHttpClient::Request& r) { return m_server.answer(r); });
    // The baseline passes every check: a token, a profile naming club xyz with active as a boolean
    // true, and an existing club document.
    m_auth.signIn(QStringLiteral("u1"), QStringLiteral("token-1"));
    m_server.put(QStringLiteral("users/u1"), Json{{"clubId", str("xyz")}, {"role", str("president")}, {"active", boolean(true)}});
    m_server.put(QStringLiteral("clubs/xyz"), Json{{"name", str("Dojang")}, {"active", boolean(true)}});
  }
  void TearDown() override {
    // Both are undone so later tests start with no instance and no default file.
    prefs::PreferencesStore::resetInstance();
    prefs::PreferencesStore::setDefaultFile({});
  }

  BackupRestService service() { return BackupRestService(m_auth, {QStringLiteral("https://store.test"), QStringLiteral("p"), m_http}, nullptr); }

  // The requests made, as path texts after the documents prefix.
  QStringList requested() const {
    QStringList out;
    // Strips FakeRestServer::kPrefix from each path, so entries read users/u1 or
    // clubs/xyz/students; the query is not part of path() and is dropped.
    for (const auto& r : m_http->requests()) out << r.url.path().mid(FakeRestServer::kPrefix.size());
    return out;
  }

  // Writes under the key StudentPhotoService builds from club xyz and the member id, so the
  // service finds the text as that member's photo.
  void setPhoto(const QString& studentId, const QString& text) {
    auto store = wait(prefs::PreferencesStore::getInstance());
    wait(store->setString(services::StudentPhotoService::key(QStringLiteral("xyz"), studentId), text));
  }

  FakeAuthClient m_auth;
  FakeRestServer m_server;
  std::shared_ptr<FakeHttpClient> m_http;
};

TEST_F(BackupRestServiceTest, ReadsEveryPageOfALargeCollectionInOrderWithEncodedTokens) {
  // Zero-padded ids, s0000 to s2499, so their order by id is also their numeric order, which the
  // loop below checks index by index.
  for (int i = 0; i < 2500; ++i)
    m_server.put(QStringLiteral("clubs/xyz/students/s%1").arg(i, 4, 10, QChar(u'0')), Json{{"n", integer(i)}});
  const Json map = wait(service().buildBackupData(QStringLiteral("xyz")));

  const Json& students = map["collections"]["students"];
  ASSERT_EQ(students.size(), 2500u);
  for (int i = 0; i < 2500; ++i) {
    ASSERT_EQ(students[i]["id"], QStringLiteral("s%1").arg(i, 4, 10, QChar(u'0')).toStdString());
    ASSERT_EQ(students[i]["data"]["n"], i);
  }
  std::vector<QUrl> pages;
  for (const auto& r : m_http->requests())
    if (r.url.path().endsWith(QStringLiteral("clubs/xyz/students"))) pages.push_back(r.url);
  // With pages of 1000, 2,500 documents take exactly three listing requests.
  ASSERT_EQ(pages.size(), 3u) << "1000, 1000 and 500 documents";
  // The first page asks for 1000 and carries no pageToken.
  EXPECT_EQ(pages[0].query(QUrl::FullyEncoded), QStringLiteral("pageSize=1000"));
  // "+", "/" and "=" of the token travel encoded, so that a server reads them back as sent.
  EXPECT_EQ(pages[1].query(QUrl::FullyEncoded), QStringLiteral("pageSize=1000&pageToken=p%2B1000%2Fx%3D"));
  // Each later page carries the token the previous answer gave, so reading resumes where the last
  // page stopped.
  EXPECT_EQ(pages[2].query(QUrl::FullyEncoded), QStringLiteral("pageSize=1000&pageToken=p%2B2000%2Fx%3D"));
}

// A sink that takes only the first documents of each collection and no photos.
class FirstDocumentsSink final : public services::backupstream::ClubSink {
 public:
  explicit FirstDocumentsSink(std::size_t needed) : m_needed(needed) {}
  // Each collection opens a new entry; document and endCollection write into the last one, so the
  // service must call begin, documents, then end for each collection.
  void beginCollection(const std::string& name) override { collections.push_back({name, {}, 0}); }
  void document(std::string_view id, const services::backupstream::Fields&) override {
    collections.back().ids.emplace_back(id);
  }
  // The count is the one the service reports, checked against the ids actually received.
  void endCollection(std::size_t count) override { collections.back().count = count; }
  void photo(std::string_view studentId, const QByteArray&) override { photos.emplace_back(studentId); }
  // The service is told how many documents of each collection this sink needs; the test below
  // shows it finishes the page in progress rather than cutting it.
  std::optional<std::size_t> documentsNeeded() const override { return m_needed; }
  // Returning false makes the service skip photos altogether, so photo() stays uncalled.
  bool takesPhotos() const override { return false; }

  // count stays 0 until endCollection sets it.
  struct Collection {
    std::string name;
    std::vector<std::string> ids;
    std::size_t count;
  };
  std::vector<Collection> collections;
  std::vector<std::string> photos;

 private:
  std::size_t m_needed;
};

TEST_F(BackupRestServiceTest, ASinkThatNeedsTheFirstDocumentsHasEachCollectionReadNoFurther) {
  for (int i = 0; i < 2500; ++i)
    m_server.put(QStringLiteral("clubs/xyz/students/s%1").arg(i, 4, 10, QChar(u'0')), Json{{"n", integer(i)}});
  for (int i = 0; i < 3; ++i) m_server.put(QStringLiteral("clubs/xyz/attendance/a%1").arg(i), Json::object());
  // One readable and one unreadable photo: with takesPhotos false neither is read, so the
  // unreadable one is not counted either.
  setPhoto(QStringLiteral("s0000"), QStringLiteral("/9j/4A=="));
  setPhoto(QStringLiteral("s0001"), QStringLiteral("not base64!"));

  // 1200 needed: the first page gives 1000, still short, so a second is read; at 2000 the need is
  // met and the third page is never requested.
  auto sink = std::make_shared<FirstDocumentsSink>(1200);
  const services::StreamedBackup streamed = wait(service().streamBackup(QStringLiteral("xyz"), sink));

  // 1,200 members are on the first two pages: the third is never asked for, and the
  // next collection starts on its own first page.
  std::vector<QString> students;
  std::vector<QString> attendance;
  for (const auto& r : m_http->requests()) {
    if (r.url.path().endsWith(QStringLiteral("clubs/xyz/students"))) students.push_back(r.url.query(QUrl::FullyEncoded));
    if (r.url.path().endsWith(QStringLiteral("clubs/xyz/attendance")))
      attendance.push_back(r.url.query(QUrl::FullyEncoded));
  }
  EXPECT_EQ(students, (std::vector<QString>{QStringLiteral("pageSize=1000"),
                                            QStringLiteral("pageSize=1000&pageToken=p%2B1000%2Fx%3D")}));
  EXPECT_EQ(attendance, std::vector<QString>{QStringLiteral("pageSize=1000")});

  // Every collection is still begun and ended after the limit, one entry per name in
  // collectionNames().
  ASSERT_EQ(sink->collections.size(), static_cast<std::size_t>(BackupRestService::collectionNames().size()));
  const FirstDocumentsSink::Collection& read = sink->collections[0];
  EXPECT_EQ(read.name, "students");
  // Pages are handed over whole: 2000 ids, s0000 to s1999, not just the first 1200.
  ASSERT_EQ(read.ids.size(), 2000u) << "the two pages read, whole";
  EXPECT_EQ(read.ids.front(), "s0000");
  EXPECT_EQ(read.ids.back(), "s1999");
  // The count is the 2000 handed over, not the 2500 stored.
  EXPECT_EQ(read.count, 2000u);
  EXPECT_EQ(sink->collections[1].name, "attendance");
  // The limit is per collection: attendance starts afresh and its three documents all arrive.
  EXPECT_EQ(sink->collections[1].ids, (std::vector<std::string>{"a0", "a1", "a2"}));
  // A sink without photos has none read, nor any counted as unreadable.
  EXPECT_TRUE(sink->photos.empty());
  EXPECT_EQ(streamed.skippedPhotos, 0);
}

TEST_F(BackupRestServiceTest, SendsOneRequestPerEmptyCollectionAndReadsInTheFixedOrder) {
  // Only the member counter exists and every collection is empty, so each collection costs exactly
  // one request.
  m_server.put(QStringLiteral("clubs/xyz/counters/students"), Json{{"count", integer(7)}});
  const Json map = wait(service().buildBackupData(QStringLiteral("xyz")));

  // Profile first, then the club, then each collection in collectionNames() order.
  QStringList expected{QStringLiteral("users/u1"), QStringLiteral("clubs/xyz")};
  for (const QString& name : BackupRestService::collectionNames()) expected << QStringLiteral("clubs/xyz/") + name;
  // Then every counter of the club, the receipt counters beside the member counter.
  expected << QStringLiteral("clubs/xyz/counters/students") << QStringLiteral("clubs/xyz/counters");
  EXPECT_EQ(requested(), expected);

  std::vector<std::string> keys;
  for (const auto& [key, value] : map.items()) keys.push_back(key);
  // The key order of the map is fixed. No counters key appears here: the only counter is the
  // member counter, held apart as counterStudents.
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "formatVersion", "createdAt", "clubId", "club", "counterStudents",
                                            "collections", "photos"}));
  EXPECT_EQ(map["format"], "Velmaron Backup");
  EXPECT_EQ(map["formatVersion"], 1);
  // Documents become {id, data} pairs, data decoded from REST fields into plain JSON.
  EXPECT_EQ(map["club"], (Json{{"id", "xyz"}, {"data", {{"name", "Dojang"}, {"active", true}}}}));
  EXPECT_EQ(map["counterStudents"], (Json{{"id", "students"}, {"data", {{"count", 7}}}}));
  std::vector<std::string> collections;
  for (const auto& [key, value] : map["collections"].items()) {
    collections.push_back(key);
    EXPECT_EQ(value, Json::array()) << key;
  }
  // Twelve collections, each an empty array; the first and last names pin both ends of the order.
  EXPECT_EQ(collections.size(), 12u);
  EXPECT_EQ(collections.front(), "students");
  EXPECT_EQ(collections.back(), "financial_settings");
  EXPECT_EQ(map["photos"], Json::object());

  // The first request is the profile, with the bearer token of the session and a JSON Accept
  // header.
  const auto& first = m_http->requests().front();
  EXPECT_EQ(first.url.toString(QUrl::FullyEncoded),
            QStringLiteral("https://store.test/v1/projects/p/databases/(default)/documents/users/u1"));
  EXPECT_EQ(first.header("Authorization"), QByteArray("Bearer token-1"));
  EXPECT_EQ(first.header("Accept"), QByteArray("application/json"));
}

TEST_F(BackupRestServiceTest, MissingCounterIsNullAndListedDocumentsWithoutNameAreNumbered) {
  // The attendance listing is replaced by a raw answer: a nameless document with fields, a bare 5,
  // and a named document without fields; the empty nextPageToken ends paging.
  m_http = std::make_shared<FakeHttpClient>([this](const FakeHttpClient::Request& r) {
    if (r.url.path().endsWith(QStringLiteral("clubs/xyz/attendance")))
      return FakeHttpClient::answer(200, R"({"documents":[{"fields":{"a":{"stringValue":"x"}}}, 5, {"name":"n/b"}],"nextPageToken":""})");
    return m_server.answer(r);
  });
  const Json map = wait(service().buildBackupData(QStringLiteral("xyz")));
  // With no counters/students document, counterStudents is present and null rather than absent.
  EXPECT_TRUE(map["counterStudents"].is_null());
  // The nameless document is numbered document_1, the bare 5 gives no entry, and n/b takes the
  // text after its last slash, b, with empty data for its missing fields.
  EXPECT_EQ(map["collections"]["attendance"],
            (Json::array({Json{{"id", "document_1"}, {"data", {{"a", "x"}}}}, Json{{"id", "b"}, {"data", Json::object()}}})));
}

TEST_F(BackupRestServiceTest, ChecksRunInOrderAndNothingIsReadAfterAFailedOne) {
  struct Case {
    const char* what;
    std::optional<Json> profile;  // none: no profile document
    bool clubExists;
    QString error;
    QStringList requests;
  };
  const QStringList profileOnly{QStringLiteral("users/u1")};
  // active must be the boolean true: missing, false or the text "true" all fail alike, and a
  // profile without clubId fails as one of another club does.
  const std::vector<Case> cases{
      {"no profile", std::nullopt, true,
       QStringLiteral("Exception: Le profil Firebase de l’utilisateur connecté est introuvable."), profileOnly},
      {"another club", Json{{"clubId", str("other")}, {"active", boolean(true)}}, true,
       QStringLiteral("Exception: Le profil utilisateur n’est pas rattaché au club à sauvegarder."), profileOnly},
      {"no club", Json{{"active", boolean(true)}}, true,
       QStringLiteral("Exception: Le profil utilisateur n’est pas rattaché au club à sauvegarder."), profileOnly},
      {"inactive", Json{{"clubId", str("xyz")}, {"active", boolean(false)}}, true,
       QStringLiteral("Exception: Le compte utilisateur n’est pas actif."), profileOnly},
      {"active missing", Json{{"clubId", str("xyz")}}, true,
       QStringLiteral("Exception: Le compte utilisateur n’est pas actif."), profileOnly},
      {"active as text", Json{{"clubId", str("xyz")}, {"active", str("true")}}, true,
       QStringLiteral("Exception: Le compte utilisateur n’est pas actif."), profileOnly},
      {"club missing", Json{{"clubId", str("xyz")}, {"active", boolean(true)}}, false,
       QStringLiteral("Exception: Le club à sauvegarder est introuvable."),
       {QStringLiteral("users/u1"), QStringLiteral("clubs/xyz")}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty server, so the fixture's documents do not leak in.
    m_server = FakeRestServer();
    if (c.profile) m_server.put(QStringLiteral("users/u1"), *c.profile);
    if (c.clubExists) m_server.put(QStringLiteral("clubs/xyz"), Json{{"name", str("Dojang")}});
    // A fresh client per case, so requested() lists this case's requests alone.
    m_http = std::make_shared<FakeHttpClient>([this](const FakeHttpClient::Request& r) { return m_server.answer(r); });
    EXPECT_EQ(errorOf(service().buildBackupData(QStringLiteral("xyz"))), c.error) << c.what;
    // Each failing check stops the read: profile failures leave users/u1 as the only request, a
    // missing club leaves users/u1 and clubs/xyz.
    EXPECT_EQ(requested(), c.requests) << c.what;
  }
}

TEST_F(BackupRestServiceTest, SessionChecksComeBeforeAnyRequest) {
  // No token at all fails the read before any request.
  m_auth.setToken(std::nullopt);
  EXPECT_EQ(errorOf(service().buildBackupData(QStringLiteral("xyz"))), QStringLiteral("Bad state: Utilisateur non authentifie."));
  // An empty token counts as none for a read.
  m_auth.setToken(QString());
  EXPECT_EQ(errorOf(service().buildBackupData(QStringLiteral("xyz"))), QStringLiteral("Bad state: Utilisateur non authentifie."));
  // saveBackup and uploadCloudBackup report a missing session with their own message, not the
  // read's.
  EXPECT_EQ(errorOf(service().saveBackup(QStringLiteral("xyz"))),
            QStringLiteral("Exception: La session Firebase est introuvable. Veuillez vous reconnecter."));
  EXPECT_EQ(errorOf(service().uploadCloudBackup(QStringLiteral("xyz"))),
            QStringLiteral("Exception: La session Firebase est introuvable. Veuillez vous reconnecter."));
  // Nobody signed in: the token is the first thing missing for a read, the account for an upload.
  wait(m_auth.signOut());
  m_auth.setToken(QStringLiteral("orphan"));
  EXPECT_EQ(errorOf(service().buildBackupData(QStringLiteral("xyz"))), QStringLiteral("Bad state: Utilisateur non authentifie."));
  EXPECT_EQ(errorOf(service().saveBackup(QStringLiteral("xyz"))),
            QStringLiteral("Exception: La session Firebase est introuvable. Veuillez vous reconnecter."));
  EXPECT_EQ(errorOf(service().uploadCloudBackup(QStringLiteral("xyz"))),
            QStringLiteral("Exception: Aucun utilisateur Firebase authentifie."));
  // None of these failures reaches the HTTP client.
  EXPECT_TRUE(m_http->requests().empty());
}

TEST_F(BackupRestServiceTest, ErrorStatusesNameThePathAndTheServersMessage) {
  struct Case {
    QString path;
    int status;
    std::string body;
    QString error;
  };
  // The server's text is appended only when the body is a JSON object whose error.message is a
  // non-empty text; HTML, an empty message or an error given as plain text leave just the status
  // and the path.
  const std::vector<Case> cases{
      {QStringLiteral("clubs/xyz/students"), 403, R"({"error":{"code":403,"message":"Missing or insufficient permissions."}})",
       QStringLiteral("Exception: Erreur Firestore HTTPS (403) sur clubs/xyz/students. Missing or insufficient permissions.")},
      {QStringLiteral("clubs/xyz/students"), 403, "<html>Forbidden</html>",
       QStringLiteral("Exception: Erreur Firestore HTTPS (403) sur clubs/xyz/students.")},
      {QStringLiteral("clubs/xyz/grade_history"), 500, R"({"error":{"message":""}})",
       QStringLiteral("Exception: Erreur Firestore HTTPS (500) sur clubs/xyz/grade_history.")},
      {QStringLiteral("clubs/xyz/attendance"), 404, R"({"error":"gone"})",
       QStringLiteral("Exception: Erreur Firestore HTTPS (404) sur clubs/xyz/attendance.")},
      {QStringLiteral("users/u1"), 401, R"({"error":{"code":401,"message":"Unauthenticated"}})",
       QStringLiteral("Exception: Erreur Firestore HTTPS (401) sur users/u1. Unauthenticated")},
  };
  for (const Case& c : cases) {
    // A copy of the fixture's server per case, so one failure does not carry into the next.
    FakeRestServer server = m_server;
    server.fail(c.path, c.status, c.body);
    m_http = std::make_shared<FakeHttpClient>([&server](const FakeHttpClient::Request& r) { return server.answer(r); });
    EXPECT_EQ(errorOf(service().buildBackupData(QStringLiteral("xyz"))), c.error) << c.path.toStdString();
  }
  // A success whose body is not a JSON object.
  m_http = std::make_shared<FakeHttpClient>([](const FakeHttpClient::Request&) { return FakeHttpClient::answer(200, "[1]"); });
  // A status of 200 with a JSON array body is refused as an invalid answer.
  EXPECT_EQ(errorOf(service().buildBackupData(QStringLiteral("xyz"))), QStringLiteral("Exception: Réponse Firestore invalide."));
}

TEST_F(BackupRestServiceTest, DecodesEveryValueKind) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Json rest;
    Json decoded;
  };
  // integerValue texts become 64-bit integers down to the minimum, while "12x" stays text;
  // doubleValue 5 becomes 5.0; timestamps, bytes and references become objects tagged __type
  // keeping the raw text; a geopoint without longitude gets null there. A geoPointValue that is no
  // object gives way to the mapValue beside it, an object with no known kind key keeps its members
  // decoded, and a bare number passes through.
  const std::vector<Case> cases{
      {Json{{"nullValue", nullptr}}, nullptr},
      {str("Aïssatou \"A\""), "Aïssatou \"A\""},
      {integer(42), 42},
      {Json{{"integerValue", "-9223372036854775808"}}, std::numeric_limits<std::int64_t>::min()},
      {Json{{"integerValue", "12x"}}, "12x"},
      {Json{{"doubleValue", 5}}, 5.0},
      {Json{{"doubleValue", 2.5}}, 2.5},
      {Json{{"booleanValue", false}}, false},
      {Json{{"timestampValue", "2026-03-05T10:00:00.123456Z"}}, Json{{"__type", "timestamp"}, {"value", "2026-03-05T10:00:00.123456Z"}}},
      {Json{{"bytesValue", "AAE="}}, Json{{"__type", "bytes"}, {"value", "AAE="}}},
      {Json{{"referenceValue", "projects/p/databases/(default)/documents/clubs/x"}},
       Json{{"__type", "reference"}, {"path", "projects/p/databases/(default)/documents/clubs/x"}}},
      {Json{{"geoPointValue", {{"latitude", 14.7}, {"longitude", -17}}}},
       Json{{"__type", "geopoint"}, {"latitude", 14.7}, {"longitude", -17.0}}},
      {Json{{"geoPointValue", {{"latitude", 1}}}}, Json{{"__type", "geopoint"}, {"latitude", 1.0}, {"longitude", nullptr}}},
      {Json{{"geoPointValue", "x"}, {"mapValue", {{"fields", {{"a", integer(1)}}}}}}, Json{{"a", 1}}},
      {Json{{"arrayValue", Json::object()}}, Json::array()},
      {Json{{"arrayValue", {{"values", {integer(1), str("a"), Json{{"arrayValue", {{"values", {boolean(true)}}}}}}}}}},
       Json::array({1, "a", Json::array({true})})},
      {Json{{"mapValue", Json::object()}}, Json::object()},
      {Json{{"mapValue", {{"fields", {{"z", integer(1)}, {"a", Json{{"mapValue", {{"fields", {{"k", str("v")}}}}}}}}}}}},
       Json{{"z", 1}, {"a", {{"k", "v"}}}}},
      {Json{{"other", integer(3)}, {"b", 7}}, Json{{"other", 3}, {"b", 7}}},
      {Json(12), Json(12)},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupRestService::decodeValue(c.rest), c.decoded) << c.rest.dump();

  // The texts NaN and -Infinity become doubles; any other text in doubleValue throws TypeError.
  EXPECT_TRUE(std::isnan(BackupRestService::decodeValue(Json{{"doubleValue", "NaN"}}).get<double>()));
  EXPECT_EQ(BackupRestService::decodeValue(Json{{"doubleValue", "-Infinity"}}).get<double>(),
            -std::numeric_limits<double>::infinity());
  EXPECT_THROW(BackupRestService::decodeValue(Json{{"doubleValue", "five"}}), platform::TypeError);
  (void)nan;

  // Field order is the response's.
  const Json fields = BackupRestService::decodeFields(Json{{"z", integer(1)}, {"a", str("x")}, {"m", boolean(true)}});
  std::vector<std::string> keys;
  for (const auto& [key, value] : fields.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
}

TEST_F(BackupRestServiceTest, PhotosOfListedMembersOnlyAndUnreadableOnesCounted) {
  for (const char* id : {"s1", "s2", "s3", "s4"}) m_server.put(QStringLiteral("clubs/xyz/students/") + id, Json::object());
  setPhoto(QStringLiteral("s1"), QStringLiteral("/9j/4A=="));
  setPhoto(QStringLiteral("s2"), QString());
  setPhoto(QStringLiteral("s3"), QStringLiteral("not base64!"));
  setPhoto(QStringLiteral("s9"), QStringLiteral("AAAA"));  // not a listed member

  // Only s1 is kept: s2's empty text is neither kept nor counted, s3's text is not base64 and
  // counts as one skipped, and s9 is not a listed member so its photo is ignored.
  const services::BackupData data = wait(service().readBackup(QStringLiteral("xyz")));
  EXPECT_EQ(data.map["photos"], (Json{{"s1", "/9j/4A=="}}));
  EXPECT_EQ(data.skippedPhotos, 1);
}

TEST_F(BackupRestServiceTest, RenewsATokenAboutToExpireBeforeTheRead) {
  // A token with two minutes left is renewed once before the read, and every request then carries
  // the renewed token.
  m_auth.signIn(QStringLiteral("u1"), tokenExpiringIn(120));
  // Made once: made again a second later it would name another expiry.
  const QString renewed = tokenExpiringIn(3600);
  m_auth.setRenewedToken(renewed);
  wait(service().buildBackupData(QStringLiteral("xyz")));
  EXPECT_EQ(m_auth.forcedRefreshes(), 1);
  for (const auto& r : m_http->requests()) ASSERT_EQ(r.header("Authorization"), "Bearer " + renewed.toUtf8());

  // A token with an hour left serves the whole read unchanged.
  m_auth.signIn(QStringLiteral("u1"), tokenExpiringIn(3600));
  // With an hour left nothing is forced: the count stays at one.
  wait(service().buildBackupData(QStringLiteral("xyz")));
  EXPECT_EQ(m_auth.forcedRefreshes(), 1);
}

TEST(BackupFormatTest, CreatedAtHasThreeDecimalsOrSixWithMicroseconds) {
  // Microseconds since the epoch: a fraction of 123000 µs prints three digits, .123, while 123456
  // prints all six, .123456.
  EXPECT_EQ(BackupRestService::formatCreatedAt(1767607200123000LL), QStringLiteral("2026-01-05T10:00:00.123Z"));
  EXPECT_EQ(BackupRestService::formatCreatedAt(1767607200123456LL), QStringLiteral("2026-01-05T10:00:00.123456Z"));
  // A zero fraction still prints .000.
  EXPECT_EQ(BackupRestService::formatCreatedAt(1767607200000000LL), QStringLiteral("2026-01-05T10:00:00.000Z"));
  // fileName takes milliseconds and puts all 13 digits into the name unchanged.
  EXPECT_EQ(BackupRestService::fileName(1767607200123LL), QStringLiteral("Velmaron_Sauvegarde_1767607200123.vmrbackup"));
}

TEST_F(BackupRestServiceTest, SegmentsAreEncodedAsUriComponents) {
  const BackupRestService s = service();
  // Each segment is percent-encoded whole, its slash, space, é and question mark included, so the
  // slash cannot open a new path level; parentheses are kept as they are.
  EXPECT_EQ(s.documentsUri({QStringLiteral("users"), QStringLiteral("a b/é?(x)")}).toString(QUrl::FullyEncoded),
            QStringLiteral("https://store.test/v1/projects/p/databases/(default)/documents/users/a%20b%2F%C3%A9%3F(x)"));
}
