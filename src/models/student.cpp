#include "models/student.h"

#include "models/map_reading.h"
#include "models/map_writing.h"
#include "models/text_rules.h"

namespace models {

QString Student::fullName() const { return text::trimmed(firstName + u' ' + lastName); }

store::Map Student::toMap() const {
  return store::Map{
      {QStringLiteral("clubId"), clubId},
      {QStringLiteral("code"), code},
      {QStringLiteral("firstName"), firstName},
      {QStringLiteral("lastName"), lastName},
      {QStringLiteral("gender"), gender},
      {QStringLiteral("birthDate"), birthDate.toIsoText()},
      {QStringLiteral("phone"), phone},
      {QStringLiteral("address"), address},
      {QStringLiteral("fatherName"), fatherName},
      {QStringLiteral("motherName"), motherName},
      {QStringLiteral("guardianName"), guardianName},
      {QStringLiteral("guardianPhone"), guardianPhone},
      {QStringLiteral("grade"), grade},
      {QStringLiteral("kup"), kup},
      {QStringLiteral("dan"), write::optionalText(dan)},
      {QStringLiteral("photoUrl"), photoUrl},
      {QStringLiteral("active"), active},
      {QStringLiteral("createdAt"), createdAt.toIsoText()},
      {QStringLiteral("emergencyContact1Name"), emergencyContact1Name},
      {QStringLiteral("emergencyContact1Relation"), emergencyContact1Relation},
      {QStringLiteral("emergencyContact1Phone"), emergencyContact1Phone},
      {QStringLiteral("emergencyContact2Name"), emergencyContact2Name},
      {QStringLiteral("emergencyContact2Relation"), emergencyContact2Relation},
      {QStringLiteral("emergencyContact2Phone"), emergencyContact2Phone},
  };
}

Student Student::fromMap(const QString& id, const store::Map& map) {
  Student s;
  s.id = id;
  s.clubId = read::text(map, QStringLiteral("clubId"));
  s.code = read::text(map, QStringLiteral("code"));
  s.firstName = read::text(map, QStringLiteral("firstName"));
  s.lastName = read::text(map, QStringLiteral("lastName"));
  s.gender = read::text(map, QStringLiteral("gender"));
  s.birthDate = read::dateTime(map, QStringLiteral("birthDate"));
  s.phone = read::text(map, QStringLiteral("phone"));
  s.address = read::text(map, QStringLiteral("address"));
  s.fatherName = read::text(map, QStringLiteral("fatherName"));
  s.motherName = read::text(map, QStringLiteral("motherName"));
  s.guardianName = read::text(map, QStringLiteral("guardianName"));
  s.guardianPhone = read::text(map, QStringLiteral("guardianPhone"));
  s.grade = read::text(map, QStringLiteral("grade"), QStringLiteral("Blanche"));
  s.kup = read::text(map, QStringLiteral("kup"), QStringLiteral("10e KUP"));
  s.dan = read::optionalText(map, QStringLiteral("dan"));
  s.photoUrl = read::text(map, QStringLiteral("photoUrl"));
  s.active = read::boolean(map, QStringLiteral("active"), true);
  s.createdAt = read::dateTime(map, QStringLiteral("createdAt"));
  s.emergencyContact1Name = read::text(map, QStringLiteral("emergencyContact1Name"));
  s.emergencyContact1Relation = read::text(map, QStringLiteral("emergencyContact1Relation"));
  s.emergencyContact1Phone = read::text(map, QStringLiteral("emergencyContact1Phone"));
  s.emergencyContact2Name = read::text(map, QStringLiteral("emergencyContact2Name"));
  s.emergencyContact2Relation = read::text(map, QStringLiteral("emergencyContact2Relation"));
  s.emergencyContact2Phone = read::text(map, QStringLiteral("emergencyContact2Phone"));
  return s;
}

}  // namespace models
