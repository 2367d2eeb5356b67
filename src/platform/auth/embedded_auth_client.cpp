/*
 * Keeps local e-mail and password accounts in the embedded SQLite database and issues signed
 * identity tokens for them. A sign-up hashes the password on a worker thread, and a sign-in
 * verifies it there. Then beginSession stores the digest of a fresh random secret in auth_sessions
 * and writes the secret to the session file, which start reads back on the next run. Each
 * account's token_generation is copied into its session and into every token, and updatePassword
 * raises it, so older sessions and tokens stop matching in start, getIdToken and verifyIdToken.
 * Failed sign-ins are counted per address in auth_failures, and they throttle further attempts
 * within a time window.
 */
#include "platform/auth/embedded_auth_client.h"

#include <sodium.h>

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>

#include "platform/sqlite/sqlite_db.h"
#include "platform/store/embedded/embedded_database.h"
#include "platform/store/ids.h"

namespace auth {

using platform::sqlite::Database;
using platform::sqlite::SqliteError;
using store::embedded::EmbeddedDatabase;

// In-memory state of the signed-in user. secretHash identifies its auth_sessions row, and
// generation is the account's token_generation when the session was made or last updated. token
// and tokenExpiry (microseconds) cache the last issued identity token.
struct EmbeddedAuthClient::Session {
  AuthUser user;
  QByteArray secretHash;
  qint64 generation = 0;
  qint64 authTime = 0;  // when the password was last given
  QString token;
  qint64 tokenExpiry = 0;
};

namespace {

// Stored times and now() are in microseconds, while config durations and token iat/exp are in
// seconds; this factor converts between them.
constexpr qint64 kMicros = 1000000;
// A cached token is renewed this long before it expires.
constexpr qint64 kTokenRenewMargin = 5 * 60 * kMicros;

// Unkeyed crypto_generichash digest of a session secret. The database and m_session keep only this
// digest, and session lookups compare digests, never raw secrets.
QByteArray hashSecret(const QByteArray& secret) {
  QByteArray out(crypto_generichash_BYTES, Qt::Uninitialized);
  crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), static_cast<size_t>(out.size()),
                     reinterpret_cast<const unsigned char*>(secret.constData()), static_cast<size_t>(secret.size()),
                     nullptr, 0);
  return out;
}

QByteArray randomBytes(int n) {
  QByteArray out(n, Qt::Uninitialized);
  randombytes_buf(out.data(), static_cast<size_t>(n));
  return out;
}

QString normaliseEmail(const QString& email) { return email.trimmed().toLower(); }

bool looksLikeEmail(const QString& email) {
  static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
  return pattern.match(email).hasMatch();
}

// Reads the HMAC key from the meta table on every call. If the row is missing, signing or
// verifying throws internalError.
QByteArray tokenKey(Database& db) {
  auto s = db.prepare("SELECT value FROM meta WHERE key = 'token_key'");
  if (!s.step()) throw authError(codes::internalError, QStringLiteral("The local account database has no signing key."));
  return s.columnBlob(0);
}

// HMAC-SHA256 of message under key, crypto_auth_hmacsha256_BYTES long; it becomes the third part
// of a token.
QByteArray sign(const QByteArray& key, const QByteArray& message) {
  QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.constData()),
                              static_cast<size_t>(key.size()));
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.constData()),
                                static_cast<unsigned long long>(message.size()));
  crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(mac.data()));
  return mac;
}

// URL-safe alphabet without '=' padding, the spelling used for every token part and for the
// session file.
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// A token part in the one spelling that encoding gives: any other character, and any
// other text that happens to decode to the same bytes, is refused.
std::optional<QByteArray> strictBase64(const QString& text) {
  const QByteArray latin = text.toLatin1();
  // Going through Latin-1 and back refuses any character above U+00FF before decoding is tried.
  if (QString::fromLatin1(latin) != text) return std::nullopt;
  auto decoded = QByteArray::fromBase64Encoding(latin, kB64 | QByteArray::AbortOnBase64DecodingErrors);
  // Re-encoding the bytes and comparing refuses text that decodes but is not exactly what encoding
  // would give, such as a final character with unused low bits set.
  if (!decoded || decoded.decoded.toBase64(kB64) != latin) return std::nullopt;
  return std::move(decoded.decoded);
}

