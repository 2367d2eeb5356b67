#pragma once

#include <QString>

#include "models/user_role.h"
#include "platform/store/value.h"

namespace models {

// An officer's profile, stored at users/{uid} with its own identifier inside.
struct AppUser {
  QString uid;
  QString clubId;
  QString email;
  QString displayName;
  QString phone;
  UserRole role = UserRole::president;
  bool active = false;

  store::Map toMap() const;
  // Throws platform::FormatException when the role is missing or unknown, before
  // anything else is read; platform::TypeError for a value of another kind.
  static AppUser fromMap(const store::Map& map);

  friend bool operator==(const AppUser&, const AppUser&) = default;
};

inline const QString kInvalidRoleMessage = QStringLiteral("Rôle utilisateur invalide ou absent.");

}  // namespace models
