/*
 * Formats amounts and lays out the metric cards that the finance and dues pages share; a card's
 * width splits the space that is left once the gaps between cards are taken out.
 */
#include "pages/finance/finance_page_format.h"

#include "pages/members/students_page_state.h"

namespace pages::finance {

namespace {
constexpr double kGap = 12;
}

QString fcfa(std::int64_t amount) { return QString::number(amount) + QStringLiteral(" FCFA"); }

int metricColumns(double available) {
  if (available >= 900) return 4;
  if (available >= 600) return 2;
  return 1;
}

double metricCardWidth(double available) {
  const int n = metricColumns(available);
  // At 1000 wide there are 4 columns, so each card is (1000 - 3 × 12) / 4 = 241.
  return (available - kGap * (n - 1)) / n;
}

QString failureText(const std::exception_ptr& error) { return members::errorText(error); }

}  // namespace pages::finance
