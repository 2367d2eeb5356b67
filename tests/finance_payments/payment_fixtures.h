/*
 * Builds payments for the tests in the shape the payment page gives them. `at` turns calendar
 * fields into a local moment, and `payment` fills a PaymentToRecord from it. The journal entry and
 * the receipt share club, member, season, type, reference, amount and recorder. Their ids come
 * from the moment's microseconds, so payments made at different moments get different ids.
 */
#pragma once

#include <QDateTime>
#include <QString>

#include "models/local_date_time.h"
#include "services/payment_recording_service.h"

namespace paymenttest {

// With the defaults, at(2026, 3, 5) is 10:00:00.000 local time on that day; the milliseconds let
// two payments one millisecond apart differ.
inline models::LocalDateTime at(int year, int month, int day, int hour = 10, int minute = 0, int second = 0,
                                int ms = 0) {
  return models::LocalDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms)));
}

// A payment as the payment page builds it, at `moment`, for member `studentId` of club C1.
inline services::PaymentToRecord payment(const models::LocalDateTime& moment, std::int64_t amount,
                                         services::PaymentRecordKind record = services::PaymentRecordKind::training,
                                         const QString& studentId = QStringLiteral("s1")) {
  // Both ids use this value, so two payments built for the same microsecond and member would share
  // their entry and receipt ids.
  const QString micros = QString::number(moment.toMicrosecondsSinceEpoch());
  // The season runs from the moment's year to the next year whatever the month: 5 March 2026 gives
  // "2026-2027".
  const QString season = QString::number(moment.date().year()) + u'-' + QString::number(moment.date().year() + 1);
  services::PaymentToRecord p;
  p.entry.id = studentId + u'_' + micros;
  p.entry.clubId = QStringLiteral("C1");
  p.entry.studentId = studentId;
  p.entry.season = season;
  p.entry.type = models::FinancialTransactionType::training;
  p.entry.reference = QStringLiteral("Mars 2026");
  p.entry.amount = amount;
  p.entry.transactionDate = moment;
  p.entry.recordedBy = QStringLiteral("tres1");
  p.receipt.id = QStringLiteral("receipt_") + micros;
  p.receipt.clubId = p.entry.clubId;
  p.receipt.studentId = studentId;
  p.receipt.season = season;
  p.receipt.type = p.entry.type;
  p.receipt.reference = p.entry.reference;
  p.receipt.amount = amount;
  p.receipt.issuedAt = moment;
  p.receipt.issuedBy = p.entry.recordedBy;
  // The receipt asks exactly the amount paid.
  p.receipt.amountDue = amount;
  p.record = record;
  // Month, year, grade and belt stay fixed at March 2026, Jaune and Verte whatever `moment` is, so
  // every training payment from this helper falls on the same month.
  p.month = 3;
  p.year = 2026;
  p.grade = QStringLiteral("Jaune");
  p.belt = QStringLiteral("Verte");
  return p;
}

}  // namespace paymenttest
