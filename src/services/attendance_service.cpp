#include "services/attendance_service.h"

#include <QHash>
#include <algorithm>
#include <functional>

#include "models/map_reading.h"
#include "platform/core/off_thread.h"

namespace services {

namespace {

store::CollectionReference attendance(const store::DocumentStore& db, const QString& clubId) {
  return db.collection(QStringLiteral("clubs")).doc(clubId).collection(QStringLiteral("attendance"));
}

std::vector<models::AttendanceRecord> records(const std::vector<store::DocumentSnapshot>& docs) {
  std::vector<models::AttendanceRecord> result;
  result.reserve(docs.size());
  for (const store::DocumentSnapshot& doc : docs) result.push_back(models::AttendanceRecord::fromMap(doc.data()));
  return result;
}

}  // namespace

QCoro::Task<std::vector<models::AttendanceRecord>> AttendanceService::getAttendanceByDate(QString clubId,
                                                                                          QString date) {
  const store::Query query = attendance(m_store, clubId).whereEqualTo(QStringLiteral("date"), date);
  co_return records(co_await query.get());
}

QCoro::Task<std::vector<models::AttendanceRecord>> AttendanceService::getAttendanceByStudent(QString clubId,
                                                                                             QString studentId) {
  const store::Query query = attendance(m_store, clubId).whereEqualTo(QStringLiteral("studentId"), studentId);
  std::vector<models::AttendanceRecord> result = records(co_await query.get());
  // Day keys are zero-padded, so text order is day order.
  std::stable_sort(result.begin(), result.end(),
                   [](const auto& a, const auto& b) { return QString::compare(a.date, b.date) > 0; });
  co_return result;
}

QCoro::Task<void> AttendanceService::saveAttendanceBatch(QString clubId, QString date, AttendanceStatuses statuses) {
  const store::CollectionReference collection = attendance(m_store, clubId);

  // One query for the whole day instead of one per member, of the two fields a
  // save reuses. Like a per-member lookup limited to one document, each member's
  // first record in the store's order is the one that is reused.
  const store::Query sameDay = collection.whereEqualTo(QStringLiteral("date"), date)
                                   .select({QStringLiteral("studentId"), QStringLiteral("createdAt")});
  std::vector<store::DocumentSnapshot> day = co_await sameDay.get();

  // The records are made off the calling thread, which is the window's: a large
  // club's take a few frames.
  std::function<store::WriteBatch()> prepare = [batch = m_store.batch(), collection, clubId, date,
                                                day = std::move(day), statuses = std::move(statuses)]() mutable {
    struct Existing {
      QString id;
      store::Map data;
    };
    QHash<QString, Existing> byStudent;
    byStudent.reserve(static_cast<qsizetype>(day.size()));
    for (const store::DocumentSnapshot& doc : day) {
      const store::Value studentId = doc.get(QStringLiteral("studentId"));
      // A lookup by member only finds records whose member is that text.
      if (studentId.kind() != store::Value::Kind::String) continue;
      if (!byStudent.contains(studentId.toString())) byStudent.insert(studentId.toString(), {doc.id(), doc.data()});
    }

    // The later status of a member listed twice wins, at the member's first place.
    QHash<QString, std::size_t> position;
    AttendanceStatuses entries;
    entries.reserve(statuses.size());
    for (auto& [studentId, status] : statuses) {
      const auto it = position.constFind(studentId);
      if (it != position.cend()) {
        entries[*it].second = std::move(status);
      } else {
        position.insert(studentId, entries.size());
        entries.emplace_back(std::move(studentId), std::move(status));
      }
    }

    for (const auto& [studentId, status] : entries) {
      const models::LocalDateTime now = models::LocalDateTime::now();
      models::AttendanceRecord record;
      record.clubId = clubId;
      record.studentId = studentId;
      record.date = date;
      record.status = status;
      record.updatedAt = now;
      // A new identifier only for a member who has no record that day.
      const auto found = byStudent.constFind(studentId);
      const bool exists = found != byStudent.cend();
      record.createdAt = exists ? models::read::dateTime(found->data, QStringLiteral("createdAt")) : now;
      batch.set(exists ? collection.doc(found->id) : collection.doc(), record.toMap(), store::SetOptions{.merge = true});
    }
    return std::move(batch);
  };
  store::WriteBatch batch = co_await platform::offThread(std::move(prepare));
  co_await batch.commit();
}

}  // namespace services
