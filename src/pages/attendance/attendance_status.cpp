/*
 * Fixed mappings between a stored attendance status and what the sheet shows of it: its day key,
 * label, choice index, icon and colour.
 */
#include "pages/attendance/attendance_status.h"

namespace pages::attendance {

// The year is padded to four digits and the month and day to two, so the keys compare as text in
// the same order as the days do.
QString dayKey(const QDate& day) {
  return QStringLiteral("%1-%2-%3")
      .arg(day.year(), 4, 10, QLatin1Char('0'))
      .arg(day.month(), 2, 10, QLatin1Char('0'))
      .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Any status other than absent or late, including unknown or empty text, shows as present;
// choiceOf, statusIcon and statusColor fall back the same way.
QString statusLabel(const QString& status) {
  if (status == kAbsent) return QStringLiteral("Absent");
  if (status == kLate) return QStringLiteral("Retard");
  return QStringLiteral("Présent");
}

int choiceOf(const QString& status) {
  if (status == kAbsent) return 1;
  if (status == kLate) return 2;
  return 0;
}

// The inverse of choiceOf for 0 to 2; anything else gives empty text, which setChoice treats as no
// choice.
QString statusOfChoice(int choice) {
  switch (choice) {
    case 0:
      return kPresent;
    case 1:
      return kAbsent;
    case 2:
      return kLate;
    default:
      return {};
  }
}

QString statusIcon(const QString& status) {
  if (status == kAbsent) return QStringLiteral("cancel");
  if (status == kLate) return QStringLiteral("schedule");
  return QStringLiteral("check_circle");
}

QColor statusColor(const QString& status) {
  if (status == kAbsent) return QColor(0xC6, 0x28, 0x28);
  if (status == kLate) return QColor(0xEF, 0x6C, 0x00);
  return QColor(0x2E, 0x7D, 0x32);
}

}  // namespace pages::attendance
