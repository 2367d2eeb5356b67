/*
 * Creates or deletes an account through a separate sign-in that is opened for that one call, so
 * the calls never use the session's own auth client. Each method opens the sign-in through the
 * injected opener, runs its auth calls, and closes the sign-in whether or not they threw. Only
 * after the close does it rethrow a captured failure.
 */
#include "services/team_auth_service.h"

#include <exception>
#include <optional>

#include "models/text_rules.h"
#include "platform/core/errors.h"

namespace services {

namespace {

// An empty opener fails at once with a StateError, so neither method reaches its auth calls or its
// close step.
QCoro::Task<std::unique_ptr<SeparateSignIn>> open(const SeparateSignInOpener& opener) {
  if (!opener) throw platform::StateError(QStringLiteral("No separate sign-in can be opened in this session."));
  co_return co_await opener();
}

}  // namespace

QCoro::Task<auth::UserCredential> TeamAuthService::createTeamAccount(QString email, QString password) {
  std::unique_ptr<SeparateSignIn> signIn = co_await open(m_open);
  std::optional<auth::UserCredential> credential;
  // The exception is kept and rethrown after the close because C++ forbids co_await inside a catch
  // handler, and the sign-in has to be closed on both the success and the failure path.
  std::exception_ptr failure;
  try {
    credential = co_await signIn->auth().createUserWithEmailAndPassword(models::text::trimmed(email), password);
  } catch (...) {
    failure = std::current_exception();
  }
  co_await signIn->close();
  if (failure) std::rethrow_exception(failure);
  // Reached only when no failure was captured, so the credential was set by the create call.
  co_return std::move(*credential);
}

QCoro::Task<void> TeamAuthService::deleteTeamAccount(QString email, QString password) {
  std::unique_ptr<SeparateSignIn> signIn = co_await open(m_open);
  std::exception_ptr failure;
  try {
    auth::AuthClient& client = signIn->auth();
    // Signing in first makes the new account the current user of this separate sign-in, which is
    // the account that deleteCurrentUser removes.
    co_await client.signInWithEmailAndPassword(models::text::trimmed(email), password);
    co_await client.deleteCurrentUser();
  } catch (...) {
    failure = std::current_exception();
  }
  co_await signIn->close();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace services