// Returns empty when the file is missing or unreadable, which start treats as no saved session.
// Decoding here is lenient, unlike strictBase64.
QByteArray readSessionFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QByteArray::fromBase64(file.readAll().trimmed(), kB64);
}

// QSaveFile writes to a temporary file, and commit replaces the target in one step, so a reader
// sees the old secret or the new one. If the file cannot be opened, nothing is saved and the
// session lasts only as long as the client.
void writeSessionFile(const QString& path, const QByteArray& secret) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  // Readable by the user alone; the secret never goes to ordinary settings.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(secret.toBase64(kB64));
  file.commit();
}

// Turns a SQLite failure into internalError, keeping the library's message.
platform::CloudException localFailure(const SqliteError& e) {
  return authError(codes::internalError, QStringLiteral("Local account database error: %1").arg(QString::fromUtf8(e.what())));
}

// Password hashing takes a noticeable moment; it runs off the interface thread.
QCoro::Task<QByteArray> hashPassword(QString password) {
  // The lambda holds its own copy of the password for the worker thread.
  QFuture<QByteArray> future = QtConcurrent::run([password] {
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_str writes a NUL-terminated string into a crypto_pwhash_STRBYTES buffer.
    QByteArray out(crypto_pwhash_STRBYTES, '\0');
    if (crypto_pwhash_str(out.data(), utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
      // An empty result marks failure (libsodium could not get the memory limit); it is turned
      // into an error after the await.
      return QByteArray();
    }
    // Cutting at the first NUL leaves only the encoded hash text that is stored in password_hash.
    out.truncate(static_cast<qsizetype>(qstrlen(out.constData())));
    return out;
  });
  QByteArray hash = co_await future;
  if (hash.isEmpty()) throw authError(codes::internalError, QStringLiteral("Out of memory while protecting the password."));
  co_return hash;
}

// crypto_pwhash_str_verify reads the algorithm, cost and salt from the hash string itself, so a
// hash made with other parameters still verifies.
bool argon2Verify(const QByteArray& hash, const QString& password) {
  const QByteArray utf8 = password.toUtf8();
  return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
}

// Arguments are taken by value because the worker thread uses them after the caller has moved on.
// A configured verifier replaces the Argon2 check entirely.
QCoro::Task<bool> verifyPassword(QByteArray hash, QString password,
                                 std::function<bool(const QByteArray&, const QString&)> verifier) {
  QFuture<bool> future = QtConcurrent::run([hash, password, verifier] {
    return verifier ? verifier(hash, password) : argon2Verify(hash, password);
  });
  co_return co_await future;
}

// The hash of a random password, thrown away once hashed, with the interactive
// parameters that hashPassword uses.
constexpr char kUnknownAccountHash[] =
    "$argon2id$v=19$m=65536,t=2,p=1$CcqMJZeeLFO/vkYwppInvg$fRJWsU3VH09vQfvXDqltrqu0W+dWj94MO+8nuYRhz+8";

}  // namespace

// Reads nothing and publishes nothing; start must be called for the first state.
EmbeddedAuthClient::EmbeddedAuthClient(std::shared_ptr<EmbeddedDatabase> database, EmbeddedAuthConfig config,
                                       QObject* parent)
    : AuthClient(parent), m_database(std::move(database)), m_config(std::move(config)) {}

EmbeddedAuthClient::~EmbeddedAuthClient() = default;

