#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <vector>

#include "models/club_statistics.h"

namespace pages::dashboard {

// One figure or module card of a home page.
struct Card {
  QString title;
  QString text;
  QString icon;
  QColor accent;
  friend bool operator==(const Card&, const Card&) = default;
};

QVariantList toVariantList(const std::vector<Card>& cards);

// Digits grouped by three with blanks, then " F CFA": 1 234 567 F CFA.
QString formatAmount(std::int64_t amount);
// `part` over `whole` in tenths of a percent, a half rounding up; `whole` above 0.
std::int64_t percentTenths(std::int64_t part, std::int64_t whole);
// Present records over all records, in percent with one decimal, a half rounding up;
// 0.0 without records.
QString presenceRate(std::int64_t present, std::int64_t records);

QString headcountText(const models::ClubStatistics& stats);
QString attendanceText(const models::ClubStatistics& stats);

std::vector<Card> presidentCards(const models::ClubStatistics& stats);
std::vector<Card> secretaryCards(const models::ClubStatistics& stats);

// Two cards a row from a width of 900, one below it.
int figureColumns(double available);
double figureCardWidth(double available);
// Three module cards a row from 900, two from 600, one below.
int moduleColumns(double available);
double moduleCardWidth(double available);

}  // namespace pages::dashboard
