// The Firestore security rules of deploy/ against the emulator, with the tokens of
// the officers of two clubs.
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "emulators.h"
#include "platform/http/http_client.h"
#include "platform/store/document_store.h"
#include "platform/store/firestore/firestore_backend.h"
#include "support/wait.h"

namespace {

using store::Map;
using store::Value;

QString S(const char* text) { return QString::fromUtf8(text); }

// An unsigned identity token of the kind the emulators accept.
QString tokenFor(const QString& uid, const QString& projectId) {
  auto part = [](const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding |
                                                                    QByteArray::OmitTrailingEquals);
  };
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  QJsonObject header{{S("alg"), S("none")}, {S("typ"), S("JWT")}};
  QJsonObject firebase{{S("sign_in_provider"), S("password")}, {S("identities"), QJsonObject()}};
  QJsonObject payload{{S("iss"), S("https://securetoken.google.com/") + projectId},
                      {S("aud"), projectId},
                      {S("sub"), uid},
                      {S("user_id"), uid},
                      {S("iat"), now},
                      {S("auth_time"), now},
                      {S("exp"), now + 3600},
                      {S("firebase"), firebase}};
  return QString::fromLatin1(part(header) + '.' + part(payload) + '.');
}

QCoro::Task<std::optional<QString>> fixedToken(QString token, bool) { co_return token; }

Map profile(const char* uid, const char* club, const char* role, bool active = true) {
  return Map{{S("uid"), S(uid)},          {S("clubId"), S(club)}, {S("email"), S(uid) + S("@club.test")},
             {S("displayName"), S(uid)}, {S("phone"), S("")},    {S("role"), S(role)},
             {S("active"), active}};
}

class SecurityRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::firestoreEmulator().ensureRunning()) {
      if (!testsupport::firestoreEmulator().skipReason().isEmpty())
        GTEST_SKIP() << "Firestore emulator not available: " << testsupport::firestoreEmulator().skipReason().toStdString();
      FAIL() << "the Firestore emulator did not start";
    }
    m_project = testsupport::freshProjectId(S("rules"));
    store::DocumentStore admin = as(S("owner"));
    auto batch = admin.batch();
    const Map clubA{{S("name"), S("Club A")}, {S("presidentId"), S("presA")}, {S("active"), true}};
    const Map clubB{{S("name"), S("Club B")}, {S("presidentId"), S("presB")}, {S("active"), true}};
    batch.set(admin.doc(S("clubs/A")), clubA);
    batch.set(admin.doc(S("clubs/B")), clubB);
    batch.set(admin.doc(S("users/presA")), profile("presA", "A", "president"));
    batch.set(admin.doc(S("users/secA")), profile("secA", "A", "secretaire"));
    batch.set(admin.doc(S("users/tresA")), profile("tresA", "A", "tresorier"));
    batch.set(admin.doc(S("users/oldA")), profile("oldA", "A", "president", false));
    batch.set(admin.doc(S("users/presB")), profile("presB", "B", "president"));
    batch.set(admin.doc(S("clubs/A/students/s1")), Map{{S("firstName"), S("Awa")}});
    batch.set(admin.doc(S("clubs/A/financial_transactions/j1")), Map{{S("amount"), 5000}});
    batch.set(admin.doc(S("clubs/B/students/s9")), Map{{S("firstName"), S("Koffi")}});
    testsupport::wait(batch.commit());
  }

  // The store as the account `uid` sees it; "owner" passes every rule.
  store::DocumentStore as(const QString& uid) {
    store::firestore::FirestoreConfig config;
    config.endpoint = testsupport::firestoreEmulator().endpoint();
    config.projectId = m_project;
    config.deadline = std::chrono::seconds(20);
    const QString token = uid == u"owner" ? uid : tokenFor(uid, m_project);
    config.tokens = [token](bool force) { return fixedToken(token, force); };
    return store::DocumentStore(
        std::make_shared<store::firestore::FirestoreBackend>(config, std::make_shared<http::NetworkHttpClient>()));
  }

  // "allowed", or the refusal's code.
  static QString outcome(const std::function<void()>& action) {
    try {
      action();
    } catch (const platform::CloudException& e) {
      return e.code();
    }
    return S("allowed");
  }

  QString m_project;
};

struct Case {
  const char* who;
  const char* what;
  const char* op;  // read, set, delete
  const char* path;
  bool allowed;
};

