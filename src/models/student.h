#pragma once

#include <QString>
#include <optional>

#include "models/local_date_time.h"
#include "platform/store/value.h"

namespace models {

// A member of the club, stored at clubs/{clubId}/students/{id}; the identifier is
// the document's name only.
struct Student {
  QString id;
  QString clubId;
  QString code;
  QString firstName;
  QString lastName;
  QString gender;
  LocalDateTime birthDate;
  QString phone;
  QString address;
  QString fatherName;
  QString motherName;
  QString guardianName;
  QString guardianPhone;
  QString grade = QStringLiteral("Blanche");
  QString kup = QStringLiteral("10e KUP");
  std::optional<QString> dan;
  QString photoUrl;
  bool active = true;
  LocalDateTime createdAt;
  QString emergencyContact1Name;
  QString emergencyContact1Relation;
  QString emergencyContact1Phone;
  QString emergencyContact2Name;
  QString emergencyContact2Relation;
  QString emergencyContact2Phone;

  // First name, a blank and last name, without blanks around the whole.
  QString fullName() const;

  store::Map toMap() const;
  static Student fromMap(const QString& id, const store::Map& map);

  friend bool operator==(const Student&, const Student&) = default;
};

}  // namespace models
