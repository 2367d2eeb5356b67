#pragma once

#include <QCoroTask>
#include <QString>

#include "platform/auth/auth_client.h"

namespace services {

// Creates and removes officers' accounts on a second, short-lived cloud app, so
// that the president's own sign-in on the default app is never touched.
class TeamAuthService {
 public:
  static inline const QString kAppName = QStringLiteral("team-account-creator");

  // Creates the account (e-mail trimmed, password as given) and returns its
  // credential. The second app is removed whatever the outcome; a failure to
  // remove it reaches the caller in place of the result.
  QCoro::Task<auth::UserCredential> createTeamAccount(QString email, QString password);

  // Removes an officer's account that was just created, by signing in as that
  // account on a second app and deleting it there. For a profile write that failed,
  // so that no account is left without a profile.
  QCoro::Task<void> deleteTeamAccount(QString email, QString password);
};

}  // namespace services
