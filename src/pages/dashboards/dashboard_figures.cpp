/*
 * Turns club statistics into the French text of the home pages' figure cards and works out the
 * card grid layout. toVariantList hands the cards to QML as maps. The president's and secretary's
 * cards share headcount and attendance and differ in the other two.
 */
#include "pages/dashboards/dashboard_figures.h"

#include "pages/components/amount_text.h"
#include "pages/components/theme.h"

namespace pages::dashboard {

namespace {
// The gap between cards in a row, subtracted once per gap before the width is shared out.
constexpr double kSpacing = 16;
QString number(std::int64_t value) { return QString::number(value); }
}  // namespace

QVariantList toVariantList(const std::vector<Card>& cards) {
  QVariantList list;
  // Each card becomes a map keyed title, text, icon and accent, kept in the vector's order.
  for (const Card& card : cards)
    list.append(QVariantMap{{QStringLiteral("title"), card.title},
                            {QStringLiteral("text"), card.text},
                            {QStringLiteral("icon"), card.icon},
                            {QStringLiteral("accent"), card.accent}});
  return list;
}

QString formatAmount(std::int64_t amount) { return groupedDigits(amount) + QStringLiteral(" F CFA"); }

std::int64_t percentTenths(std::int64_t part, std::int64_t whole) {
  // Rounded half up in whole numbers: no floating-point ties.
  return (2 * part * 1000 + whole) / (2 * whole);
}

QString presenceRate(std::int64_t present, std::int64_t records) {
  if (records <= 0) return QStringLiteral("0.0");
  const std::int64_t tenths = percentTenths(present, records);
  // The tenths are split into whole and decimal digits, so 333 gives "33.3" and 1000 gives
  // "100.0".
  return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QString headcountText(const models::ClubStatistics& s) {
  return number(s.activeStudents) + QStringLiteral(" actifs sur ") + number(s.totalStudents) +
         QStringLiteral(" inscrits");
}

QString attendanceText(const models::ClubStatistics& s) {
  return QStringLiteral("Présence ") + presenceRate(s.presentCount, s.attendanceRecordCount) +
         QStringLiteral(" % • ") + number(s.absentCount) + QStringLiteral(" absences • ") + number(s.lateCount) +
         QStringLiteral(" retards");
}

std::vector<Card> presidentCards(const models::ClubStatistics& s) {
  // These are the sizes of the distributions, meaning how many entries each holds, not sums of
  // students.
  const auto grades = static_cast<std::int64_t>(s.gradeDistribution.size());
  const auto kups = static_cast<std::int64_t>(s.kupDistribution.size());
  return {
      {QStringLiteral("Effectif"), headcountText(s), QStringLiteral("people"), Theme::blue800()},
      {QStringLiteral("Assiduité"), attendanceText(s), QStringLiteral("fact_check"), Theme::teal600()},
      {QStringLiteral("Montant encaissé"),
       formatAmount(s.totalRevenue) + QStringLiteral(" • ") + number(s.transactionCount) +
           QStringLiteral(" transactions"),
       QStringLiteral("payments"), Theme::green800()},
      {QStringLiteral("Niveaux de pratique"),
       number(grades) + QStringLiteral(" grades • ") + number(kups) + QStringLiteral(" niveaux de Kup • ") +
           number(s.danCount) + QStringLiteral(" Dan"),
       QStringLiteral("workspace_premium"), Theme::purple800()},
  };
}

std::vector<Card> secretaryCards(const models::ClubStatistics& s) {
  const auto grades = static_cast<std::int64_t>(s.gradeDistribution.size());
  // The number of entries in registrationsByMonth, not a count of registrations.
  const auto months = static_cast<std::int64_t>(s.registrationsByMonth.size());
  return {
      {QStringLiteral("Effectif"), headcountText(s), QStringLiteral("people"), Theme::blue800()},
      {QStringLiteral("Assiduité"), attendanceText(s), QStringLiteral("fact_check"), Theme::teal600()},
      {QStringLiteral("Grades"),
       number(grades) + QStringLiteral(" niveaux de grade • ") + number(s.danCount) + QStringLiteral(" Dan"),
       QStringLiteral("workspace_premium"), Theme::purple800()},
      {QStringLiteral("Inscriptions"), number(months) + QStringLiteral(" mois avec des inscriptions enregistrées"),
       QStringLiteral("how_to_reg"), Theme::orange800()},
  };
}

namespace {

// For example, 900 wide in two columns gives (900 - 16) / 2 = 442 per card.
double cardWidth(double available, int columns) { return (available - (columns - 1) * kSpacing) / columns; }

}  // namespace

int figureColumns(double available) { return available >= 900 ? 2 : 1; }

double figureCardWidth(double available) { return cardWidth(available, figureColumns(available)); }

// For example, a width of 750 gives two columns, and moduleCardWidth gives (750 - 16) / 2 = 367.
int moduleColumns(double available) { return available >= 900 ? 3 : available >= 600 ? 2 : 1; }

double moduleCardWidth(double available) { return cardWidth(available, moduleColumns(available)); }

}  // namespace pages::dashboard
