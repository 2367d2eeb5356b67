#pragma once

#include <QString>
#include <cstdint>

#include "models/local_date_time.h"
#include "platform/store/value.h"

namespace models {

// A member's training fee for one month of one year, recorded in a season, in
// clubs/{clubId}/training_payments; `amount` is what was paid in total for it.
struct TrainingPayment {
  QString id;
  QString clubId;
  QString studentId;
  QString season;
  std::int64_t month = 0;
  std::int64_t year = 0;
  std::int64_t amount = 0;
  LocalDateTime paidAt;
  QString recordedBy;
  bool paid = false;

  store::Map toMap() const;
  static TrainingPayment fromMap(const QString& id, const store::Map& map);

  friend bool operator==(const TrainingPayment&, const TrainingPayment&) = default;
};

}  // namespace models
