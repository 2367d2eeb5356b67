/*
 * Helpers that seed and read club1's members and attendance records directly in a document store,
 * blocking on each call with testsupport::wait so that a test sees finished writes before the page
 * reads. Members go to clubs/club1/students/<id> and records to clubs/club1/attendance/<docId>,
 * both tied to the day through the text dayKey gives. `stored` reads back through
 * AttendanceService and so shows only what the service can parse, while `storedCount` counts a
 * day's raw documents through a query, readable or not. Comparing the two shows a record that
 * exists but fails to read.
 */
#pragma once

#include <QDate>
#include <map>

#include "models/attendance_record.h"
#include "models/student.h"
#include "pages/attendance/attendance_status.h"
#include "platform/store/document_store.h"
#include "services/attendance_service.h"
#include "support/wait.h"

// Members and attendance records of club1 written straight into `db`.
namespace attendancetest {

inline void write(const store::DocumentStore& db, const QString& path, const store::Map& data) {
  // Waits on the set so the document exists when the helper returns; a set that fails rethrows
  // here.
  testsupport::wait(db.doc(path).set(data));
}

inline void addMember(const store::DocumentStore& db, const QString& id, const QString& first, const QString& last, bool active = true) {
  models::Student s;
  s.clubId = QStringLiteral("club1");
  // The code is VMR- followed by the id, so m1 gets VMR-m1.
  s.code = QStringLiteral("VMR-") + id;
  s.firstName = first;
  s.lastName = last;
  s.active = active;
  // Fixed birth and creation times keep the seeded members alike; only id, names and the active
  // flag vary.
  s.birthDate = models::LocalDateTime(QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
  s.createdAt = models::LocalDateTime(QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
  write(db, QStringLiteral("clubs/club1/students/") + id, s.toMap());
}

// A record of the day; `status` or `createdAt` of another kind than text make it unreadable.
inline void addRecord(const store::DocumentStore& db, const QString& docId, const QString& studentId, const QDate& day, const store::Value& status,
                      const store::Value& createdAt = QStringLiteral("2026-03-05T18:00:00.000")) {
  write(db, QStringLiteral("clubs/club1/attendance/") + docId, {{"clubId", "club1"},
                                                            {"studentId", studentId},
                                                            {"date", pages::attendance::dayKey(day)},
                                                            {"status", status},
                                                            {"createdAt", createdAt},
                                                            {"updatedAt", "2026-03-05T18:00:00.000"}});
}

// Member -> status of the day's stored records.
inline std::map<QString, QString> stored(const store::DocumentStore& db, const QDate& day) {
  // Reads through the service, so a day with an unreadable record rethrows the service's error
  // from wait.
  services::AttendanceService service(db);
  std::map<QString, QString> out;
  for (const models::AttendanceRecord& r :
       testsupport::wait(service.getAttendanceByDate(QStringLiteral("club1"), pages::attendance::dayKey(day))))
    out[r.studentId] = r.status;
  return out;
}

// The day's documents, readable or not.
inline int storedCount(const store::DocumentStore& db, const QDate& day) {
  // Queries by the day's key alone, skipping the service's parsing, so unreadable documents count
  // too.
  const store::Query query = db.collection(QStringLiteral("clubs/club1/attendance"))
                                 .whereEqualTo(QStringLiteral("date"), pages::attendance::dayKey(day));
  return static_cast<int>(testsupport::wait(query.get()).size());
}

}  // namespace attendancetest
