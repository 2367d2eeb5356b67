#pragma once

#include <QDate>
#include <cstdint>

namespace models {

// The registration the club asks of a member, by age: the payment page asks it and
// the debts count it as due, so that what is asked and what is owed agree.
inline constexpr std::int64_t kChildRegistrationFee = 38000;  // aged 4 to 17
inline constexpr std::int64_t kAdultRegistrationFee = 41000;  // from 18

// Whether a member of that age pays the children's registration (4 to 17).
bool isChildRegistrationAge(std::int64_t age);
// The registration of a member of that age: 0 below 4 (and for a birth date in the future).
std::int64_t registrationFeeForAge(std::int64_t age);
// The registration of a member born on `birthDate`, by their age on `today`.
std::int64_t registrationFee(const QDate& birthDate, const QDate& today = QDate::currentDate());

}  // namespace models
