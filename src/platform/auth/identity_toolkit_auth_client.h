#pragma once

#include <QFuture>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include "platform/auth/auth_client.h"
#include "platform/http/http_client.h"

namespace auth {

struct IdentityToolkitConfig {
  QString apiKey;
  // Scheme and host; an emulator's address ends with "/identitytoolkit.googleapis.com"
  // and "/securetoken.googleapis.com".
  QString authEndpoint = QStringLiteral("https://identitytoolkit.googleapis.com");
  QString secureTokenEndpoint = QStringLiteral("https://securetoken.googleapis.com");
  // File that keeps the session's refresh token between runs, readable by its owner
  // only; empty: the session lasts as long as the client.
  QString sessionFile;
  std::chrono::milliseconds deadline = http::kDefaultDeadline;
  // Milliseconds since the epoch; tests move time forward.
  std::function<qint64()> clock;
};

// Codes of this client beyond the shared ones.
namespace codes {
inline const QString userTokenExpired = QStringLiteral("user-token-expired");
inline const QString invalidUserToken = QStringLiteral("invalid-user-token");
inline const QString operationNotAllowed = QStringLiteral("operation-not-allowed");
}  // namespace codes

// Our code for an Identity Toolkit error message ("WEAK_PASSWORD : ..." reads as
// weak-password).
QString identityToolkitErrorCode(const QString& serverMessage);

// E-mail and password accounts of Firebase Authentication over the Identity Toolkit
// REST interface, with identity tokens refreshed through the secure-token endpoint.
class IdentityToolkitAuthClient : public AuthClient {
  Q_OBJECT

 public:
  IdentityToolkitAuthClient(IdentityToolkitConfig config, std::shared_ptr<http::HttpClient> http,
                            QObject* parent = nullptr);
  ~IdentityToolkitAuthClient() override;

  // Restores the saved session, if any, and publishes the first state.
  void start();

  QCoro::Task<UserCredential> signInWithEmailAndPassword(QString email, QString password) override;
  QCoro::Task<UserCredential> createUserWithEmailAndPassword(QString email, QString password) override;
  QCoro::Task<void> signOut() override;
  QCoro::Task<std::optional<QString>> getIdToken(bool forceRefresh = false) override;
  QCoro::Task<void> updatePassword(QString newPassword) override;
  QCoro::Task<void> deleteCurrentUser() override;

 private:
  struct Session {
    AuthUser user;
    QString idToken;
    QString refreshToken;
    qint64 expiresAtMs = 0;
  };

  // The outcome of one token refresh, which every caller that asked meanwhile shares.
  struct Refresh {
    std::optional<QString> token;
    std::exception_ptr failure;
  };

  qint64 nowMs() const;
  QCoro::Task<std::optional<QString>> refreshIdToken();
  QCoro::Task<QByteArray> post(QString url, QByteArray body, QByteArray contentType);
  QCoro::Task<QByteArray> callAccounts(QString method, QByteArray jsonBody);
  QCoro::Task<UserCredential> signInWith(QString method, QString email, QString password);
  void beginSession(Session session);
  void endSession();
  void saveSession() const;
  Session requireSession() const;

  IdentityToolkitConfig m_config;
  std::shared_ptr<http::HttpClient> m_http;
  std::optional<Session> m_session;
  // The refresh under way, if any.
  std::optional<QFuture<Refresh>> m_refresh;
};

}  // namespace auth
