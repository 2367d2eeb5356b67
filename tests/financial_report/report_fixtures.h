#pragma once

// Members, fees and journal entries of the member financial sheet's tests.
#include <QDate>
#include <QDateTime>

#include "models/financial_report.h"

namespace report_test {

inline const QDate kToday(2026, 3, 5);
inline const QString kSeason = QStringLiteral("2025-2026");

// The birth date is stored at midnight. The grade "Jaune" and kup "8e KUP" are the keys the line
// test adds to the grade and belt fee tables, so those lines get a due from them.
inline models::Student member(const QDate& born = QDate(2012, 5, 10)) {
  models::Student s;
  s.id = QStringLiteral("stu-1");
  s.code = QStringLiteral("VMR-0001");
  s.firstName = QStringLiteral("Awa");
  s.lastName = QStringLiteral("Diop");
  s.birthDate = models::LocalDateTime(QDateTime(born, QTime(0, 0)));
  s.grade = QStringLiteral("Jaune");
  s.kup = QStringLiteral("8e KUP");
  return s;
}

inline models::FinancialSettings fees(std::int64_t insurance = 15000, std::int64_t monthly = 5000) {
  models::FinancialSettings s = models::FinancialSettings::initial(QStringLiteral("club1"));
  s.assuranceAnnualAmount = insurance;
  s.trainingMonthlyAmount = monthly;
  return s;
}

// The id joins the student id and the recorded time in milliseconds, so two entries for one member
// at the same moment share an id. The season field is always kSeason, whatever the reference says.
inline models::FinancialTransaction entry(models::FinancialTransactionType type, std::int64_t amount,
                                          const QString& reference = kSeason,
                                          const QDateTime& when = QDateTime(QDate(2025, 10, 1), QTime(9, 0)),
                                          const QString& studentId = QStringLiteral("stu-1")) {
  models::FinancialTransaction t;
  t.id = studentId + u'_' + QString::number(when.toMSecsSinceEpoch());
  t.clubId = QStringLiteral("club1");
  t.studentId = studentId;
  t.season = kSeason;
  t.type = type;
  t.reference = reference;
  t.amount = amount;
  t.transactionDate = models::LocalDateTime(when);
  t.recordedBy = QStringLiteral("uid-treasurer");
  return t;
}

}  // namespace report_test
