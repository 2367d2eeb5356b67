#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/core/errors.h"

namespace auth {

// The signed-in account as the authentication client knows it.
struct AuthUser {
  QString uid;
  QString email;
  friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

// What a sign-in or an account creation returns: the account now signed in.
struct UserCredential {
  std::optional<AuthUser> user;
};

// One state of the sign-in stream: an account, nobody, or an error of the stream.
struct AuthState {
  std::optional<AuthUser> user;
  std::optional<QString> error;
};

// The authentication client's error codes.
namespace codes {
inline const QString invalidCredential = QStringLiteral("invalid-credential");
inline const QString wrongPassword = QStringLiteral("wrong-password");
inline const QString userNotFound = QStringLiteral("user-not-found");
inline const QString invalidEmail = QStringLiteral("invalid-email");
inline const QString userDisabled = QStringLiteral("user-disabled");
inline const QString tooManyRequests = QStringLiteral("too-many-requests");
inline const QString emailAlreadyInUse = QStringLiteral("email-already-in-use");
inline const QString weakPassword = QStringLiteral("weak-password");
inline const QString requiresRecentLogin = QStringLiteral("requires-recent-login");
inline const QString networkRequestFailed = QStringLiteral("network-request-failed");
inline const QString noCurrentUser = QStringLiteral("no-current-user");
inline const QString internalError = QStringLiteral("internal-error");
}  // namespace codes

inline const QString kServiceName = QStringLiteral("auth");

inline platform::CloudException authError(const QString& code, const QString& message) {
  return platform::CloudException(kServiceName, code, message);
}

// An e-mail and password authentication client. Its sign-in states form a stream:
// first a pending state (no state yet), then the restored session or nobody, then
// every change.
class AuthClient : public QObject {
  Q_OBJECT

 public:
  using Listener = std::function<void(const AuthState&)>;

  explicit AuthClient(QObject* parent = nullptr) : QObject(parent) {}

  // False while the first state is pending.
  bool hasState() const { return m_hasState; }
  const AuthState& state() const { return m_state; }
  std::optional<AuthUser> currentUser() const { return m_state.user; }

  // Delivers the current state (once there is one) and then every new state to
  // `listener`, on the event loop, for as long as `context` lives.
  QMetaObject::Connection subscribe(QObject* context, Listener listener);

  virtual QCoro::Task<UserCredential> signInWithEmailAndPassword(QString email, QString password) = 0;
  // Creates the account and signs it in on this client.
  virtual QCoro::Task<UserCredential> createUserWithEmailAndPassword(QString email, QString password) = 0;
  virtual QCoro::Task<void> signOut() = 0;
  // The signed-in account's identity token; none when nobody is signed in. A cached
  // token is returned until it nears its expiry, unless `forceRefresh`.
  virtual QCoro::Task<std::optional<QString>> getIdToken(bool forceRefresh = false) = 0;
  virtual QCoro::Task<void> updatePassword(QString newPassword) = 0;
  // Deletes the signed-in account and signs it out.
  virtual QCoro::Task<void> deleteCurrentUser() = 0;

 Q_SIGNALS:
  void stateChanged();

 protected:
  // Publishes a new state to every listener.
  void publish(AuthState state);

 private:
  bool m_hasState = false;
  AuthState m_state;
};

}  // namespace auth
