#pragma once

#include <QColor>
#include <QDate>
#include <QString>

namespace pages::attendance {

inline const QString kPresent = QStringLiteral("present");
inline const QString kAbsent = QStringLiteral("absent");
inline const QString kLate = QStringLiteral("late");

// The day's key of its records: 2026-03-05.
QString dayKey(const QDate& day);
// "Absent", "Retard", and "Présent" for any other text.
QString statusLabel(const QString& status);
// The line's choice: 1 for "absent", 2 for "late", 0 (present) for any other text.
int choiceOf(const QString& status);
// The stored text of a choice; an unknown choice is none (the empty text).
QString statusOfChoice(int choice);
// The history's symbol of a status: a cross, a clock, or a check mark.
QString statusIcon(const QString& status);
QColor statusColor(const QString& status);

}  // namespace pages::attendance
