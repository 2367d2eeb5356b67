#pragma once

#include <QString>
#include <cstdint>

#include "models/local_date_time.h"
#include "platform/store/value.h"

namespace models {

// A member's payment for one grade examination in one season, in clubs/{clubId}/grade_payments;
// `grade` is the fee table key paid for and `amount` what was paid in total for it.
struct GradePayment {
  QString id;
  QString clubId;
  QString studentId;
  QString season;
  QString grade;
  std::int64_t amount = 0;
  LocalDateTime paidAt;
  QString recordedBy;
  bool paid = false;

  store::Map toMap() const;
  static GradePayment fromMap(const QString& id, const store::Map& map);

  friend bool operator==(const GradePayment&, const GradePayment&) = default;
};

}  // namespace models
