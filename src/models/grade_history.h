#pragma once

#include <QString>
#include <optional>

#include "models/local_date_time.h"
#include "platform/store/value.h"

namespace models {

// One promotion of a member, at clubs/{clubId}/grade_history/{id}; the caller
// chooses the identifier, which is the document's name only.
struct GradeHistory {
  QString id;
  QString clubId;
  QString studentId;
  QString previousGrade;
  QString previousKup;
  std::optional<QString> previousDan;
  QString newGrade;
  QString newKup;
  std::optional<QString> newDan;
  LocalDateTime date;
  std::optional<QString> recordedBy;
  std::optional<QString> note;
  LocalDateTime createdAt;

  store::Map toMap() const;
  static GradeHistory fromMap(const QString& id, const store::Map& map);

  friend bool operator==(const GradeHistory&, const GradeHistory&) = default;
};

}  // namespace models
