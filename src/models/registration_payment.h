#pragma once

#include <QString>
#include <cstdint>

#include "models/local_date_time.h"
#include "platform/store/value.h"

namespace models {

// A member's registration payment for one season, in clubs/{clubId}/registration_payments;
// `amount` is what the member paid in total for that season.
struct RegistrationPayment {
  QString id;
  QString clubId;
  QString studentId;
  QString season;
  std::int64_t amount = 0;
  LocalDateTime paidAt;
  QString recordedBy;
  bool paid = false;

  store::Map toMap() const;
  static RegistrationPayment fromMap(const QString& id, const store::Map& map);

  friend bool operator==(const RegistrationPayment&, const RegistrationPayment&) = default;
};

}  // namespace models
