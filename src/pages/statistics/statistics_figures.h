#pragma once

#include <QString>
#include <QVariantList>
#include <cstdint>
#include <vector>

#include "models/club_statistics.h"
#include "models/ordered_int_map.h"
#include "pages/dashboards/dashboard_figures.h"

namespace pages::statistics {

// `part` of `whole` in percent: "0 %" when the whole is below 1, a whole percentage
// without decimals, else one decimal, a half rounding up (2 of 3: "66.7 %").
QString formatPercent(std::int64_t part, std::int64_t whole);
// `value` of `sum` in whole percent, halves away from zero; 0 when the sum is 0.
std::int64_t roundedShare(std::int64_t value, std::int64_t sum);

// One line of a distribution, of the revenue or of the attendance: its key, the
// figure as shown and the bar's fraction.
struct ShareRow {
  QString icon;
  QString label;
  QString value;
  double fraction = 0;
  // The records' total has no bar of its own.
  bool bar = true;
  friend bool operator==(const ShareRow&, const ShareRow&) = default;
};

// The entries, largest value first (equal values keep the order they came in), each
// with "value (share %)".
std::vector<ShareRow> distributionRows(const models::OrderedIntMap& counts);
// The categories, largest amount first, each with its amount in F CFA.
std::vector<ShareRow> revenueRows(const models::OrderedIntMap& amounts);
// The four attendance lines: present, absent and late with their share of the records,
// then the number of records.
std::vector<ShareRow> attendanceRows(const models::ClubStatistics& stats);

QVariantList toVariantList(const std::vector<ShareRow>& rows);

// The eight summary cards, in their order.
std::vector<dashboard::Card> summaryCards(const models::ClubStatistics& stats);

// Three cards a row from a width of 900, two from 600, one below; 12 between cards.
int cardColumns(double available);
double cardWidth(double available);
// Three totals side by side from a width of 660, one above the other below it.
int totalColumns(double available);

}  // namespace pages::statistics
