/*
 * Converts a club to and from its stored map; the identifier is passed in separately and is never
 * written into the map.
 */
#include "models/club.h"

#include "models/map_reading.h"

namespace models {

store::Map Club::toMap() const {
  return store::Map{
      {QStringLiteral("name"), name},
      {QStringLiteral("presidentId"), presidentId},
      {QStringLiteral("createdAt"), createdAt.toIsoText()},
      {QStringLiteral("active"), active},
  };
}

Club Club::fromMap(const QString& id, const store::Map& map) {
  Club club;
  club.id = id;
  club.name = read::text(map, QStringLiteral("name"));
  club.presidentId = read::text(map, QStringLiteral("presidentId"));
  club.createdAt = read::dateTime(map, QStringLiteral("createdAt"));
  // A stored club without an "active" value is read as active.
  club.active = read::boolean(map, QStringLiteral("active"), true);
  return club;
}

}  // namespace models
