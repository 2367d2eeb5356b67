/*
 * Drives the sign-in form for QML. The setters store a field and emit its signal only when the
 * value differs. login() checks both fields again, sets busy and starts the signIn coroutine
 * without awaiting it. The coroutine signs in through the session's auth service and checks the
 * account against the session rules, signing out again on a refusal; on success it replaces the
 * whole navigation stack with the role's dashboard. Caught refusals and exceptions become one
 * sentence in a snackbar, and busy is cleared at the end unless the page object was destroyed
 * meanwhile.
 */
#include "pages/auth/login_page_state.h"

#include <QPointer>

#include "app/role_router.h"
#include "app/session_resolver.h"
#include "pages/components/form_validators.h"
#include "pages/components/navigator.h"
#include "pages/components/snackbar.h"
#include "platform/auth/auth_client.h"
#include "services/auth_service.h"

namespace pages {

// Returning on an equal value emits nothing, so a binding that writes back the same text does not
// notify its listeners again.
void LoginPageState::setEmail(const QString& email) {
  if (email == m_email) return;
  m_email = email;
  Q_EMIT emailChanged();
}

void LoginPageState::setPassword(const QString& password) {
  if (password == m_password) return;
  m_password = password;
  Q_EMIT passwordChanged();
}

void LoginPageState::setPasswordHidden(bool hidden) {
  if (hidden == m_passwordHidden) return;
  m_passwordHidden = hidden;
  Q_EMIT passwordHiddenChanged();
}

void LoginPageState::setBusy(bool busy) {
  if (busy == m_busy) return;
  m_busy = busy;
  Q_EMIT busyChanged();
}

// An empty result means the field passes; validateForm relies on that through isEmpty().
QString LoginPageState::validateEmail(const QVariant& value) {
  return validators::shown(validators::email(validators::fromVariant(value)));
}

QString LoginPageState::validatePassword(const QVariant& value) {
  return validators::shown(validators::password(validators::fromVariant(value)));
}

// The three credential codes share one sentence, which does not say whether the address or the
// password was wrong. An unknown code falls back to the error's own message, or to a generic
// sentence when that is empty.
QString LoginPageState::authErrorMessage(const platform::CloudException& error) {
  const QString& code = error.code();
  if (code == auth::codes::invalidCredential || code == auth::codes::wrongPassword ||
      code == auth::codes::userNotFound)
    return QStringLiteral("E-mail ou mot de passe incorrect.");
  if (code == auth::codes::invalidEmail) return QStringLiteral("Adresse e-mail invalide.");
  if (code == auth::codes::userDisabled) return QStringLiteral("Ce compte Firebase est désactivé.");
  if (code == auth::codes::tooManyRequests)
    return QStringLiteral("Trop de tentatives. Veuillez patienter avant de réessayer.");
  return error.message().isEmpty() ? QStringLiteral("Impossible de se connecter.") : error.message();
}

// Both fields are checked even when the first fails, so both messages appear together;
// errorsChanged is emitted on every call, changed or not.
bool LoginPageState::validateForm() {
  m_emailError = validateEmail(m_email);
  m_passwordError = validatePassword(m_password);
  Q_EMIT errorsChanged();
  return m_emailError.isEmpty() && m_passwordError.isEmpty();
}

void LoginPageState::login() {
  // The button is disabled and Enter ignored while an attempt runs: one at a time.
  if (m_busy) return;
  if (!validateForm()) return;
  setBusy(true);
  // The QCoro task is not awaited: it starts at once and resumes after each awaited call, so
  // login() returns while the sign-in is still pending.
  signIn(m_email, m_password);
}

namespace {

// A refusal of the page itself, shown by its sentence alone.
struct Refusal {
  QString message;
};

}  // namespace

// Email and password are taken by value, so the coroutine keeps its own copies while the fields go
// on changing.
QCoro::Task<void> LoginPageState::signIn(QString email, QString password) {
  // Becomes null if the page is destroyed during an await; the page is only reached after a
  // co_await through this pointer.
  QPointer<LoginPageState> self(this);
  // Holding the shared pointer keeps the session alive for the whole coroutine, even if the page
  // closes.
  const std::shared_ptr<services::Session> session = sharedSession();
  services::AuthService authService = session->authService();
  QString failure;
  try {
    const auth::UserCredential credential = co_await authService.login(email, password);
    // A credential without a user is handled as a refusal instead of being dereferenced.
    if (!credential.user) throw Refusal{QStringLiteral("Connexion impossible.")};
    const app::SessionCheck check = co_await app::checkSession(*session, credential.user->uid);
    // A refused account is signed out before its message is shown, so no accepted sign-in is left
    // behind.
    if (check.refusal) {
      co_await authService.logout();
      throw Refusal{app::refusalMessage(*check.refusal)};
    }
    // Without a refusal, the check is taken to carry both a profile and a club, which are
    // dereferenced here.
    if (self) Navigator::instance().replaceAll(app::dashboardForRole(check.profile->role, *check.club));
  } catch (const Refusal& refusal) {
    failure = refusal.message;
  } catch (const platform::CloudException& error) {
    // Only errors of the auth service get the mapped sentences; other services' errors show their
    // own text.
    failure = error.service() == auth::kServiceName ? authErrorMessage(error) : error.text();
  } catch (const platform::FormatException& error) {
    failure = error.message();
  } catch (const platform::AppException& error) {
    failure = error.text();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // With the page gone, nothing is shown and busy is left alone.
  if (!self) co_return;
  if (!failure.isEmpty()) Snackbar::instance().show(failure);
  // Cleared after success too; a success leaves failure empty, so no snackbar appears.
  self->setBusy(false);
}

}  // namespace pages
