// The Identity Toolkit client against the Firebase Authentication emulator.
#include <QDateTime>
#include <QFile>
#include <QThread>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "emulators.h"
#include "platform/auth/identity_toolkit_auth_client.h"
#include "support/wait.h"

namespace {

using auth::IdentityToolkitAuthClient;

// Short helper that builds QStrings from UTF-8 literals, used for every piece of test text.
QString S(const char* text) { return QString::fromUtf8(text); }

QString codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::CloudException& e) {
    return e.code();
  }
  return S("<none>");
}

// Some server messages carry a colon and a detail after the code, and the mapping goes by the
// leading code only. EMAIL_NOT_FOUND and USER_NOT_FOUND both give user-not-found, and an unknown
// code falls back to internal-error.
TEST(IdentityToolkitErrorCodes, ServerMessagesMapToOurCodes) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"EMAIL_EXISTS", "email-already-in-use"},
      {"INVALID_PASSWORD", "wrong-password"},
      {"EMAIL_NOT_FOUND", "user-not-found"},
      {"INVALID_LOGIN_CREDENTIALS", "invalid-credential"},
      {"USER_DISABLED", "user-disabled"},
      {"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled", "too-many-requests"},
      {"WEAK_PASSWORD : Password should be at least 6 characters", "weak-password"},
      {"INVALID_EMAIL", "invalid-email"},
      {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login"},
      {"TOKEN_EXPIRED", "user-token-expired"},
      {"INVALID_REFRESH_TOKEN", "invalid-user-token"},
      {"USER_NOT_FOUND", "user-not-found"},
      {"SOMETHING_NEW", "internal-error"},
  };
  // The message is streamed with each check, so a failure shows which case broke.
  for (const auto& [message, code] : cases) {
    EXPECT_EQ(auth::identityToolkitErrorCode(S(message)), S(code)) << message;
  }
}

