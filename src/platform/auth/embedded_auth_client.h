#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/auth/auth_client.h"

namespace platform::sqlite {
class Database;
}

namespace store::embedded {
class EmbeddedDatabase;
}

namespace auth {

struct EmbeddedAuthConfig {
  // File that keeps the session secret between runs; empty: the session lasts as
  // long as the client.
  QString sessionFile;
  bool emailEnumerationProtection = true;
  int maxFailedSignIns = 5;
  int failedSignInWindowSeconds = 15 * 60;
  int recentLoginSeconds = 5 * 60;
  int idTokenLifetimeSeconds = 60 * 60;
  // Microseconds since the epoch; tests move time forward.
  std::function<qint64()> clock;
  // Checks a password against a stored hash (Argon2id by default); called off the
  // interface thread. Tests watch which hashes a sign-in checks.
  std::function<bool(const QByteArray& hash, const QString& password)> verifyPassword;
};

// Local e-mail and password accounts in the embedded database: Argon2id password
// hashes, a saved session kept as a random secret whose hash only is stored, and
// identity tokens signed with the database's own key.
class EmbeddedAuthClient : public AuthClient {
  Q_OBJECT

 public:
  EmbeddedAuthClient(std::shared_ptr<store::embedded::EmbeddedDatabase> database, EmbeddedAuthConfig config,
                     QObject* parent = nullptr);
  ~EmbeddedAuthClient() override;

  // Restores the saved session, if any, and publishes the first state.
  void start();

  QCoro::Task<UserCredential> signInWithEmailAndPassword(QString email, QString password) override;
  QCoro::Task<UserCredential> createUserWithEmailAndPassword(QString email, QString password) override;
  QCoro::Task<void> signOut() override;
  QCoro::Task<std::optional<QString>> getIdToken(bool forceRefresh = false) override;
  QCoro::Task<void> updatePassword(QString newPassword) override;
  QCoro::Task<void> deleteCurrentUser() override;

  // The account that a token names, when its signature holds, it has not expired,
  // the account exists and is enabled, and its password has not changed since.
  static std::optional<AuthUser> verifyIdToken(store::embedded::EmbeddedDatabase& database, const QString& token,
                                               qint64 nowMicros);
  // The same on any connection to the database (a worker thread's own).
  static std::optional<AuthUser> verifyIdToken(platform::sqlite::Database& connection, const QString& token,
                                               qint64 nowMicros);

  // The hash an address without an account is checked against, so that its answer
  // takes as long as a wrong password's: made with the parameters of every account's
  // hash, from a password nobody knows, and never matched to an account.
  static const QByteArray& unknownAccountHash();

  // Administration outside the program's screens (tests, support tools).
  static void setAccountDisabled(store::embedded::EmbeddedDatabase& database, const QString& uid, bool disabled);

 private:
  struct Session;

  qint64 now() const;
  void beginSession(const QString& uid, const QString& email, qint64 authTime, bool save);
  void endSession();
  void recordFailure(const QString& email);
  bool isThrottled(const QString& email);
  void requireRecentLogin() const;
  QString issueToken();

  std::shared_ptr<store::embedded::EmbeddedDatabase> m_database;
  EmbeddedAuthConfig m_config;
  std::unique_ptr<Session> m_session;
};

}  // namespace auth
