#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "platform/auth/auth_client.h"

namespace services {

// A sign-in of its own on the session's accounts, whose sign-ins never reach the
// session's account; made for a while and closed after use.
class SeparateSignIn {
 public:
  virtual ~SeparateSignIn() = default;
  virtual auth::AuthClient& auth() = 0;
  virtual QCoro::Task<void> close() = 0;
};

using SeparateSignInOpener = std::function<QCoro::Task<std::unique_ptr<SeparateSignIn>>()>;

class TeamAuthService {
 public:
  static inline const QString kAppName = QStringLiteral("team-account-creator");

  explicit TeamAuthService(SeparateSignInOpener open) : m_open(std::move(open)) {}

  QCoro::Task<auth::UserCredential> createTeamAccount(QString email, QString password);

  QCoro::Task<void> deleteTeamAccount(QString email, QString password);

 private:
  SeparateSignInOpener m_open;
};

}  // namespace services
