/*
 * Converts a member's promotion record to and from its stored map, key for key in the same order.
 * Required texts are written and read as they are. The four optional ones, previous and new dan,
 * recorder and note, go out through write::optionalText and come back through read::optionalText
 * as a pair. Both times are written as ISO text and read back with read::dateTime. The identifier
 * is not stored in the map.
 */
#include "models/grade_history.h"

#include "models/map_reading.h"
#include "models/map_writing.h"

namespace models {

store::Map GradeHistory::toMap() const {
  return store::Map{
      {QStringLiteral("clubId"), clubId},
      {QStringLiteral("studentId"), studentId},
      {QStringLiteral("previousGrade"), previousGrade},
      {QStringLiteral("previousKup"), previousKup},
      {QStringLiteral("previousDan"), write::optionalText(previousDan)},
      {QStringLiteral("newGrade"), newGrade},
      {QStringLiteral("newKup"), newKup},
      {QStringLiteral("newDan"), write::optionalText(newDan)},
      {QStringLiteral("date"), date.toIsoText()},
      {QStringLiteral("recordedBy"), write::optionalText(recordedBy)},
      {QStringLiteral("note"), write::optionalText(note)},
      {QStringLiteral("createdAt"), createdAt.toIsoText()},
  };
}

GradeHistory GradeHistory::fromMap(const QString& id, const store::Map& map) {
  GradeHistory h;
  // toMap stores no identifier, so it comes from the caller.
  h.id = id;
  h.clubId = read::text(map, QStringLiteral("clubId"));
  h.studentId = read::text(map, QStringLiteral("studentId"));
  h.previousGrade = read::text(map, QStringLiteral("previousGrade"));
  h.previousKup = read::text(map, QStringLiteral("previousKup"));
  h.previousDan = read::optionalText(map, QStringLiteral("previousDan"));
  h.newGrade = read::text(map, QStringLiteral("newGrade"));
  h.newKup = read::text(map, QStringLiteral("newKup"));
  h.newDan = read::optionalText(map, QStringLiteral("newDan"));
  h.date = read::dateTime(map, QStringLiteral("date"));
  h.recordedBy = read::optionalText(map, QStringLiteral("recordedBy"));
  h.note = read::optionalText(map, QStringLiteral("note"));
  h.createdAt = read::dateTime(map, QStringLiteral("createdAt"));
  return h;
}

}  // namespace models
