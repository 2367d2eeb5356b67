#pragma once

#include <cstdint>

namespace pages {

// How much of a share bar `part` of `whole` fills: between 0 and 1, and empty when
// the whole is below 1.
double shareFraction(std::int64_t part, std::int64_t whole);

}  // namespace pages
