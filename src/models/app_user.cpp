#include "models/app_user.h"

#include "models/map_reading.h"
#include "platform/core/errors.h"

namespace models {

store::Map AppUser::toMap() const {
  return store::Map{
      {QStringLiteral("uid"), uid},
      {QStringLiteral("clubId"), clubId},
      {QStringLiteral("email"), email},
      {QStringLiteral("displayName"), displayName},
      {QStringLiteral("phone"), phone},
      {QStringLiteral("role"), userRoleName(role)},
      {QStringLiteral("active"), active},
  };
}

AppUser AppUser::fromMap(const store::Map& map) {
  // A role of another kind than text is a type error like any other key; a missing
  // or unknown role text is the profile's own format error.
  const std::optional<QString> roleName = read::optionalText(map, QStringLiteral("role"));
  const std::optional<UserRole> parsed = roleName ? userRoleFromName(*roleName) : std::nullopt;
  if (!parsed) throw platform::FormatException(kInvalidRoleMessage);

  AppUser user;
  user.role = *parsed;
  user.uid = read::text(map, QStringLiteral("uid"));
  user.clubId = read::text(map, QStringLiteral("clubId"));
  user.email = read::text(map, QStringLiteral("email"));
  user.displayName = read::text(map, QStringLiteral("displayName"));
  user.phone = read::text(map, QStringLiteral("phone"));
  user.active = read::boolean(map, QStringLiteral("active"), false);
  return user;
}

}  // namespace models
