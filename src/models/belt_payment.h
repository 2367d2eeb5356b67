#pragma once

#include <QString>
#include <cstdint>

#include "models/local_date_time.h"
#include "platform/store/value.h"

namespace models {

// A member's payment for one belt examination in one season, in clubs/{clubId}/belt_payments;
// `belt` is the fee table key paid for and `amount` what was paid in total for it.
struct BeltPayment {
  QString id;
  QString clubId;
  QString studentId;
  QString season;
  QString belt;
  std::int64_t amount = 0;
  LocalDateTime paidAt;
  QString recordedBy;
  bool paid = false;

  store::Map toMap() const;
  static BeltPayment fromMap(const QString& id, const store::Map& map);

  friend bool operator==(const BeltPayment&, const BeltPayment&) = default;
};

}  // namespace models
