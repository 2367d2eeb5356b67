#pragma once

#include <QString>
#include <cstdint>

namespace pages {

// Whole digits grouped by three with blanks, a minus sign in front of a negative
// amount: 1 234 567. Callers add their own unit (" F CFA", " FCFA").
QString groupedDigits(std::int64_t amount);

}  // namespace pages
