/*
 * Writes one club's records through the services and blocks on each returned future with
 * testsupport::wait, so the data is stored before a test builds its page. Every record carries
 * kClub. Members, fee settings, journal entries and monthly-fee payment records each go through
 * their own service, which is built over the store the caller passes in.
 */
#pragma once

// A club's members, fees and journal written into `db` through the services, for the
// dues and finance page tests.
#include <QDate>

#include "models/financial_transaction.h"
#include "models/student.h"
#include "platform/cloud/cloud_app.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/payment_record_service.h"
#include "services/student_service.h"
#include "support/wait.h"

namespace financeui {

// The club every helper writes into; a page set to another club would see none of these records.
inline const QString kClub = QStringLiteral("club1");

// Each date is fixed at 10:00, so values built from the same day are equal and entries differ only
// by their day.
inline models::LocalDateTime at(int year, int month, int day) {
  return models::LocalDateTime(QDateTime(QDate(year, month, day), QTime(10, 0)));
}

// A stored member; returns its identifier (its code is VMR- and its rank).
inline QString addMember(const store::DocumentStore& db, const QString& first, const QString& last, bool active = true) {
  models::Student s;
  s.clubId = kClub;
  s.firstName = first;
  s.lastName = last;
  s.active = active;
  // A 2000 birth date makes every member an adult in the tests' seasons, which is the age the
  // finance tests' registration amounts assume.
  s.birthDate = at(2000, 1, 1);
  s.createdAt = at(2026, 1, 5);
  services::StudentService service(db);
  return testsupport::wait(service.createStudent(s));
}

// The arguments arrive as insurance, monthly, registration and are passed on in the service's
// order: insurance, club, registration, monthly.
inline void setFees(const store::DocumentStore& db, std::int64_t insurance, std::int64_t monthly, std::int64_t registration) {
  services::FinancialSettingsService service(db);
  testsupport::wait(service.updateGeneralFees(insurance, kClub, registration, monthly));
}

// The caller chooses the identifier, so a test can later name or remove that entry; recordedBy is
// always "officer".
inline void addEntry(const store::DocumentStore& db, const QString& id, const QString& studentId, models::FinancialTransactionType type,
                     const QString& reference, std::int64_t amount, const models::LocalDateTime& when,
                     const QString& season) {
  models::FinancialTransaction t;
  t.id = id;
  t.clubId = kClub;
  t.studentId = studentId;
  t.season = season;
  t.type = type;
  t.reference = reference;
  t.amount = amount;
  t.transactionDate = when;
  t.recordedBy = QStringLiteral("officer");
  services::FinancialTransactionService service(db);
  testsupport::wait(service.addTransaction(t));
}

// A monthly fee's own record, which the debts count.
inline void addTrainingPayment(const store::DocumentStore& db, const QString& studentId, int month, int year, std::int64_t amount,
                               const QString& season) {
  // The payment is dated the first day of the paid month, at 10:00.
  services::TrainingPaymentService service(db);
  testsupport::wait(
      service.recordPayment({.clubId = kClub, .studentId = studentId, .season = season, .month = month, .year = year},
                            amount, at(year, month, 1), QStringLiteral("officer")));
}

}  // namespace financeui