qint64 EmbeddedAuthClient::now() const {
  // A configured clock takes precedence, so tests can move time forward.
  if (m_config.clock) return m_config.clock();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void EmbeddedAuthClient::start() {
  AuthState first;
  if (!m_config.sessionFile.isEmpty()) {
    const QByteArray secret = readSessionFile(m_config.sessionFile);
    if (!secret.isEmpty()) {
      try {
        // A saved secret counts only if its account is enabled and the account's generation still
        // equals the session's, so a password change or a disable elsewhere drops the saved
        // session.
        auto s = m_database->db().prepare(
            "SELECT a.uid, a.email, s.created_us, s.generation FROM auth_sessions s JOIN auth_accounts a ON a.uid = s.uid "
            "WHERE s.secret_hash = ? AND a.disabled = 0 AND a.token_generation = s.generation");
        s.bindBlob(1, hashSecret(secret));
        if (s.step()) {
          m_session = std::make_unique<Session>();
          m_session->user = {s.columnText(0), s.columnText(1)};
          m_session->secretHash = hashSecret(secret);
          // created_us is when the password was given, and requireRecentLogin measures from it. A
          // restored session keeps that time, so restarting the program does not count as a fresh
          // login.
          m_session->authTime = s.columnInt(2);
          m_session->generation = s.columnInt(3);
          first.user = m_session->user;
        } else {
          // No matching row means the file's secret is dead, so the file is removed. A SQLite
          // error instead keeps the file and reports the error in the first state.
          QFile::remove(m_config.sessionFile);
        }
      } catch (const SqliteError& e) {
        first.error = QString::fromUtf8(e.what());
      }
    }
  }
  // The first state comes from the event loop: until then the stream is pending.
  QTimer::singleShot(0, this, [this, first] { publish(first); });
}

void EmbeddedAuthClient::beginSession(const QString& uid, const QString& email, qint64 authTime, bool save) {
  Database& db = m_database->db();
  // The raw secret exists only here and in the session file; the database and m_session keep its
  // digest.
  const QByteArray secret = randomBytes(32);
  auto session = std::make_unique<Session>();
  session->user = {uid, email};
  session->secretHash = hashSecret(secret);
  session->authTime = authTime;
  {
    auto s = db.prepare("SELECT token_generation FROM auth_accounts WHERE uid = ?");
    s.bind(1, uid);
    // If the account row is missing, generation stays 0.
    if (s.step()) session->generation = s.columnInt(0);
  }
  // The new row is inserted before the old one is deleted. If the insert throws, the current
  // session is left as it was and the SqliteError reaches the caller's handler.
  db.prepare("INSERT INTO auth_sessions (secret_hash, uid, generation, created_us) VALUES (?, ?, ?, ?)")
      .bindBlob(1, session->secretHash)
      .bind(2, uid)
      .bind(3, session->generation)
      .bind(4, authTime)
      .run();
  if (m_session) {
    db.prepare("DELETE FROM auth_sessions WHERE secret_hash = ?").bindBlob(1, m_session->secretHash).run();
  }
  m_session = std::move(session);
  // Without a configured file, the new session ends with the client.
  if (save && !m_config.sessionFile.isEmpty()) writeSessionFile(m_config.sessionFile, secret);
  publish(AuthState{m_session->user, std::nullopt});
}

// Does nothing when signed out. Memory and the file are cleared even when the row delete fails,
// and then the signed-out state is published.
void EmbeddedAuthClient::endSession() {
  if (!m_session) return;
  try {
    m_database->db().prepare("DELETE FROM auth_sessions WHERE secret_hash = ?").bindBlob(1, m_session->secretHash).run();
  } catch (const SqliteError&) {
    // The secret is gone from this machine below; a stale row cannot be used.
  }
  m_session.reset();
  if (!m_config.sessionFile.isEmpty()) QFile::remove(m_config.sessionFile);
  publish(AuthState{});
}

// An address is blocked when maxFailedSignIns failures fall inside the current window. With the
// defaults, a window starting at t and holding 5 failures blocks sign-ins until t + 15 minutes;
// after that the old row no longer counts.
bool EmbeddedAuthClient::isThrottled(const QString& email) {
  auto s = m_database->db().prepare("SELECT failures, window_start_us FROM auth_failures WHERE email = ?");
  s.bind(1, email);
  if (!s.step()) return false;
  const qint64 windowEnd = s.columnInt(1) + m_config.failedSignInWindowSeconds * kMicros;
  return s.columnInt(0) >= m_config.maxFailedSignIns && now() < windowEnd;
}

void EmbeddedAuthClient::recordFailure(const QString& email) {
  Database& db = m_database->db();
  const qint64 t = now();
  // Reading and writing in one write transaction keeps two processes failing at once from losing a
  // count.
  db.writeTransaction([&] {
    auto s = db.prepare("SELECT failures, window_start_us FROM auth_failures WHERE email = ?");
    s.bind(1, email);
    qint64 failures = 0, start = t;
    // A row whose window has passed restarts at one failure with a window starting now. Otherwise
    // the count grows and the start stays, so the window is measured from the first failure and
    // does not slide.
    if (s.step() && s.columnInt(1) + m_config.failedSignInWindowSeconds * kMicros > t) {
      failures = s.columnInt(0);
      start = s.columnInt(1);
    }
    db.prepare("INSERT OR REPLACE INTO auth_failures (email, failures, window_start_us) VALUES (?, ?, ?)")
        .bind(1, email)
        .bind(2, failures + 1)
        .bind(3, start)
        .run();
  });
}

QCoro::Task<UserCredential> EmbeddedAuthClient::signInWithEmailAndPassword(QString email, QString password) {
  const QString address = normaliseEmail(email);
  if (!looksLikeEmail(address)) throw authError(codes::invalidEmail, QStringLiteral("The email address is badly formatted."));
  QString uid, storedEmail;
  QByteArray hash;
  bool disabled = false;
  try {
    // Throttling is checked before the password, so a throttled address gets tooManyRequests even
    // when the password is right.
    if (isThrottled(address)) {
      throw authError(codes::tooManyRequests,
                      QStringLiteral("Access to this account has been temporarily disabled due to many failed login "
                                     "attempts. Try again later."));
    }
    auto s = m_database->db().prepare("SELECT uid, email, password_hash, disabled FROM auth_accounts WHERE email = ?");
    s.bind(1, address);
    if (s.step()) {
      uid = s.columnText(0);
      storedEmail = s.columnText(1);
      // password_hash is stored as text; libsodium reads it as a NUL-terminated string.
      hash = s.columnText(2).toUtf8();
      disabled = s.columnInt(3) != 0;
    }
  } catch (const SqliteError& e) {
    throw localFailure(e);
  }

  const bool known = !uid.isEmpty();
  // An unknown address costs the same check as a known one, so that the time of the
  // answer does not tell which addresses have an account.
  // (Arguments built before the co_await: GCC mis-builds temporaries inside one.)
  const QByteArray checkedHash = known ? hash : unknownAccountHash();
  std::function<bool(const QByteArray&, const QString&)> verifier = m_config.verifyPassword;
  QCoro::Task<bool> check = verifyPassword(checkedHash, password, std::move(verifier));
  const bool matches = co_await std::move(check);
  const bool passwordOk = known && matches;
  QPointer<EmbeddedAuthClient> self(this);
  if (!self) throw authError(codes::internalError, QStringLiteral("The authentication client was removed."));
  try {
    if (!passwordOk) {
      // Every failure counts toward throttling, whether the address is unknown or the password is
      // wrong.
      recordFailure(address);
      // With enumeration protection, one code covers both an unknown address and a wrong password;
      // without it, the two are told apart.
      if (m_config.emailEnumerationProtection) {
        throw authError(codes::invalidCredential,
                        QStringLiteral("The supplied auth credential is incorrect, malformed or has expired."));
      }
      if (!known) {
        throw authError(codes::userNotFound,
                        QStringLiteral("There is no user record corresponding to this identifier. The user may have "
                                       "been deleted."));
      }
      throw authError(codes::wrongPassword,
                      QStringLiteral("The password is invalid or the user does not have a password."));
    }
    // Disabled is checked only after the password matches. A wrong password on a disabled account
    // therefore reports a credential error and counts as a failure.
    if (disabled) {
      throw authError(codes::userDisabled, QStringLiteral("The user account has been disabled by an administrator."));
    }
    // A successful sign-in clears the address's failure count.
    m_database->db().prepare("DELETE FROM auth_failures WHERE email = ?").bind(1, address).run();
    beginSession(uid, storedEmail, now(), true);
  } catch (const SqliteError& e) {
    throw localFailure(e);
  }
  co_return UserCredential{m_session->user};
}

QCoro::Task<UserCredential> EmbeddedAuthClient::createUserWithEmailAndPassword(QString email, QString password) {
  const QString address = normaliseEmail(email);
  if (!looksLikeEmail(address)) throw authError(codes::invalidEmail, QStringLiteral("The email address is badly formatted."));
  // size() counts UTF-16 code units, so the minimum of 6 counts those, not bytes or visible
  // characters.
  if (password.size() < 6) throw authError(codes::weakPassword, QStringLiteral("Password should be at least 6 characters"));
  auto emailTaken = [this, &address] {
    auto s = m_database->db().prepare("SELECT 1 FROM auth_accounts WHERE email = ?");
    s.bind(1, address);
    return s.step();
  };
  const QString inUse = QStringLiteral("The email address is already in use by another account.");
  try {
    // This first check lets a taken address fail before the costly hash.
    if (emailTaken()) throw authError(codes::emailAlreadyInUse, inUse);
  } catch (const SqliteError& e) {
    throw localFailure(e);
  }

  const QByteArray hash = co_await hashPassword(password);
  QPointer<EmbeddedAuthClient> self(this);
  if (!self) throw authError(codes::internalError, QStringLiteral("The authentication client was removed."));

  // The uid is one autoId followed by the first 8 characters of a second autoId.
  const QString uid = store::autoId() + store::autoId().left(8);
  try {
    Database& db = m_database->db();
    db.writeTransaction([&] {
      // Checked again under the lock: another process may have taken the address.
      if (emailTaken()) throw authError(codes::emailAlreadyInUse, inUse);
      db.prepare("INSERT INTO auth_accounts (uid, email, password_hash, created_us) VALUES (?, ?, ?, ?)")
          .bind(1, uid)
          .bind(2, address)
          .bindText(3, hash)
          .bind(4, now())
          .run();
    });
    // The session starts outside the transaction, after the account row is committed.
    beginSession(uid, address, now(), true);
  } catch (const SqliteError& e) {
    throw localFailure(e);
  }
  co_return UserCredential{m_session->user};
}

QCoro::Task<void> EmbeddedAuthClient::signOut() {
  endSession();
  co_return;
}

// Builds an HS256 JWT: the base64url header and compact JSON payload joined by '.', then the
// base64url HMAC of that text. With the default 3600-second lifetime and iat 1000, exp is 4600 and
// tokenExpiry is 4600000000 microseconds. Requires a current session.
QString EmbeddedAuthClient::issueToken() {
  const qint64 t = now();
  QJsonObject payload{{QStringLiteral("uid"), m_session->user.uid},
                      {QStringLiteral("email"), m_session->user.email},
                      {QStringLiteral("gen"), m_session->generation},
                      {QStringLiteral("iat"), t / kMicros},
                      {QStringLiteral("exp"), t / kMicros + m_config.idTokenLifetimeSeconds}};
  const QByteArray header = QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})").toBase64(kB64);
  const QByteArray body = QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64(kB64);
  const QByteArray signingInput = header + '.' + body;
  const QByteArray mac = sign(tokenKey(m_database->db()), signingInput);
  m_session->token = QString::fromLatin1(signingInput + '.' + mac.toBase64(kB64));
  m_session->tokenExpiry = (t / kMicros + m_config.idTokenLifetimeSeconds) * kMicros;
  return m_session->token;
}

