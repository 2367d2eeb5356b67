#pragma once

#include <QCoroTask>
#include <QString>

#include "models/user_role.h"
#include "services/user_service.h"

namespace services {

struct TeamMember {
  QString clubId;
  QString displayName;
  QString email;
  QString phone;
  models::UserRole role = models::UserRole::secretaire;
  QString uid;
};

// Writes the profile of a secretary or a treasurer.
class TeamService {
 public:
  explicit TeamService(UserService users) : m_users(std::move(users)) {}

  // An active profile with the name, e-mail and phone trimmed, written over any
  // profile of the same account.
  QCoro::Task<void> createTeamMember(TeamMember member);

 private:
  UserService m_users;
};

}  // namespace services
