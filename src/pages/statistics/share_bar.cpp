/*
 * Computes a share bar's fill; a negative part gives 0, and a part above the whole gives 1.
 */
#include "pages/statistics/share_bar.h"

#include <algorithm>

namespace pages {

double shareFraction(std::int64_t part, std::int64_t whole) {
  if (whole < 1) return 0;
  return std::clamp(static_cast<double>(part) / static_cast<double>(whole), 0.0, 1.0);
}

}  // namespace pages