TEST_F(SecurityRulesTest, OfficersReachTheirOwnClubAsTheirRoleAllows) {
  const std::vector<Case> cases = {
      // Profiles.
      {"presA", "own profile", "read", "users/presA", true},
      {"oldA", "own inactive profile", "read", "users/oldA", true},
      {"presA", "another officer's profile", "read", "users/secA", false},
      {"presB", "a profile of another club", "read", "users/presA", false},
      {"nobody", "a profile, without a profile of one's own", "read", "users/presA", false},
      // The club and its members.
      {"presA", "own club", "read", "clubs/A", true},
      {"secA", "own club's members", "read", "clubs/A/students/s1", true},
      {"tresA", "own club's members", "read", "clubs/A/students/s1", true},
      {"secA", "own club's journal, for the statistics", "read", "clubs/A/financial_transactions/j1", true},
      {"presB", "another club", "read", "clubs/A", false},
      {"presB", "another club's members", "read", "clubs/A/students/s1", false},
      {"oldA", "own club while inactive", "read", "clubs/A/students/s1", false},
      {"nobody", "a club", "read", "clubs/A", false},
      // Member, attendance and grade writes: president and secretary.
      {"presA", "a member", "set", "clubs/A/students/s2", true},
      {"secA", "a member", "set", "clubs/A/students/s3", true},
      {"secA", "attendance", "set", "clubs/A/attendance/2026-03-05_s1", true},
      {"secA", "the member counter", "set", "clubs/A/counters/students", true},
      {"secA", "grade history", "set", "clubs/A/grade_history/g1", true},
      {"tresA", "a member", "set", "clubs/A/students/s4", false},
      {"tresA", "attendance", "set", "clubs/A/attendance/2026-03-05_s1", false},
      {"oldA", "a member while inactive", "set", "clubs/A/students/s5", false},
      {"presB", "another club's member", "set", "clubs/A/students/s6", false},
      // Finance writes: president and treasurer.
      {"tresA", "fee settings", "set", "clubs/A/financial_settings/general", true},
      {"tresA", "a journal entry", "set", "clubs/A/financial_transactions/j2", true},
      {"tresA", "a receipt", "set", "clubs/A/payment_receipts/r1", true},
      {"tresA", "a training payment", "set", "clubs/A/training_payments/p1", true},
      {"presA", "a belt payment", "set", "clubs/A/belt_payments/p2", true},
      {"secA", "a journal entry", "set", "clubs/A/financial_transactions/j3", false},
      {"secA", "a receipt", "set", "clubs/A/payment_receipts/r2", false},
      {"secA", "fee settings", "set", "clubs/A/financial_settings/general", false},
      {"presA", "the debts nobody writes", "set", "clubs/A/financial_debts/d1", false},
      // Journal deletions: the president alone.
      {"secA", "a journal entry", "delete", "clubs/A/financial_transactions/j1", false},
      {"tresA", "a journal entry", "delete", "clubs/A/financial_transactions/j1", false},
      {"presB", "another club's journal entry", "delete", "clubs/A/financial_transactions/j1", false},
      {"presA", "a journal entry", "delete", "clubs/A/financial_transactions/j1", true},
      // Clubs and profiles are never changed once written.
      {"presA", "own club", "set", "clubs/A", false},
      {"presA", "own club", "delete", "clubs/A", false},
  };
  for (const Case& c : cases) {
    store::DocumentStore db = as(S(c.who));
    const QString path = S(c.path);
    const QString op = S(c.op);
    const QString got = outcome([&] {
      if (op == u"read") {
        testsupport::wait(db.doc(path).get());
      } else if (op == u"set") {
        const Map data{{S("by"), S(c.who)}};
        testsupport::wait(db.doc(path).set(data, {.merge = true}));
      } else {
        testsupport::wait(db.doc(path).remove());
      }
    });
    EXPECT_EQ(got, c.allowed ? S("allowed") : S("permission-denied")) << c.who << " " << c.op << " " << c.what;
  }
}

TEST_F(SecurityRulesTest, QueriesStayInsideTheOfficersClub) {
  const store::Query own = as(S("secA")).collection(S("clubs/A/students")).whereEqualTo(S("firstName"), S("Awa"));
  EXPECT_EQ(testsupport::wait(own.get()).size(), 1u);
  const store::Query other = as(S("presA")).collection(S("clubs/B/students"));
  EXPECT_EQ(outcome([&] { testsupport::wait(other.get()); }), S("permission-denied"));
}

TEST_F(SecurityRulesTest, ANewAccountRegistersOneClubAsItsPresident) {
  store::DocumentStore fresh = as(S("newP"));
  const Map club{{S("name"), S("Club C")}, {S("presidentId"), S("newP")}, {S("active"), true}};
  const Map someoneElses{{S("name"), S("Club D")}, {S("presidentId"), S("presA")}, {S("active"), true}};
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("clubs/D")).set(someoneElses)); }), S("permission-denied"))
      << "a club names its creator as president";
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("clubs/C")).set(club)); }), S("allowed"));

  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("users/newP")).set(profile("newP", "A", "president"))); }),
            S("permission-denied"))
      << "not the president of club A";
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("users/newP")).set(profile("newP", "C", "secretaire"))); }),
            S("permission-denied"))
      << "a registration makes a president";
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("users/newP")).set(profile("newP", "C", "president"))); }),
            S("allowed"));
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("clubs/C")).get()); }), S("allowed"));

  const Map second{{S("name"), S("Club E")}, {S("presidentId"), S("newP")}, {S("active"), true}};
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("clubs/E")).set(second)); }), S("permission-denied"))
      << "an account with a profile registers no other club";
}

TEST_F(SecurityRulesTest, APresidentCreatesSecretaryAndTreasurerProfilesInTheirClub) {
  store::DocumentStore president = as(S("presA"));
  const std::vector<std::tuple<const char*, const char*, Map, const char*>> cases = {
      {"presA", "a secretary of club A", profile("newSec", "A", "secretaire"), "allowed"},
      {"presA", "a treasurer of club A", profile("newTres", "A", "tresorier"), "allowed"},
      {"presA", "a second president", profile("newPres", "A", "president"), "permission-denied"},
      {"presA", "a secretary of club B", profile("newSecB", "B", "secretaire"), "permission-denied"},
      {"secA", "a treasurer, by a secretary", profile("newTres2", "A", "tresorier"), "permission-denied"},
      {"oldA", "a secretary, by an inactive president", profile("newSec2", "A", "secretaire"), "permission-denied"},
  };
  for (const auto& [who, what, data, expected] : cases) {
    store::DocumentStore db = as(S(who));
    const QString path = S("users/") + data.value(S("uid")).toString();
    EXPECT_EQ(outcome([&] { testsupport::wait(db.doc(path).set(data)); }), S(expected)) << who << ": " << what;
  }
  // The new secretary then works in the club.
  EXPECT_EQ(outcome([&] { testsupport::wait(as(S("newSec")).doc(S("clubs/A/students/s1")).get()); }), S("allowed"));
}

}  // namespace
