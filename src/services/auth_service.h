#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

#include "platform/auth/auth_client.h"
#include "platform/cloud/cloud_app.h"

namespace services {

// Signs people in and out and creates accounts on one authentication client.
class AuthService {
 public:
  explicit AuthService(auth::AuthClient& client) : m_client(&client) {}

  // The client's stream of sign-in states, delivered to `listener` for as long as
  // `context` lives.
  QMetaObject::Connection authStateChanges(QObject* context, auth::AuthClient::Listener listener) const;
  std::optional<auth::AuthUser> currentUser() const { return m_client->currentUser(); }

  // The e-mail is trimmed; the password is used exactly as given.
  QCoro::Task<auth::UserCredential> login(QString email, QString password);
  // Creates the account and signs it in on this client. (`register` is a C++ keyword.)
  QCoro::Task<auth::UserCredential> registerAccount(QString email, QString password);
  QCoro::Task<void> logout();
  // The signed-in account's token, not forced to refresh; none when nobody is signed in.
  QCoro::Task<std::optional<QString>> getIdToken();

  auth::AuthClient& client() const { return *m_client; }

 private:
  auth::AuthClient* m_client;
};

}  // namespace services