// These tests need a running emulator. If it cannot start, the test is skipped when the emulator
// reports a reason and failed otherwise.
class AuthEmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // skipReason tells an emulator that is unavailable on purpose (skip) apart from one that
    // failed to start (fail).
    if (!testsupport::authEmulator().ensureRunning()) {
      if (!testsupport::authEmulator().skipReason().isEmpty())
        GTEST_SKIP() << "Authentication emulator not available: " << testsupport::authEmulator().skipReason().toStdString();
      FAIL() << "the Authentication emulator did not start";
    }
    // Each test gets its own temporary folder, which holds the session file when persistence is
    // asked for.
    ASSERT_TRUE(m_dir.isValid());
  }

  // Both token endpoints point at the emulator under host-named paths. sessionFile is set only
  // when persist is true, so default clients keep no session between instances.
  auth::IdentityToolkitConfig config(bool persist = false) const {
    auth::IdentityToolkitConfig c;
    c.apiKey = S("fake-api-key");
    c.authEndpoint = testsupport::authEmulator().endpoint() + S("/identitytoolkit.googleapis.com");
    c.secureTokenEndpoint = testsupport::authEmulator().endpoint() + S("/securetoken.googleapis.com");
    c.deadline = std::chrono::seconds(10);
    if (persist) c.sessionFile = m_dir.filePath(S("session.json"));
    return c;
  }

  // The client is started before it is returned, so tests can check hasState and call it directly.
  std::unique_ptr<IdentityToolkitAuthClient> client(bool persist = false) {
    auto c = std::make_unique<IdentityToolkitAuthClient>(config(persist), std::make_shared<http::NetworkHttpClient>());
    c->start();
    return c;
  }

  // Each address combines the process id and a counter. This keeps runs against the same emulator,
  // and tests within one run, from colliding on an existing account.
  static QString freshEmail() {
    static int n = 0;
    return S("officer%1-%2@club.test").arg(QCoreApplication::applicationPid()).arg(++n);
  }

  // The emulator's administration interface (token "owner").
  static void adminUpdate(const QJsonObject& body) {
    // Calls the emulator's accounts:update with the owner bearer token. If the call fails, the
    // ASSERT returns only from this helper, but the test is still marked failed.
    http::NetworkHttpClient http;
    const QUrl url(testsupport::authEmulator().endpoint() +
                   S("/identitytoolkit.googleapis.com/v1/projects/demo-velmaron/accounts:update"));
    const http::Headers headers{qMakePair(QByteArray("Content-Type"), QByteArray("application/json")),
                                qMakePair(QByteArray("Authorization"), QByteArray("Bearer owner"))};
    const auto response = testsupport::wait(http.post(url, headers, QJsonDocument(body).toJson()));
    ASSERT_TRUE(response.isSuccess()) << response.body.toStdString();
  }

  // The error message the service gives for an identity token, or "" when it takes it.
  static QString lookupError(const QString& idToken) {
    http::NetworkHttpClient http;
    const QUrl url(testsupport::authEmulator().endpoint() +
                   S("/identitytoolkit.googleapis.com/v1/accounts:lookup?key=fake-api-key"));
    const http::Headers headers{qMakePair(QByteArray("Content-Type"), QByteArray("application/json"))};
    QJsonObject body;
    body.insert(S("idToken"), idToken);
    const auto response = testsupport::wait(http.post(url, headers, QJsonDocument(body).toJson()));
    // An empty string means the service accepted the token. A refusal returns error.message as it
    // is, for example TOKEN_EXPIRED.
    if (response.isSuccess()) return {};
    return QJsonDocument::fromJson(response.body).object().value(S("error")).toObject().value(S("message")).toString();
  }

  // Reads the refresh token straight from the persisted session file, or returns empty when the
  // file cannot be opened.
  QString savedRefreshToken() const {
    QFile f(m_dir.filePath(S("session.json")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(S("refreshToken")).toString();
  }

  QTemporaryDir m_dir;
};

TEST_F(AuthEmulatorTest, CreateSignOutAndSignInAgain) {
  auto c = client();
  ASSERT_TRUE(c->hasState());
  EXPECT_FALSE(c->currentUser());
  // With nobody signed in, getIdToken gives an empty optional instead of throwing.
  EXPECT_FALSE(testsupport::wait(c->getIdToken()).has_value()) << "no token with nobody signed in";

  const QString email = freshEmail();
  const auto created = testsupport::wait(c->createUserWithEmailAndPassword(email, S("secret1")));
  ASSERT_TRUE(created.user);
  EXPECT_EQ(created.user->email, email);
  EXPECT_FALSE(created.user->uid.isEmpty());
  EXPECT_EQ(c->currentUser(), created.user) << "a new account is signed in";

  testsupport::wait(c->signOut());
  EXPECT_FALSE(c->currentUser());
  const auto signedIn = testsupport::wait(c->signInWithEmailAndPassword(email, S("secret1")));
  EXPECT_EQ(signedIn.user, created.user);
}

TEST_F(AuthEmulatorTest, RefusalsCarryOurCodes) {
  auto c = client();
  const QString email = freshEmail();
  testsupport::wait(c->createUserWithEmailAndPassword(email, S("secret1")));
  const QString uid = c->currentUser()->uid;
  testsupport::wait(c->signOut());

  // Each case pairs a label, a deferred call that returns a credential task, and the code the call
  // must fail with.
  struct Case {
    const char* name;
    std::function<QCoro::Task<auth::UserCredential>()> action;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"address already used", [&] { return c->createUserWithEmailAndPassword(email, S("another1")); },
       "email-already-in-use"},
      {"wrong password", [&] { return c->signInWithEmailAndPassword(email, S("wrong-one")); }, "wrong-password"},
      {"unknown address", [&] { return c->signInWithEmailAndPassword(freshEmail(), S("secret1")); },
       "user-not-found"},
      {"weak password", [&] { return c->createUserWithEmailAndPassword(freshEmail(), S("123")); }, "weak-password"},
      {"invalid address", [&] { return c->createUserWithEmailAndPassword(S("not-an-address"), S("secret1")); },
       "invalid-email"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(codeOf([&] { testsupport::wait(k.action()); }), S(k.code)) << k.name;
    // A refused call must also leave nobody signed in.
    EXPECT_FALSE(c->currentUser()) << k.name;
  }

  QJsonObject disable;
  disable.insert(S("localId"), uid);
  disable.insert(S("disableUser"), true);
  // The account is disabled only after the cases above, because they need it enabled to get their
  // own codes.
  adminUpdate(disable);
  EXPECT_EQ(codeOf([&] { testsupport::wait(c->signInWithEmailAndPassword(email, S("secret1"))); }),
            S("user-disabled"));
}

TEST_F(AuthEmulatorTest, TokensAreCachedAndRefreshed) {
  qint64 now = QDateTime::currentMSecsSinceEpoch();
  auto cfg = config();
  // The client reads time from this clock, so moving now forward ages cached tokens without real
  // waiting. The lambda holds now by reference, so now must live as long as c.
  cfg.clock = [&now] { return now; };
  IdentityToolkitAuthClient c(cfg, std::make_shared<http::NetworkHttpClient>());
  c.start();
  testsupport::wait(c.createUserWithEmailAndPassword(freshEmail(), S("secret1")));
  const QString first = *testsupport::wait(c.getIdToken());
  EXPECT_EQ(*testsupport::wait(c.getIdToken()), first) << "a fresh token is reused";
  // The emulator's tokens carry the second they were issued in.
  QThread::msleep(1100);
  // Passing true forces a refresh even though the cached token is still fresh.
  const QString forced = *testsupport::wait(c.getIdToken(true));
  EXPECT_NE(forced, first);
  // Only the injected clock moves, by 58 minutes. The refresh below therefore comes from the
  // client's own expiry check, not from anything the server does.
  now += 58 * 60 * 1000;  // within five minutes of the expiry
  QThread::msleep(1100);
  const QString renewed = *testsupport::wait(c.getIdToken());
  EXPECT_NE(renewed, forced) << "a token near its expiry is refreshed";
}

TEST_F(AuthEmulatorTest, PasswordUpdateRevokesTheOldSession) {
  auto c = client(true);
  const QString email = freshEmail();
  testsupport::wait(c->createUserWithEmailAndPassword(email, S("secret1")));
  const QString oldToken = *testsupport::wait(c->getIdToken());
  const QString oldRefresh = savedRefreshToken();
  ASSERT_FALSE(oldRefresh.isEmpty());
  // Before the change, the token the client holds is accepted by the service.
  EXPECT_EQ(lookupError(oldToken), QString());

  // Tokens are stamped to the second; the change must come after the first one.
  QThread::msleep(1100);
  testsupport::wait(c->updatePassword(S("secret2")));
  EXPECT_EQ(lookupError(oldToken), S("TOKEN_EXPIRED")) << "tokens issued before the change are refused";
  // updatePassword must keep the token that came back from the service, so getIdToken hands out an
  // accepted token without a new sign-in.
  const QString newToken = *testsupport::wait(c->getIdToken());
  EXPECT_TRUE(newToken != oldToken) << "the client holds the token that came with the change";
  EXPECT_EQ(lookupError(newToken), QString());

  testsupport::wait(c->signOut());
  EXPECT_EQ(codeOf([&] { testsupport::wait(c->signInWithEmailAndPassword(email, S("secret1"))); }),
            S("wrong-password"));
  EXPECT_TRUE(testsupport::wait(c->signInWithEmailAndPassword(email, S("secret2"))).user);
  // After signing in with the new password, a one-character password is refused with
  // weak-password.
  EXPECT_EQ(codeOf([&] { testsupport::wait(c->updatePassword(S("1"))); }), S("weak-password"));
}

TEST_F(AuthEmulatorTest, DeletionRemovesTheAccountAndSignsOut) {
  auto c = client(true);
  const QString email = freshEmail();
  testsupport::wait(c->createUserWithEmailAndPassword(email, S("secret1")));
  testsupport::wait(c->deleteCurrentUser());
  EXPECT_FALSE(c->currentUser());
  // Deleting the account also removes the persisted session file.
  EXPECT_FALSE(QFile::exists(m_dir.filePath(S("session.json"))));
  EXPECT_EQ(codeOf([&] { testsupport::wait(c->signInWithEmailAndPassword(email, S("secret1"))); }),
            S("user-not-found"));
  // A second deletion, with nobody signed in, fails with no-current-user.
  EXPECT_EQ(codeOf([&] { testsupport::wait(c->deleteCurrentUser()); }), S("no-current-user"));
}

TEST_F(AuthEmulatorTest, SessionIsRestoredFromAnOwnerOnlyFile) {
  const QString email = freshEmail();
  QString uid;
  {
    // The scope destroys the first client before another client reads the same session file.
    auto c = client(true);
    uid = testsupport::wait(c->createUserWithEmailAndPassword(email, S("secret1"))).user->uid;
  }
  const QString file = m_dir.filePath(S("session.json"));
  ASSERT_TRUE(QFile::exists(file));
  // Masks the group and other permission bits. The session file must be readable and writable by
  // its owner only.
  EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                        QFileDevice::WriteOther),
            QFileDevice::Permissions());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(f.readAll().contains("secret1")) << "the password is never kept";

  // A new client on the same file starts signed in as the same user and can get a token from the
  // stored refresh token.
  auto restored = client(true);
  ASSERT_TRUE(restored->currentUser());
  EXPECT_EQ(restored->currentUser()->uid, uid);
  EXPECT_TRUE(testsupport::wait(restored->getIdToken()).has_value());

  // Another client without the file knows nobody.
  EXPECT_FALSE(client(false)->currentUser());

  // A saved session whose account is gone ends at the first token refresh.
  testsupport::wait(restored->deleteCurrentUser());
  {
    // Writes a well-formed session for the deleted account, with a refresh token the service will
    // refuse.
    QFile stale(file);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    QJsonObject o;
    o.insert(S("uid"), uid);
    o.insert(S("email"), email);
    o.insert(S("refreshToken"), S("not-a-valid-token"));
    stale.write(QJsonDocument(o).toJson());
  }
  auto orphan = client(true);
  ASSERT_TRUE(orphan->currentUser());
  EXPECT_NE(codeOf([&] { testsupport::wait(orphan->getIdToken()); }), S("<none>"));
}

TEST_F(AuthEmulatorTest, TwoClientsKeepTheirSignInsApart) {
  // Two clients without a session file hold separate state. Signing one out leaves the other's
  // user in place.
  auto president = client();
  auto creator = client();
  const auto p = testsupport::wait(president->createUserWithEmailAndPassword(freshEmail(), S("secret1")));
  const auto officer = testsupport::wait(creator->createUserWithEmailAndPassword(freshEmail(), S("secret1")));
  EXPECT_EQ(president->currentUser(), p.user);
  EXPECT_EQ(creator->currentUser(), officer.user);
  testsupport::wait(creator->signOut());
  EXPECT_EQ(president->currentUser(), p.user);
}

}  // namespace
