#pragma once

#include <QString>
#include <optional>

#include "models/local_date_time.h"
#include "platform/store/value.h"

namespace models {

// One member's status on one day, in clubs/{clubId}/attendance; the record keeps no
// identifier of its own. `date` is the day key, as in 2026-03-05.
struct AttendanceRecord {
  QString clubId;
  QString studentId;
  QString date;
  QString status = QStringLiteral("present");
  std::optional<QString> session;
  std::optional<QString> note;
  std::optional<QString> recordedBy;
  LocalDateTime createdAt;
  LocalDateTime updatedAt;

  store::Map toMap() const;
  static AttendanceRecord fromMap(const store::Map& map);
  // The status alone, read as fromMap reads it.
  static QString statusFromMap(const store::Map& map);

  friend bool operator==(const AttendanceRecord&, const AttendanceRecord&) = default;
};

}  // namespace models
