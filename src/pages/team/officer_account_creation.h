#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <exception>

#include "models/user_role.h"
#include "services/team_auth_service.h"
#include "services/team_service.h"

namespace pages {

// What the officer form hands over: the entries as they stood when it was submitted.
struct OfficerAccountRequest {
  models::UserRole role = models::UserRole::secretaire;
  QString clubId;
  QString displayName;
  QString email;
  QString phone;
  QString password;
};

// The officer's account and profile, created one after the other and reported as a
// window-level message. It does not belong to the form: closing the form while it
// runs neither stops it nor hides its outcome.
class OfficerAccountCreation {
 public:
  static inline const QColor kSuccessColor = QColor(0xFF00897B);
  static inline const QColor kFailureColor = QColor(0xFFD32F2F);

  OfficerAccountCreation(services::TeamService team, services::TeamAuthService accounts)
      : m_team(std::move(team)), m_accounts(std::move(accounts)) {}

  // Creates the account on the second app, then writes the profile; a refused profile
  // removes the account again, so that its address stays free. Shows the outcome and
  // returns whether it succeeded.
  QCoro::Task<bool> run(OfficerAccountRequest request);

  static QString successMessage(models::UserRole role);
  static QString missingAccountMessage(models::UserRole role);
  static QString failureMessage(const std::exception_ptr& error);

 private:
  services::TeamService m_team;
  services::TeamAuthService m_accounts;
};

}  // namespace pages
