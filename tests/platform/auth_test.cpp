// The embedded authentication client: its error codes, its stream of states, saved
// sessions, tokens and throttling.
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <sodium.h>

#include <mutex>

#include "platform/auth/embedded_auth_client.h"
#include "platform/store/embedded/embedded_database.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

using auth::AuthState;
using auth::EmbeddedAuthClient;
using auth::EmbeddedAuthConfig;
using testsupport::wait;

QString codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::CloudException& e) {
    return e.code();
  }
  return QStringLiteral("<none>");
}

// Ten rounds of the event loop let queued state deliveries reach subscribers before a test checks
// them. Anything that needs more rounds would not have arrived yet.
void drain() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

class AuthTest : public testsupport::TempDirTest {
 protected:
  // Each test gets a fresh database file in its own temporary directory.
  void SetUp() override {
    TempDirTest::SetUp();
    m_db = store::embedded::EmbeddedDatabase::open(path(QStringLiteral("auth.db")));
  }

  // The clock is replaced by m_now, so tests move time only through advanceMinutes. The session
  // file is set unless saved is false. Starting and draining before returning means the first
  // state has already been delivered.
  std::unique_ptr<EmbeddedAuthClient> client(EmbeddedAuthConfig config = {}, bool saved = true) {
    if (saved) config.sessionFile = path(QStringLiteral("session.key"));
    config.clock = [this] { return m_now; };
    auto c = std::make_unique<EmbeddedAuthClient>(m_db, config);
    c->start();
    drain();
    return c;
  }

  // m_now is in microseconds: minutes × 60 × 1,000,000, so 16 minutes adds 960,000,000.
  void advanceMinutes(int minutes) { m_now += qint64(minutes) * 60 * 1000000; }

  std::shared_ptr<store::embedded::EmbeddedDatabase> m_db;
  qint64 m_now = 1767225600LL * 1000000;
};

TEST_F(AuthTest, StreamStartsPendingThenDeliversEveryState) {
  // This client is built directly, with no session file and the default clock, so its first state
  // can be watched from the start.
  EmbeddedAuthClient raw(m_db, {});
  EXPECT_FALSE(raw.hasState()) << "pending until the event loop runs";
  QObject context;
  std::vector<AuthState> seen;
  raw.start();
  raw.subscribe(&context, [&](const AuthState& s) { seen.push_back(s); });
  drain();
  // The first state delivered after start has no user.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].user.has_value());

  // The stored address is trimmed and lowercased, so later sign-ins can use the plain form.
  const auto credential = wait(raw.createUserWithEmailAndPassword(QStringLiteral("  Kim@Club.CI "), QStringLiteral("secret1")));
  ASSERT_TRUE(credential.user.has_value());
  EXPECT_EQ(credential.user->email, QStringLiteral("kim@club.ci"));
  wait(raw.signOut());
  wait(raw.signInWithEmailAndPassword(QStringLiteral("kim@club.ci"), QStringLiteral("secret1")));
  drain();
  // Creation signs the user in, sign-out clears the user, and sign-in restores it: three states
  // after the first.
  ASSERT_EQ(seen.size(), 4u) << "each state arrives once, in order";
  EXPECT_EQ(seen[1].user, credential.user);
  EXPECT_FALSE(seen[2].user.has_value());
  EXPECT_EQ(seen[3].user, credential.user);

  // A listener that subscribes later gets the current state first.
  std::vector<AuthState> late;
  raw.subscribe(&context, [&](const AuthState& s) { late.push_back(s); });
  drain();
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].user, credential.user);
}

