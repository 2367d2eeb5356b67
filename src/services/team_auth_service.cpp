#include "services/team_auth_service.h"

#include <exception>
#include <optional>

#include "models/text_rules.h"
#include "platform/cloud/cloud_app.h"

namespace services {

QCoro::Task<auth::UserCredential> TeamAuthService::createTeamAccount(QString email, QString password) {
  cloud::CloudApp* app = co_await cloud::CloudApp::initializeApp(kAppName);
  std::optional<auth::UserCredential> credential;
  std::exception_ptr failure;
  try {
    credential = co_await app->auth().createUserWithEmailAndPassword(models::text::trimmed(email), password);
  } catch (...) {
    failure = std::current_exception();
  }
  co_await app->deleteApp();
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*credential);
}

QCoro::Task<void> TeamAuthService::deleteTeamAccount(QString email, QString password) {
  cloud::CloudApp* app = co_await cloud::CloudApp::initializeApp(kAppName);
  std::exception_ptr failure;
  try {
    auth::AuthClient& client = app->auth();
    co_await client.signInWithEmailAndPassword(models::text::trimmed(email), password);
    co_await client.deleteCurrentUser();
  } catch (...) {
    failure = std::current_exception();
  }
  co_await app->deleteApp();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace services
