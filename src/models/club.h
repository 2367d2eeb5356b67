#pragma once

#include <QString>

#include "models/local_date_time.h"
#include "platform/store/value.h"

namespace models {

// A club, stored at clubs/{id}; the identifier is the document's name only.
struct Club {
  QString id;
  QString name;
  QString presidentId;
  LocalDateTime createdAt;
  bool active = true;

  store::Map toMap() const;
  static Club fromMap(const QString& id, const store::Map& map);

  friend bool operator==(const Club&, const Club&) = default;
};

}  // namespace models