TEST_F(AuthTest, EachRefusalHasItsCode) {
  EmbeddedAuthConfig open;
  // Enumeration protection is turned off so that an unknown address and a wrong password get
  // separate codes.
  open.emailEnumerationProtection = false;
  auto c = client(open);
  wait(c->createUserWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1")));
  const QString uid = c->currentUser()->uid;
  wait(c->signOut());
  struct Case {
    const char* name;
    std::function<void()> action;
    QString code;
  };
  const std::vector<Case> cases = {
      {"malformed address", [&] { wait(c->signInWithEmailAndPassword(QStringLiteral("a-club.ci"), QStringLiteral("x"))); },
       auth::codes::invalidEmail},
      {"malformed address at creation",
       [&] { wait(c->createUserWithEmailAndPassword(QStringLiteral("a@"), QStringLiteral("secret1"))); }, auth::codes::invalidEmail},
      {"short password", [&] { wait(c->createUserWithEmailAndPassword(QStringLiteral("b@club.ci"), QStringLiteral("12345"))); },
       auth::codes::weakPassword},
      {"address taken, whatever its case",
       [&] { wait(c->createUserWithEmailAndPassword(QStringLiteral(" A@Club.ci"), QStringLiteral("secret2"))); },
       auth::codes::emailAlreadyInUse},
      {"unknown address", [&] { wait(c->signInWithEmailAndPassword(QStringLiteral("z@club.ci"), QStringLiteral("secret1"))); },
       auth::codes::userNotFound},
      {"wrong password", [&] { wait(c->signInWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("Secret1"))); },
       auth::codes::wrongPassword},
      {"password change while signed out", [&] { wait(c->updatePassword(QStringLiteral("another1"))); }, auth::codes::noCurrentUser},
  };
  for (const auto& k : cases) EXPECT_EQ(codeOf(k.action), k.code) << k.name;
  EXPECT_FALSE(c->currentUser().has_value());

  // The account is disabled directly in the database. The right password then gives userDisabled
  // and leaves nobody signed in.
  EmbeddedAuthClient::setAccountDisabled(*m_db, uid, true);
  EXPECT_EQ(codeOf([&] { wait(c->signInWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1"))); }),
            auth::codes::userDisabled);
  EXPECT_FALSE(c->currentUser().has_value());
}

// With the default config, an unknown address and a wrong password both give invalidCredential. A
// password with a leading space is simply wrong, because it is not trimmed.
TEST_F(AuthTest, EnumerationProtectionGivesOneCodeForUnknownAddressAndWrongPassword) {
  auto c = client();
  wait(c->createUserWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1")));
  wait(c->signOut());
  EXPECT_EQ(codeOf([&] { wait(c->signInWithEmailAndPassword(QStringLiteral("z@club.ci"), QStringLiteral("secret1"))); }),
            auth::codes::invalidCredential);
  EXPECT_EQ(codeOf([&] { wait(c->signInWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("nope123"))); }),
            auth::codes::invalidCredential);
  EXPECT_EQ(codeOf([&] { wait(c->signInWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral(" secret1"))); }),
            auth::codes::invalidCredential)
      << "passwords are never trimmed";
}

// The time of an answer must not tell which addresses have an account: an unknown
// address has its password checked once, like a known one, against a hash of the
// same cost (the same Argon2id parameters) that matches no account.
TEST_F(AuthTest, UnknownAddressCostsThePasswordCheckOfAKnownOne) {
  // Each call to verifyPassword records the hash and password it received, so the test can see
  // what was checked.
  struct Check {
    QByteArray hash;
    QString password;
  };
  std::mutex mutex;
  std::vector<Check> checks;
  EmbeddedAuthConfig config;
  config.verifyPassword = [&](const QByteArray& hash, const QString& password) {
    // The lock guards checks, whichever thread runs the password check.
    const std::lock_guard<std::mutex> lock(mutex);
    checks.push_back({hash, password});
    // libsodium's verifier returns 0 on a match, so only an exact match counts as success.
    return crypto_pwhash_str_verify(hash.constData(), password.toUtf8().constData(),
                                    static_cast<unsigned long long>(password.toUtf8().size())) == 0;
  };
  auto c = client(config);
  wait(c->createUserWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1")));
  wait(c->signOut());
  // The account's stored hash is read straight from its table, to compare with the hash the check
  // received.
  auto stored = m_db->db().prepare("SELECT password_hash FROM auth_accounts WHERE email = 'a@club.ci'");
  ASSERT_TRUE(stored.step());
  const QByteArray accountHash = stored.columnText(0).toUtf8();
  // "$argon2id$v=19$m=65536,t=2,p=1$": the algorithm and its cost, before the salt.
  const auto parameters = [](const QByteArray& hash) { return hash.left(hash.lastIndexOf('$', hash.lastIndexOf('$') - 1)); };

  struct Case {
    const char* name;
    QString email;
    QString password;
  };
  const Case cases[] = {
      {"known address, wrong password", QStringLiteral("a@club.ci"), QStringLiteral("nope123")},
      {"unknown address", QStringLiteral("z@club.ci"), QStringLiteral("nope123")},
      {"unknown address with a known account's password", QStringLiteral("y@club.ci"), QStringLiteral("secret1")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    checks.clear();
    EXPECT_EQ(codeOf([&] { wait(c->signInWithEmailAndPassword(k.email, k.password)); }), auth::codes::invalidCredential);
    ASSERT_EQ(checks.size(), 1u) << "one password check per sign-in";
    EXPECT_EQ(checks[0].password, k.password);
    EXPECT_EQ(parameters(checks[0].hash), parameters(accountHash)) << checks[0].hash.toStdString();
    // Only the known address is checked against its own hash. Unknown addresses are checked
    // against another hash with the same parameters, even when the password is a real account's.
    EXPECT_EQ(checks[0].hash == accountHash, k.email == QStringLiteral("a@club.ci"));
  }
  EXPECT_EQ(parameters(accountHash), QByteArray("$argon2id$v=19$m=65536,t=2,p=1"));
  EXPECT_FALSE(c->currentUser().has_value());
}

// Five wrong passwords lock the address, so the sixth attempt is refused even with the right
// password. Another address is unaffected. After 16 minutes the right password works again.
TEST_F(AuthTest, RepeatedFailuresForOneAddressAreThrottled) {
  auto c = client();
  wait(c->createUserWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1")));
  wait(c->signOut());
  auto attempt = [&](const char* password) {
    return codeOf([&] { wait(c->signInWithEmailAndPassword(QStringLiteral("a@club.ci"), QString::fromUtf8(password))); });
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(attempt("wrong00"), auth::codes::invalidCredential);
  EXPECT_EQ(attempt("secret1"), auth::codes::tooManyRequests) << "even the right password waits";
  EXPECT_EQ(codeOf([&] { wait(c->signInWithEmailAndPassword(QStringLiteral("other@club.ci"), QStringLiteral("x12345"))); }),
            auth::codes::invalidCredential)
      << "another address is not throttled";
  advanceMinutes(16);
  EXPECT_EQ(attempt("secret1"), QStringLiteral("<none>"));
  wait(c->signOut());
  // A success resets the failure count, so one wrong attempt gives invalidCredential again rather
  // than tooManyRequests.
  EXPECT_EQ(attempt("wrong00"), auth::codes::invalidCredential) << "a success clears the count";
  EXPECT_EQ(attempt("secret1"), QStringLiteral("<none>"));
}

TEST_F(AuthTest, SavedSessionIsRestoredAndSignOutForgetsIt) {
  QString uid;
  {
    // The client is destroyed at the end of this block, while its session file stays on disk for
    // the next client.
    auto c = client();
    wait(c->createUserWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1")));
    uid = c->currentUser()->uid;
  }
  QFile file(path(QStringLiteral("session.key")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  file.close();
  EXPECT_FALSE(saved.contains("secret1"));
  // The session file must not be readable by the group or by others.
  EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
  {
    auto s = m_db->db().prepare("SELECT count(*) FROM auth_sessions WHERE secret_hash = ?");
    // The file's content is decoded from base64url and looked up as a secret hash. No row matches,
    // because the database holds only a hash of that secret.
    s.bindBlob(1, QByteArray::fromBase64(saved, QByteArray::Base64UrlEncoding));
    s.step();
    EXPECT_EQ(s.columnInt(0), 0) << "the database keeps a hash of the secret, never the secret";
  }

  // After 6 minutes, a new client restores the same user at start, but not as a fresh sign-in.
  advanceMinutes(6);
  auto restored = client();
  ASSERT_TRUE(restored->hasState());
  ASSERT_TRUE(restored->currentUser().has_value());
  EXPECT_EQ(restored->currentUser()->uid, uid);
  // The restored sign-in time is already 6 minutes old, so a password change asks for a recent
  // sign-in.
  EXPECT_EQ(codeOf([&] { wait(restored->updatePassword(QStringLiteral("secret2"))); }), auth::codes::requiresRecentLogin)
      << "the sign-in time is kept with the session";

  // Signing out removes the saved session, so the next client starts with nobody signed in.
  wait(restored->signOut());
  auto again = client();
  EXPECT_FALSE(again->currentUser().has_value());

  // A session file whose secret is unknown signs nobody in.
  QFile forged(path(QStringLiteral("session.key")));
  ASSERT_TRUE(forged.open(QIODevice::WriteOnly));
  forged.write("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
  forged.close();
  EXPECT_FALSE(client()->currentUser().has_value());
}

TEST_F(AuthTest, ATokenIsTakenOnlyInTheSpellingItWasIssuedIn) {
  auto c = client();
  wait(c->createUserWithEmailAndPassword(QStringLiteral("junk@club.ci"), QStringLiteral("secret1")));
  const QString token = *wait(c->getIdToken());
  ASSERT_TRUE(EmbeddedAuthClient::verifyIdToken(*m_db, token, m_now).has_value());
  // Supplies the shared inputs of the member sheet tests: a fixed today and season, one member,
  // fee settings and journal entries. Tests lean on the defaults fitting together: today,
  // 2026-03-05, falls inside the season 2025-2026. The member is born in 2012, so under 18 on that
  // day. Entries are recorded on 2025-10-01, inside the season, under the member's id. The fee
  // settings start from the club's initial settings with only the insurance and monthly training
  // amounts replaced.
  const qsizetype payloadStart = token.indexOf(u'.') + 1;
  const qsizetype signatureStart = token.lastIndexOf(u'.') + 1;
  // The signature's last character carries two bits of padding: flipping one of them
  // decodes to the same bytes.
  QString sameBytes = token;
  // This is the base64url alphabet. XOR with 1 flips the lowest bit of the last character's 6-bit
  // value.
  const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
  const qsizetype last = alphabet.indexOf(token.back());
  sameBytes.back() = alphabet.at(last ^ 1);
  const std::vector<std::pair<const char*, QString>> cases = {
      {"junk after the signature", token + QStringLiteral("!!")},
      {"junk inside the signature", QString(token).insert(signatureStart + 4, QStringLiteral("*~"))},
      {"padding after the signature", token + QStringLiteral("=")},
      {"a line break in the signature", QString(token).insert(signatureStart + 10, u'\n')},
      {"other padding bits", sameBytes},
      {"junk inside the payload", QString(token).insert(payloadStart + 2, QStringLiteral("$"))},
      {"a non-ASCII character", token + QStringLiteral("é")},
  };
  // Each variant must be refused, because only the exact encoding issued is accepted.
  for (const auto& [what, forged] : cases) {
    EXPECT_FALSE(EmbeddedAuthClient::verifyIdToken(*m_db, forged, m_now).has_value()) << what;
  }
}

TEST_F(AuthTest, TokensAreSignedExpireAndDieWithThePassword) {
  auto c = client();
  // Without a signed-in user, there is no token.
  EXPECT_FALSE(wait(c->getIdToken()).has_value()) << "nobody signed in";
  wait(c->createUserWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1")));
  const QString token = *wait(c->getIdToken());
  EXPECT_EQ(*wait(c->getIdToken()), token) << "cached";
  ASSERT_TRUE(EmbeddedAuthClient::verifyIdToken(*m_db, token, m_now).has_value());
  EXPECT_EQ(EmbeddedAuthClient::verifyIdToken(*m_db, token, m_now)->uid, c->currentUser()->uid);

  QString tampered = token;
  // Changing one payload character breaks the signature check.
  tampered[tampered.indexOf(u'.') + 3] = tampered[tampered.indexOf(u'.') + 3] == u'A' ? u'B' : u'A';
  EXPECT_FALSE(EmbeddedAuthClient::verifyIdToken(*m_db, tampered, m_now).has_value());
  EXPECT_FALSE(EmbeddedAuthClient::verifyIdToken(*m_db, QStringLiteral("not.a.token"), m_now).has_value());
  // The same token is refused 61 minutes later.
  EXPECT_FALSE(EmbeddedAuthClient::verifyIdToken(*m_db, token, m_now + 61LL * 60 * 1000000).has_value()) << "expired";

  // Another machine signed in to the same account loses its session on a password change.
  EmbeddedAuthClient other(m_db, {});
  other.start();
  wait(other.signInWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1")));
  const QString otherToken = *wait(other.getIdToken());

  // The password change voids both earlier tokens, while the changing client gets a fresh, valid
  // one.
  wait(c->updatePassword(QStringLiteral("secret2")));
  EXPECT_FALSE(EmbeddedAuthClient::verifyIdToken(*m_db, token, m_now).has_value());
  EXPECT_FALSE(EmbeddedAuthClient::verifyIdToken(*m_db, otherToken, m_now).has_value());
  const QString renewed = *wait(c->getIdToken());
  EXPECT_TRUE(EmbeddedAuthClient::verifyIdToken(*m_db, renewed, m_now).has_value());
  // A forced refresh on the other client fails with user-token-expired and signs it out.
  EXPECT_EQ(codeOf([&] { wait(other.getIdToken(true)); }), QStringLiteral("user-token-expired"));
  EXPECT_FALSE(other.currentUser().has_value());

  wait(c->signOut());
  // Only the new password works after the change.
  EXPECT_EQ(codeOf([&] { wait(c->signInWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1"))); }),
            auth::codes::invalidCredential);
  EXPECT_EQ(codeOf([&] { wait(c->signInWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret2"))); }),
            QStringLiteral("<none>"));
}

TEST_F(AuthTest, SensitiveChangesNeedARecentSignIn) {
  auto c = client();
  wait(c->createUserWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1")));
  // The weak-password check comes before the recency check: right after sign-up, "123" is refused
  // as weak.
  EXPECT_EQ(codeOf([&] { wait(c->updatePassword(QStringLiteral("123"))); }), auth::codes::weakPassword);
  advanceMinutes(6);
  // Six minutes after sign-up, changing the password and deleting the account both ask for a
  // recent sign-in.
  EXPECT_EQ(codeOf([&] { wait(c->updatePassword(QStringLiteral("secret2"))); }), auth::codes::requiresRecentLogin);
  EXPECT_EQ(codeOf([&] { wait(c->deleteCurrentUser()); }), auth::codes::requiresRecentLogin);
  wait(c->signInWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1")));
  // A new sign-in allows the deletion. Afterwards, the old credentials fail and the address can be
  // registered again.
  wait(c->deleteCurrentUser());
  EXPECT_FALSE(c->currentUser().has_value());
  EXPECT_EQ(codeOf([&] { wait(c->signInWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret1"))); }),
            auth::codes::invalidCredential);
  // The address is free again.
  EXPECT_NO_THROW(wait(c->createUserWithEmailAndPassword(QStringLiteral("a@club.ci"), QStringLiteral("secret9"))));
}

}  // namespace
