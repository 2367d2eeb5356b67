#include "pages/team/officer_account_creation.h"

#include "pages/auth/register_club_page_state.h"
#include "pages/components/snackbar.h"
#include "platform/core/errors.h"

namespace pages {

QString OfficerAccountCreation::successMessage(models::UserRole role) {
  return role == models::UserRole::tresorier ? QStringLiteral("Le compte du Trésorier a été créé avec succès.")
                                             : QStringLiteral("Le compte du Secrétaire a été créé avec succès.");
}

QString OfficerAccountCreation::missingAccountMessage(models::UserRole role) {
  return role == models::UserRole::tresorier
             ? QStringLiteral("Impossible de récupérer le compte Firebase du Trésorier.")
             : QStringLiteral("Impossible de récupérer le compte Firebase du Secrétaire.");
}

QString OfficerAccountCreation::failureMessage(const std::exception_ptr& error) {
  // The same sentences as the club registration's account creation.
  return RegisterClubPageState::failureMessage(error);
}

QCoro::Task<bool> OfficerAccountCreation::run(OfficerAccountRequest request) {
  std::exception_ptr failure;
  bool accountCreated = false;
  try {
    const auth::UserCredential credential = co_await m_accounts.createTeamAccount(request.email, request.password);
    if (!credential.user) throw platform::GeneralException(missingAccountMessage(request.role));
    accountCreated = true;
    // Built beforehand: the call's argument is no temporary of the awaited expression.
    services::TeamMember member{request.clubId, request.displayName, request.email,
                                request.phone,  request.role,        credential.user->uid};
    co_await m_team.createTeamMember(std::move(member));
  } catch (...) {
    failure = std::current_exception();
  }
  // An account without a profile could never sign in and would hold its address. A
  // failed undo is reported in place of the profile's failure: the address stays taken.
  if (failure && accountCreated) {
    try {
      co_await m_accounts.deleteTeamAccount(request.email, request.password);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    Snackbar::instance().show(failureMessage(failure), kFailureColor);
    co_return false;
  }
  Snackbar::instance().show(successMessage(request.role), kSuccessColor, Snackbar::kDefaultDurationMs);
  co_return true;
}

}  // namespace pages
