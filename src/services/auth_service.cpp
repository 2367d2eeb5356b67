/*
 * Forwards sign-in, account creation, sign-out and token requests to the held authentication
 * client, trimming e-mails before they reach it.
 */
#include "services/auth_service.h"

#include "models/text_rules.h"

namespace services {

QMetaObject::Connection AuthService::authStateChanges(QObject* context, auth::AuthClient::Listener listener) const {
  return m_client->subscribe(context, std::move(listener));
}

QCoro::Task<auth::UserCredential> AuthService::login(QString email, QString password) {
  auth::AuthClient* client = m_client;
  co_return co_await client->signInWithEmailAndPassword(models::text::trimmed(email), password);
}

QCoro::Task<auth::UserCredential> AuthService::registerAccount(QString email, QString password) {
  auth::AuthClient* client = m_client;
  co_return co_await client->createUserWithEmailAndPassword(models::text::trimmed(email), password);
}

QCoro::Task<void> AuthService::logout() {
  auth::AuthClient* client = m_client;
  co_await client->signOut();
}

QCoro::Task<std::optional<QString>> AuthService::getIdToken() {
  auth::AuthClient* client = m_client;
  // Without a signed-in account the token request is never made and the result is empty.
  if (!client->currentUser()) co_return std::nullopt;
  co_return co_await client->getIdToken(false);
}

}  // namespace services