const QByteArray& EmbeddedAuthClient::unknownAccountHash() {
  // Built once per process. C++ makes the initialisation of a local static happen once, even
  // across threads.
  static const QByteArray hash = [] {
    QByteArray fixed(kUnknownAccountHash);
    // Should the library's interactive parameters ever change, a hash of the same
    // cost as the accounts' is made once instead.
    if (crypto_pwhash_str_needs_rehash(fixed.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0)
      return fixed;
    // Hashes 32 random bytes that are never kept. If hashing fails, the fixed string is used after
    // all.
    QByteArray secret(32, Qt::Uninitialized);
    randombytes_buf(secret.data(), static_cast<size_t>(secret.size()));
    QByteArray out(crypto_pwhash_STRBYTES, '\0');
    if (crypto_pwhash_str(out.data(), secret.constData(), static_cast<unsigned long long>(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
      return fixed;
    sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    out.truncate(static_cast<qsizetype>(qstrlen(out.constData())));
    return out;
  }();
  return hash;
}

std::optional<AuthUser> EmbeddedAuthClient::verifyIdToken(EmbeddedDatabase& database, const QString& token,
                                                           qint64 nowMicros) {
  return verifyIdToken(database.db(), token, nowMicros);
}

// Checks in order: three parts, strict base64 of signature and payload, a constant-time signature
// comparison, expiry, then the account row's existence, enabled flag and generation. Each failed
// check, including a SQLite error, returns nullopt.
std::optional<AuthUser> EmbeddedAuthClient::verifyIdToken(Database& connection, const QString& token,
                                                           qint64 nowMicros) {
  const QStringList parts = token.split(u'.');
  if (parts.size() != 3) return std::nullopt;
  try {
    // The signature covers the header and payload text exactly as sent, so the signing input is
    // rebuilt from the parts, not from decoded JSON.
    const QByteArray signingInput = (parts[0] + u'.' + parts[1]).toLatin1();
    const QByteArray expected = sign(tokenKey(connection), signingInput);
    const std::optional<QByteArray> signature = strictBase64(parts[2]);
    const std::optional<QByteArray> payloadJson = strictBase64(parts[1]);
    if (!signature || !payloadJson) return std::nullopt;
    const QByteArray& given = *signature;
    // The size check keeps sodium_memcmp within both buffers. sodium_memcmp takes the same time
    // wherever the bytes differ.
    if (given.size() != expected.size() ||
        sodium_memcmp(given.constData(), expected.constData(), static_cast<size_t>(expected.size())) != 0)
      return std::nullopt;
    const QJsonObject payload = QJsonDocument::fromJson(*payloadJson).object();
    // A missing or non-numeric exp reads as 0 and is refused. A token stops being valid at the
    // start of its exp second.
    if (payload.value(QStringLiteral("exp")).toInteger() * kMicros <= nowMicros) return std::nullopt;
    const QString uid = payload.value(QStringLiteral("uid")).toString();
    auto s = connection.prepare("SELECT email, disabled, token_generation FROM auth_accounts WHERE uid = ?");
    s.bind(1, uid);
    // A missing gen reads as 0, so such a token passes only for an account whose generation is 0.
    if (!s.step() || s.columnInt(1) != 0 || s.columnInt(2) != payload.value(QStringLiteral("gen")).toInteger())
      return std::nullopt;
    return AuthUser{uid, s.columnText(0)};
  } catch (const SqliteError&) {
    return std::nullopt;
  }
}

QCoro::Task<std::optional<QString>> EmbeddedAuthClient::getIdToken(bool forceRefresh) {
  if (!m_session) co_return std::nullopt;
  try {
    // The cached token is reused until kTokenRenewMargin before its expiry. With a one-hour
    // lifetime, a token issued at t is reused until t + 55 minutes, without looking at the
    // database.
    if (!forceRefresh && !m_session->token.isEmpty() && now() < m_session->tokenExpiry - kTokenRenewMargin) {
      co_return QString(m_session->token);
    }
    // A renewal checks that the account may still sign in, as a server would.
    auto s = m_database->db().prepare(
        "SELECT a.disabled, a.token_generation FROM auth_sessions s JOIN auth_accounts a ON a.uid = s.uid "
        "WHERE s.secret_hash = ?");
    s.bindBlob(1, m_session->secretHash);
    if (!s.step()) {
      // Each refusal ends the local session before throwing, so the user is shown as signed out.
      endSession();
      throw authError(QStringLiteral("user-token-expired"),
                      QStringLiteral("The user's credential is no longer valid. The user must sign in again."));
    }
    if (s.columnInt(0) != 0) {
      endSession();
      throw authError(codes::userDisabled, QStringLiteral("The user account has been disabled by an administrator."));
    }
    if (s.columnInt(1) != m_session->generation) {
      endSession();
      throw authError(QStringLiteral("user-token-expired"),
                      QStringLiteral("The user's credential is no longer valid. The user must sign in again."));
    }
    co_return issueToken();
  } catch (const SqliteError& e) {
    throw localFailure(e);
  }
}

void EmbeddedAuthClient::requireRecentLogin() const {
  // Measures from authTime. With the default 300 seconds, a password given 301 seconds ago is too
  // old. Callers make sure a session exists first.
  if (now() - m_session->authTime > m_config.recentLoginSeconds * kMicros) {
    throw authError(codes::requiresRecentLogin,
                    QStringLiteral("This operation is sensitive and requires recent authentication. Log in again "
                                   "before retrying this request."));
  }
}

QCoro::Task<void> EmbeddedAuthClient::updatePassword(QString newPassword) {
  // Session, length and recency are all checked before the costly hash.
  if (!m_session) throw authError(codes::noCurrentUser, QStringLiteral("No user is currently signed in."));
  if (newPassword.size() < 6) throw authError(codes::weakPassword, QStringLiteral("Password should be at least 6 characters"));
  requireRecentLogin();
  const QString uid = m_session->user.uid;
  const QByteArray hash = co_await hashPassword(newPassword);
  QPointer<EmbeddedAuthClient> self(this);
  // After the wait, the same user must still be signed in, or the hash is not applied.
  if (!self || !m_session || m_session->user.uid != uid)
    throw authError(codes::noCurrentUser, QStringLiteral("No user is currently signed in."));
  try {
    Database& db = m_database->db();
    db.writeTransaction([&] {
      // A new password ends every other session of the account and its tokens.
      db.prepare("UPDATE auth_accounts SET password_hash = ?, token_generation = token_generation + 1 WHERE uid = ?")
          .bindText(1, hash)
          .bind(2, uid)
          .run();
      // Every session of the account except the current one is removed.
      db.prepare("DELETE FROM auth_sessions WHERE uid = ? AND secret_hash <> ?")
          .bind(1, uid)
          .bindBlob(2, m_session->secretHash)
          .run();
      // The current row and m_session take the raised generation, so this session survives and the
      // token issued next carries the new value.
      db.prepare(
            "UPDATE auth_sessions SET generation = (SELECT token_generation FROM auth_accounts WHERE uid = ?) "
            "WHERE secret_hash = ?")
          .bind(1, uid)
          .bindBlob(2, m_session->secretHash)
          .run();
      auto s = db.prepare("SELECT token_generation FROM auth_accounts WHERE uid = ?");
      s.bind(1, uid);
      if (s.step()) m_session->generation = s.columnInt(0);
    });
    // Issued after the commit; tokens with the old generation now fail verifyIdToken.
    issueToken();
  } catch (const SqliteError& e) {
    throw localFailure(e);
  }
}

QCoro::Task<void> EmbeddedAuthClient::deleteCurrentUser() {
  if (!m_session) throw authError(codes::noCurrentUser, QStringLiteral("No user is currently signed in."));
  requireRecentLogin();
  try {
    // If the delete throws, the session is kept. Otherwise endSession runs next and clears it.
    m_database->db().prepare("DELETE FROM auth_accounts WHERE uid = ?").bind(1, m_session->user.uid).run();
  } catch (const SqliteError& e) {
    throw localFailure(e);
  }
  endSession();
  co_return;
}

// Static, so tools can use it without a client. It takes effect at the next start, token renewal
// or verifyIdToken; a cached token is still handed out until renewal.
void EmbeddedAuthClient::setAccountDisabled(EmbeddedDatabase& database, const QString& uid, bool disabled) {
  database.db().prepare("UPDATE auth_accounts SET disabled = ? WHERE uid = ?").bind(1, disabled ? 1 : 0).bind(2, uid).run();
}

}  // namespace auth
