#pragma once

#include <QCoroTask>
#include <QString>
#include <utility>
#include <vector>

#include "models/attendance_record.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"

namespace services {

// Member identifier and status, in the order the sheet lists the members.
using AttendanceStatuses = std::vector<std::pair<QString, QString>>;

// Reads a day's or a member's attendance and saves a whole day at once.
class AttendanceService {
 public:
  explicit AttendanceService(store::DocumentStore store)
      : m_store(std::move(store)) {}

  // The records of the day key (2026-03-05), in the store's order.
  QCoro::Task<std::vector<models::AttendanceRecord>> getAttendanceByDate(QString clubId, QString date);
  // The member's records, latest day first.
  QCoro::Task<std::vector<models::AttendanceRecord>> getAttendanceByStudent(QString clubId, QString studentId);
  // Writes one record per member for the day in one batch: all of them or none. A
  // member who already has a record that day keeps its identifier and creation
  // time; the other keys are rewritten. A member listed twice gets the later status.
  QCoro::Task<void> saveAttendanceBatch(QString clubId, QString date, AttendanceStatuses statuses);

 private:
  store::DocumentStore m_store;
};

}  // namespace services
