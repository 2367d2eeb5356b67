#include "app/auth_gate_state.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include "app/role_router.h"
#include "app/session_resolver.h"
#include "pages/dashboards/club_dashboard_state.h"
#include "services/auth_service.h"
#include "services/club_registration_service.h"

namespace app {

AuthGateState::AuthGateState(QObject* parent) : QObject(parent) {}

AuthGateState::AuthGateState(std::shared_ptr<services::Session> session, QObject* parent) : QObject(parent) {
  setSession(std::move(session));
  follow();
}

void AuthGateState::follow() {
  // Without a session (a view loaded on its own) the gate stays on its loading screen.
  if (!findSession()) return;
  const services::AuthService authService = session().authService();
  authService.authStateChanges(this, [this](const auth::AuthState& state) { handleState(state); });
  // A registration signs its president in before the club exists; once it is over,
  // the latest state is resolved like any other.
  connect(&services::RegistrationActivity::instance(), &services::RegistrationActivity::inProgressChanged, this,
          [this](bool inProgress) {
            const services::AuthService current = session().authService();
            if (!inProgress && current.client().hasState()) handleState(current.client().state());
          });
}

void AuthGateState::prepareSignedInViews() {
  QQmlEngine* engine = qmlEngine(this);
  if (!engine || !m_prepared.isEmpty()) return;
  for (pages::Route route : {pages::Route::AppShell, pages::Route::PresidentDashboard, pages::Route::SecretaryDashboard})
    m_prepared.append(new QQmlComponent(engine, pages::urlOf(route), QQmlComponent::Asynchronous, this));
}

pages::PageRoute AuthGateState::view() const {
  switch (m_status) {
    case Status::Loading:
      return pages::PageRoute(pages::Route::LoadingScreen);
    case Status::Welcome:
      return pages::PageRoute(pages::Route::Welcome);
    case Status::SignedIn:
      return dashboardForRole(m_profile->role, *m_club);
  }
  return {};
}

void AuthGateState::show(Status status) {
  if (status != Status::SignedIn) {
    m_profile.reset();
    m_club.reset();
  }
  m_status = status;
  Q_EMIT viewChanged();
}

void AuthGateState::handleState(const auth::AuthState& state) {
  // Whatever an older resolution finds, it no longer decides anything.
  const int generation = ++m_generation;
  if (services::ClubRegistrationService::registrationInProgress()) return;
  if (state.error || !state.user) {
    show(Status::Welcome);
    return;
  }
  show(Status::Loading);
  prepareSignedInViews();
  resolve(state.user->uid, generation);
}

QCoro::Task<void> AuthGateState::resolve(QString uid, int generation) {
  QPointer<AuthGateState> self(this);
  bool resolved = false;
  try {
    resolved = co_await resolveSession(uid, generation);
  } catch (...) {
    // A failed read: the account stays signed in and the welcome page shows.
    resolved = false;
  }
  if (!self || !self->isCurrent(generation)) co_return;
  if (!resolved) {
    self->show(Status::Welcome);
    co_return;
  }
  // The home page of the president and of the secretary shows the club's figures:
  // their read runs while the shell's views are being made, and the home page built
  // with them takes it over. Whatever is not taken over here is not kept.
  const bool figuresHome = self->m_profile->role != models::UserRole::tresorier;
  if (figuresHome) pages::ClubDashboardState::startEarlyRead(self->session(), self->m_club->id);
  self->show(Status::SignedIn);
  if (figuresHome) pages::ClubDashboardState::dropEarlyRead();
}

QCoro::Task<bool> AuthGateState::resolveSession(QString uid, int generation) {
  QPointer<AuthGateState> self(this);
  const std::shared_ptr<services::Session> session = sharedSession();
  const SessionCheck check = co_await checkSession(*session, uid);
  if (check.refusal) {
    // Sign out only the account this resolution was started for, and only while it
    // is still the newest state: a later sign-in must not be undone.
    services::AuthService authService = session->authService();
    const std::optional<auth::AuthUser> current = authService.currentUser();
    if (self && self->isCurrent(generation) && current && current->uid == uid) co_await authService.logout();
    co_return false;
  }
  if (!self || !self->isCurrent(generation)) co_return false;
  self->m_profile = check.profile;
  self->m_club = check.club;
  co_return true;
}

}  // namespace app
