#pragma once

#include <QString>
#include <array>
#include <optional>

namespace models {

// An officer's role; stored by its name.
enum class UserRole { president, secretaire, tresorier };

inline constexpr std::array<UserRole, 3> kUserRoles{UserRole::president, UserRole::secretaire,
                                                    UserRole::tresorier};

// "president", "secretaire" or "tresorier".
QString userRoleName(UserRole role);
// The role stored as `name`, compared exactly; none for any other text.
std::optional<UserRole> userRoleFromName(const QString& name);

}  // namespace models
