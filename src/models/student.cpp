/*
 * Converts a Student to and from the store's key-value map and builds its display name. toMap
 * writes every field except id under its own key, with dates as ISO text. fromMap looks the same
 * keys up once through kStudentKeys and reads each found value by its position, taking the
 * document name as the id. The key array, toMap and the index used on each fromMap line must
 * change together when a field is added or renamed.
 */
#include "models/student.h"

#include "models/map_reading.h"
#include "models/map_writing.h"
#include "models/text_rules.h"

namespace models {

// The blank goes in first and the whole is trimmed afterwards, so a missing half leaves no stray
// blank: "Ana" with an empty last name gives "Ana", and two empty names give empty text.
QString Student::fullName() const { return text::trimmed(firstName + u' ' + lastName); }

store::Map Student::toMap() const {
  // id is not written; it is the document's name and comes back to fromMap as a separate argument.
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

namespace {

// The stored keys, in the order toMap writes them.
constexpr std::array<QStringView, 24> kStudentKeys{
    u"clubId",
    u"code",
    u"firstName",
    u"lastName",
    u"gender",
    u"birthDate",
    u"phone",
    u"address",
    u"fatherName",
    u"motherName",
    u"guardianName",
    u"guardianPhone",
    u"grade",
    u"kup",
    u"dan",
    u"photoUrl",
    u"active",
    u"createdAt",
    u"emergencyContact1Name",
    u"emergencyContact1Relation",
    u"emergencyContact1Phone",
    u"emergencyContact2Name",
    u"emergencyContact2Relation",
    u"emergencyContact2Phone",
};

}  // namespace

// found[i] holds what was stored under kStudentKeys[i], so each line below must use the same index
// for both; a shifted index would read one field under another field's name.
Student Student::fromMap(const QString& id, const store::Map& map) {
  const auto found = read::fields(map, kStudentKeys);
  Student s;
  s.id = id;
  s.clubId = read::text(found[0], kStudentKeys[0]);
  s.code = read::text(found[1], kStudentKeys[1]);
  s.firstName = read::text(found[2], kStudentKeys[2]);
  s.lastName = read::text(found[3], kStudentKeys[3]);
  s.gender = read::text(found[4], kStudentKeys[4]);
  // birthDate and createdAt go out through toIsoText and come back through read::dateTime.
  s.birthDate = read::dateTime(found[5], kStudentKeys[5]);
  s.phone = read::text(found[6], kStudentKeys[6]);
  s.address = read::text(found[7], kStudentKeys[7]);
  s.fatherName = read::text(found[8], kStudentKeys[8]);
  s.motherName = read::text(found[9], kStudentKeys[9]);
  s.guardianName = read::text(found[10], kStudentKeys[10]);
  s.guardianPhone = read::text(found[11], kStudentKeys[11]);
  // The third arguments on this line and on the kup and active lines are the same values the
  // struct gives those members, so a map read here and a fresh Student agree on them.
  s.grade = read::text(found[12], kStudentKeys[12], QStringLiteral("Blanche"));
  s.kup = read::text(found[13], kStudentKeys[13], QStringLiteral("10e KUP"));
  // dan is the one optional field; it pairs with write::optionalText in toMap.
  s.dan = read::optionalText(found[14], kStudentKeys[14]);
  s.photoUrl = read::text(found[15], kStudentKeys[15]);
  s.active = read::boolean(found[16], kStudentKeys[16], true);
  s.createdAt = read::dateTime(found[17], kStudentKeys[17]);
  s.emergencyContact1Name = read::text(found[18], kStudentKeys[18]);
  s.emergencyContact1Relation = read::text(found[19], kStudentKeys[19]);
  s.emergencyContact1Phone = read::text(found[20], kStudentKeys[20]);
  s.emergencyContact2Name = read::text(found[21], kStudentKeys[21]);
  s.emergencyContact2Relation = read::text(found[22], kStudentKeys[22]);
  s.emergencyContact2Phone = read::text(found[23], kStudentKeys[23]);
  return s;
}

}  // namespace models
