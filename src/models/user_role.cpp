/*
 * Maps each UserRole to the name it is stored under, and back.
 */
#include "models/user_role.h"

namespace models {

QString userRoleName(UserRole role) {
  switch (role) {
    case UserRole::president: return QStringLiteral("president");
    case UserRole::secretaire: return QStringLiteral("secretaire");
    case UserRole::tresorier: return QStringLiteral("tresorier");
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

// Tries each role in kUserRoles, so a new role must be added there and to the switch to be found.
std::optional<UserRole> userRoleFromName(const QString& name) {
  for (UserRole role : kUserRoles) {
    if (userRoleName(role) == name) return role;
  }
  return std::nullopt;
}

}  // namespace models
