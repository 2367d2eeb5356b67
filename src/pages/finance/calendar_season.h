#pragma once

#include <QDate>
#include <QString>

namespace pages::finance {

// The season the finance pages open on and stamp payments with: the calendar year, "-"
// and the next year ("2026-2027" throughout 2026).
inline QString calendarSeason(const QDate& today = QDate::currentDate()) {
  return QString::number(today.year()) + u'-' + QString::number(today.year() + 1);
}

}  // namespace pages::finance
