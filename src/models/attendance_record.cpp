#include "models/attendance_record.h"

#include "models/map_reading.h"
#include "models/map_writing.h"

namespace models {

store::Map AttendanceRecord::toMap() const {
  return store::Map{
      {QStringLiteral("clubId"), clubId},
      {QStringLiteral("studentId"), studentId},
      {QStringLiteral("date"), date},
      {QStringLiteral("status"), status},
      {QStringLiteral("session"), write::optionalText(session)},
      {QStringLiteral("note"), write::optionalText(note)},
      {QStringLiteral("recordedBy"), write::optionalText(recordedBy)},
      {QStringLiteral("createdAt"), createdAt.toIsoText()},
      {QStringLiteral("updatedAt"), updatedAt.toIsoText()},
  };
}

AttendanceRecord AttendanceRecord::fromMap(const store::Map& map) {
  AttendanceRecord r;
  r.clubId = read::text(map, QStringLiteral("clubId"));
  r.studentId = read::text(map, QStringLiteral("studentId"));
  r.date = read::text(map, QStringLiteral("date"));
  r.status = statusFromMap(map);
  r.session = read::optionalText(map, QStringLiteral("session"));
  r.note = read::optionalText(map, QStringLiteral("note"));
  r.recordedBy = read::optionalText(map, QStringLiteral("recordedBy"));
  r.createdAt = read::dateTime(map, QStringLiteral("createdAt"));
  r.updatedAt = read::dateTime(map, QStringLiteral("updatedAt"));
  return r;
}

QString AttendanceRecord::statusFromMap(const store::Map& map) {
  return read::text(map, QStringLiteral("status"), QStringLiteral("present"));
}

}  // namespace models
