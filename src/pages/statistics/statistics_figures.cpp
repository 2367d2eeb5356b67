/*
 * Turns club statistics into what the statistics page shows: percentage text, share-bar rows
 * sorted largest first, the eight summary cards and the card layout. Distribution and revenue rows
 * both total their map with sumOf and order it with largestFirst, and each row's bar fraction
 * comes from shareFraction against that total. toVariantList converts rows into maps with the keys
 * icon, label, value, fraction and bar, which are the names the QML reads.
 */
#include "pages/statistics/statistics_figures.h"

#include <QVariantMap>
#include <algorithm>
#include <cstdlib>

#include "pages/statistics/share_bar.h"

namespace pages::statistics {

namespace {
// The gap between two cards, subtracted once per gap in cardWidth.
constexpr double kSpacing = 12;

std::vector<models::OrderedIntMap::Entry> largestFirst(const models::OrderedIntMap& map) {
  std::vector<models::OrderedIntMap::Entry> entries = map.entries();
  // Descending by value; stable_sort keeps equal values in the map's own order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return entries;
}

std::int64_t sumOf(const models::OrderedIntMap& map) {
  std::int64_t sum = 0;
  // A negative entry lowers the total, and so raises every other entry's share.
  for (const auto& entry : map) sum += entry.second;
  return sum;
}
}  // namespace

QString formatPercent(std::int64_t part, std::int64_t whole) {
  // This guard also keeps the modulo and division below from dividing by zero.
  if (whole < 1) return QStringLiteral("0 %");
  // Decided on the exact ratio, so that a whole percentage never shows as "29.0 %"
  // for want of a digit in the last place of a double.
  if ((part * 100) % whole == 0) return QString::number(part * 100 / whole) + QStringLiteral(" %");
  const std::int64_t tenths = dashboard::percentTenths(part, whole);
  // A tenths value of 667 prints as "66.7 %".
  return QStringLiteral("%1.%2 %").arg(tenths / 10).arg(tenths % 10);
}

std::int64_t roundedShare(std::int64_t value, std::int64_t sum) {
  if (sum == 0) return 0;
  // Twice the ratio, rounded away from zero at a half: no floating-point ties.
  const std::int64_t twice = 2 * value * 100;
  const std::int64_t magnitude = (std::abs(twice) + std::abs(sum)) / (2 * std::abs(sum));
  return (twice < 0) != (sum < 0) ? -magnitude : magnitude;
}

std::vector<ShareRow> distributionRows(const models::OrderedIntMap& counts) {
  const std::int64_t sum = sumOf(counts);
  std::vector<ShareRow> rows;
  // Rounded shares need not add up to 100: three entries of 1 show 33 % each, 99 in all.
  for (const auto& [key, value] : largestFirst(counts))
    rows.push_back({QString(), key,
                    QString::number(value) + QStringLiteral(" (") + QString::number(roundedShare(value, sum)) +
                        QStringLiteral(" %)"),
                    shareFraction(value, sum)});
  return rows;
}

std::vector<ShareRow> revenueRows(const models::OrderedIntMap& amounts) {
  const std::int64_t sum = sumOf(amounts);
  std::vector<ShareRow> rows;
  for (const auto& [key, amount] : largestFirst(amounts))
    rows.push_back({QStringLiteral("payments"), key, dashboard::formatAmount(amount), shareFraction(amount, sum)});
  return rows;
}

std::vector<ShareRow> attendanceRows(const models::ClubStatistics& s) {
  // Each bar is measured against the record count, not against present plus absent plus late.
  const std::int64_t records = s.attendanceRecordCount;
  return {
      {QStringLiteral("check_circle"), QStringLiteral("Présents"), QString::number(s.presentCount),
       shareFraction(s.presentCount, records)},
      {QStringLiteral("cancel"), QStringLiteral("Absents"), QString::number(s.absentCount),
       shareFraction(s.absentCount, records)},
      {QStringLiteral("schedule"), QStringLiteral("Retards"), QString::number(s.lateCount),
       shareFraction(s.lateCount, records)},
      {QStringLiteral("list_alt"), QStringLiteral("Enregistrements"), QString::number(records), 0, false},
  };
}

QVariantList toVariantList(const std::vector<ShareRow>& rows) {
  QVariantList list;
  for (const ShareRow& row : rows)
    list.append(QVariantMap{{QStringLiteral("icon"), row.icon},
                            {QStringLiteral("label"), row.label},
                            {QStringLiteral("value"), row.value},
                            {QStringLiteral("fraction"), row.fraction},
                            {QStringLiteral("bar"), row.bar}});
  return list;
}

// The presence rate counts late arrivals as present: 6 present and 2 late over 10 records gives
// "80 %".
std::vector<dashboard::Card> summaryCards(const models::ClubStatistics& s) {
  const auto n = [](std::int64_t v) { return QString::number(v); };
  return {
      {QStringLiteral("Élèves"), n(s.totalStudents), QStringLiteral("groups"), QColor(0x15, 0x65, 0xC0)},
      {QStringLiteral("Élèves actifs"), n(s.activeStudents), QStringLiteral("how_to_reg"), QColor(0x2E, 0x7D, 0x32)},
      {QStringLiteral("Hommes"), n(s.maleCount), QStringLiteral("male"), QColor(0x02, 0x77, 0xBD)},
      {QStringLiteral("Femmes"), n(s.femaleCount), QStringLiteral("female"), QColor(0xAD, 0x14, 0x57)},
      {QStringLiteral("DAN"), n(s.danCount), QStringLiteral("military_tech"), QColor(0x37, 0x47, 0x4F)},
      {QStringLiteral("Recettes"), dashboard::formatAmount(s.totalRevenue), QStringLiteral("payments"),
       QColor(0x00, 0x89, 0x7B)},
      {QStringLiteral("Taux d’activité"), formatPercent(s.activeStudents, s.totalStudents),
       QStringLiteral("trending_up"), QColor(0x6A, 0x1B, 0x9A)},
      {QStringLiteral("Taux de présence"), formatPercent(s.presentCount + s.lateCount, s.attendanceRecordCount),
       QStringLiteral("fact_check"), QColor(0xEF, 0x6C, 0x00)},
  };
}

int cardColumns(double available) { return dashboard::moduleColumns(available); }

double cardWidth(double available) {
  const int columns = cardColumns(available);
  // With three columns, a width of 924 gives (924 − 2 × 12) / 3 = 300 per card.
  return (available - (columns - 1) * kSpacing) / columns;
}

// Widths of 660 or more give three columns; anything narrower gives one.
int totalColumns(double available) { return available >= 660 ? 3 : 1; }

}  // namespace pages::statistics
