/*
 * Gives the registration fee for an age, or for a birth date on a given day through calculateAge.
 */
#include "models/registration_fee.h"

#include "models/belt_grades.h"

namespace models {

bool isChildRegistrationAge(std::int64_t age) { return age >= 4 && age <= 17; }

// The children's range is checked first. Any other age pays the adult fee from kAdultAge upward,
// and 0 otherwise, for example at age 2.
std::int64_t registrationFeeForAge(std::int64_t age) {
  if (isChildRegistrationAge(age)) return kChildRegistrationFee;
  return age >= kAdultAge ? kAdultRegistrationFee : 0;
}

std::int64_t registrationFee(const QDate& birthDate, const QDate& today) {
  return registrationFeeForAge(calculateAge(birthDate, today));
}

}  // namespace models
