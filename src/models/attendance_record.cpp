/*
 * Converts an attendance record to and from a stored map. fromMap looks up every key at once
 * through a fixed key array and reads each field by its index in that array, while the status is
 * read through its own helper so that callers can get it without building the whole record.
 */
#include "models/attendance_record.h"

#include "models/map_reading.h"
#include "models/map_writing.h"

namespace models {

// Empty optional fields go through write::optionalText, and the two timestamps are stored as ISO
// text.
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

namespace {

// The stored keys, in the order toMap writes them.
constexpr std::array<QStringView, 9> kAttendanceRecordKeys{
    u"clubId",
    u"studentId",
    u"date",
    u"status",
    u"session",
    u"note",
    u"recordedBy",
    u"createdAt",
    u"updatedAt",
};

}  // namespace

// found[i] holds the value for kAttendanceRecordKeys[i]. Reordering the array without changing
// these indexes would read each field under the wrong key.
AttendanceRecord AttendanceRecord::fromMap(const store::Map& map) {
  const auto found = read::fields(map, kAttendanceRecordKeys);
  AttendanceRecord r;
  r.clubId = read::text(found[0], kAttendanceRecordKeys[0]);
  r.studentId = read::text(found[1], kAttendanceRecordKeys[1]);
  r.date = read::text(found[2], kAttendanceRecordKeys[2]);
  // The status is read from the whole map instead of found[3], so that it gets the same "present"
  // default as statusFromMap.
  r.status = statusFromMap(map);
  r.session = read::optionalText(found[4], kAttendanceRecordKeys[4]);
  r.note = read::optionalText(found[5], kAttendanceRecordKeys[5]);
  r.recordedBy = read::optionalText(found[6], kAttendanceRecordKeys[6]);
  r.createdAt = read::dateTime(found[7], kAttendanceRecordKeys[7]);
  r.updatedAt = read::dateTime(found[8], kAttendanceRecordKeys[8]);
  return r;
}

// A missing status reads as "present", which matches the struct's default.
QString AttendanceRecord::statusFromMap(const store::Map& map) {
  return read::text(map, QStringLiteral("status"), QStringLiteral("present"));
}

}  // namespace models
