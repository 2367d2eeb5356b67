/*
 * Runs a club registration and tracks, process-wide, whether one is under way.
 * RegistrationActivity keeps a depth count that each Scope raises on construction and lowers on
 * destruction, signalling only when the count leaves or returns to zero. registerClub holds a
 * scope for its whole run, then creates the account, the club, the profile and reads the club back
 * in that order. On any failure after the account exists it deletes the account before rethrowing,
 * and the scope closes only after that, so the signal's false comes after the undo.
 */
#include "services/club_registration_service.h"

#include <exception>

#include "models/text_rules.h"
#include "platform/core/errors.h"

namespace services {

// Function-local static: one instance for the process, built on first use.
RegistrationActivity& RegistrationActivity::instance() {
  static RegistrationActivity activity;
  return activity;
}

void RegistrationActivity::enter() {
  // Post-increment compares the old depth, so only the scope that takes it from 0 to 1 emits;
  // nested scopes emit nothing.
  if (m_depth++ == 0) Q_EMIT inProgressChanged(true);
}

void RegistrationActivity::leave() {
  // Pre-decrement: only the scope that brings the depth back to 0 emits false.
  if (--m_depth == 0) Q_EMIT inProgressChanged(false);
}

RegistrationActivity::Scope::Scope() { RegistrationActivity::instance().enter(); }
RegistrationActivity::Scope::~Scope() { RegistrationActivity::instance().leave(); }

QCoro::Task<models::Club> ClubRegistrationService::registerClub(ClubRegistration registration) {
  RegistrationActivity::Scope scope;
  // Local copies, so the coroutine uses no member of this after it suspends.
  AuthService authService = m_auth;
  ClubService clubs = m_clubs;
  UserService users = m_users;

  const auth::UserCredential credential = co_await authService.registerAccount(registration.email, registration.password);
  if (!credential.user) throw platform::GeneralException(QStringLiteral("Impossible de créer le compte Président."));
  const QString uid = credential.user->uid;

  // The failure is kept and handled after the try block because a co_await cannot appear inside a
  // catch handler.
  std::exception_ptr failure;
  try {
    const QString clubId = co_await clubs.createClub(registration.clubName, uid);
    models::AppUser profile;
    profile.uid = uid;
    profile.clubId = clubId;
    profile.email = models::text::trimmed(registration.email);
    profile.displayName = models::text::trimmed(registration.presidentName);
    profile.phone = models::text::trimmed(registration.phone);
    profile.role = models::UserRole::president;
    profile.active = true;
    co_await users.createUserProfile(profile);
    std::optional<models::Club> club = co_await clubs.getClub(clubId);
    if (!club) throw platform::GeneralException(QStringLiteral("Le club a été créé mais reste introuvable."));
    co_return std::move(*club);
  } catch (...) {
    failure = std::current_exception();
  }

  // Undo: the new account only. It is deleted through its own sign-in; an account
  // that is no longer the signed-in one is never touched, so another person's
  // account cannot be deleted in its place.
  const std::optional<auth::AuthUser> current = authService.currentUser();
  // Deletion runs when the signed-in user is still the new account, or when no current user is
  // reported.
  if (!current || current->uid == uid) co_await authService.client().deleteCurrentUser();
  // Rethrows the original failure; if the deletion itself throws, that exception reaches the
  // caller instead.
  std::rethrow_exception(failure);
}

}  // namespace services
