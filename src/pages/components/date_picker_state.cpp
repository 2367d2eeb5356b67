/*
 * Keeps the calendar's state. setUp fixes the range and the chosen date, and show() moves the
 * displayed month while clamping it into the range. The title, cells, navigation flags and years
 * are computed on each read from m_year, m_month and the range. Every change to the displayed
 * month or the selection emits viewChanged, and only setUp emits rangeChanged. choose() takes a
 * cell's Julian day key, and confirm() hands the selection on through accepted.
 */
#include "pages/components/date_picker_state.h"

#include <algorithm>

#include "models/belt_grades.h"

namespace pages {

namespace {

// Counts months from year 0, so a month compares as one integer: March 2026 is 2026*12+2 = 24314.
int monthIndex(int year, int month) { return year * 12 + (month - 1); }

}  // namespace

void DatePickerState::setUp(const QDate& first, const QDate& initial, const QDate& last) {
  m_first = first;
  // A last date before the first is raised to the first, so the range is never inverted.
  m_last = std::max(first, last);
  // An invalid initial date selects the last date; otherwise it is clamped, e.g. range 2020-01-01
  // to 2026-12-31 with initial 2030-05-05 selects 2026-12-31.
  m_selected = std::clamp(initial.isValid() ? initial : m_last, m_first, m_last);
  m_year = m_selected.year();
  m_month = m_selected.month();
  // setUp always comes back to the day grid.
  m_choosingYear = false;
  Q_EMIT rangeChanged();
  Q_EMIT viewChanged();
}

QVariantList DatePickerState::years() const {
  QVariantList list;
  // Both ends included: 2020 to 2026 gives 7 entries.
  for (int year = m_first.year(); year <= m_last.year(); ++year) list.append(year);
  return list;
}

void DatePickerState::toggleYearList() {
  m_choosingYear = !m_choosingYear;
  Q_EMIT viewChanged();
}

void DatePickerState::chooseYear(int year) {
  // Years outside the range are ignored. The month is kept and show() clamps it: in a range from
  // March 2020 to June 2026, with November 2024 shown, choosing 2026 shows June 2026.
  if (year < m_first.year() || year > m_last.year()) return;
  m_choosingYear = false;
  show(year, m_month);
}

QString DatePickerState::monthTitle() const {
  static const QStringList months{"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                  "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
  // m_month stays within 1 to 12, since show() derives it as index%12+1 and setUp takes it from a
  // date.
  return months[m_month - 1] + QLatin1Char(' ') + QString::number(m_year);
}

QString DatePickerState::selectedText() const {
  return m_selected.isValid() ? models::formatDate(m_selected) : QString();
}

QStringList DatePickerState::weekDays() const {
  return {QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("M"), QStringLiteral("J"),
          QStringLiteral("V"), QStringLiteral("S"), QStringLiteral("D")};
}

QVariantList DatePickerState::days() const {
  const QDate firstOfMonth(m_year, m_month, 1);
  // dayOfWeek runs from Monday 1 to Sunday 7, so a 1st falling on a Sunday goes back 6 days to
  // reach its Monday.
  const QDate start = firstOfMonth.addDays(1 - firstOfMonth.dayOfWeek());
  QVariantList cells;
  // Six weeks of cells hold any month's layout, since a month spans at most six rows starting on
  // Monday.
  for (int i = 0; i < 42; ++i) {
    const QDate d = start.addDays(i);
    // The key is the Julian day, so choose() rebuilds the exact date without any time zone.
    cells.append(QVariantMap{{QStringLiteral("day"), d.day()},
                             {QStringLiteral("key"), d.toJulianDay()},
                             {QStringLiteral("inMonth"), d.month() == m_month},
                             {QStringLiteral("enabled"), d >= m_first && d <= m_last},
                             {QStringLiteral("selected"), d == m_selected}});
  }
  return cells;
}

bool DatePickerState::canShow(int year, int month) const {
  const int index = monthIndex(year, month);
  // Compares whole months and ignores days, so a month that is only partly in the range can still
  // be shown.
  return index >= monthIndex(m_first.year(), m_first.month()) && index <= monthIndex(m_last.year(), m_last.month());
}

bool DatePickerState::canGoBackMonth() const {
  return monthIndex(m_year, m_month) > monthIndex(m_first.year(), m_first.month());
}

bool DatePickerState::canGoForwardMonth() const {
  return monthIndex(m_year, m_month) < monthIndex(m_last.year(), m_last.month());
}

void DatePickerState::show(int year, int month) {
  const int lowest = monthIndex(m_first.year(), m_first.month());
  const int highest = monthIndex(m_last.year(), m_last.month());
  const int index = std::clamp(monthIndex(year, month), lowest, highest);
  // Turns the index back into a year and month: 24314/12 = 2026 and 24314%12+1 = 3.
  m_year = index / 12;
  m_month = index % 12 + 1;
  Q_EMIT viewChanged();
}

// Month 0 or 13 is allowed: monthIndex(2026, 0) = 24311, which is December 2025.
void DatePickerState::previousMonth() { show(m_year, m_month - 1); }
void DatePickerState::nextMonth() { show(m_year, m_month + 1); }
void DatePickerState::previousYear() { show(m_year - 1, m_month); }
void DatePickerState::nextYear() { show(m_year + 1, m_month); }

void DatePickerState::choose(qint64 key) {
  const QDate d = QDate::fromJulianDay(key);
  // Invalid keys and dates outside the range are ignored, so the selection stays as it was.
  if (!d.isValid() || d < m_first || d > m_last) return;
  m_selected = d;
  // A date in a neighbouring month's cell moves the view there. show() already emits viewChanged,
  // so the return avoids a second emission.
  if (d.year() != m_year || d.month() != m_month) {
    show(d.year(), d.month());
    return;
  }
  Q_EMIT viewChanged();
}

void DatePickerState::confirm() {
  // Emits nothing while no date is selected, which holds only before setUp.
  if (m_selected.isValid()) Q_EMIT accepted(m_selected);
}

}  // namespace pages
