#pragma once

#include <QString>
#include <cstdint>
#include <exception>

namespace pages::finance {

// "50000 FCFA": the finance page and the dues page write amounts without grouping.
QString fcfa(std::int64_t amount);
// Metric cards per row for the width they share: 4 from 900, 2 from 600, else 1.
int metricColumns(double available);
// The width of one metric card, the rows' gaps of 12 taken out.
double metricCardWidth(double available);
// A caught error's text, as the failure messages append it.
QString failureText(const std::exception_ptr& error);

}  // namespace pages::finance
