#pragma once

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "models/financial_debt.h"
#include "models/financial_settings.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"
#include "services/financial_settings_service.h"
#include "services/payment_record_service.h"

namespace services {

// What members still owe for a season: insurance, registration (what the payment
// page asks of the member's age, models::registrationFee) and the twelve training
// months of the season's first year.
class FinancialDebtService {
 public:
  explicit FinancialDebtService(store::DocumentStore store);

  // The member's 14 debts: insurance, registration, then the months 1 to 12, paid or not.
  QCoro::Task<std::vector<models::FinancialDebt>> getStudentDebts(QString clubId, QString season, QString studentId);
  // The debts of getStudentDebts with something left to pay, in the same order.
  QCoro::Task<std::vector<models::FinancialDebt>> getUnpaidDebts(QString clubId, QString season, QString studentId);

  // A member whose debts are asked for, with the birth date that sets the registration.
  struct Member {
    QString id;
    QDate birthDate;
  };
  // The 14 debts of each of `members`, in that order, equal to getStudentDebts of
  // each, read with one query per kind of record instead of three per member.
  QCoro::Task<std::vector<std::vector<models::FinancialDebt>>> getStudentsDebts(QString clubId, QString season,
                                                                                std::vector<Member> members);
  // What is left to pay of the debts getStudentsDebts gives `members`, added up: the
  // same reads and the same failures, the records counted off the calling thread.
  QCoro::Task<std::int64_t> getStudentsOutstanding(QString clubId, QString season, std::vector<Member> members);

  // What was paid against the season's debts, as the records hold it.
  struct Paid {
    std::int64_t insurance = 0;
    std::int64_t registration = 0;
    std::array<std::int64_t, 12> trainingMonths{};
  };
  // The 14 debts of `paid` against the fees of `settings` and the member's registration.
  static std::vector<models::FinancialDebt> debtsOf(const models::FinancialSettings& settings,
                                                    std::int64_t registrationDue, const QString& season,
                                                    const Paid& paid);
  // The whole number before the season's first hyphen; the current year when there is none.
  static std::int64_t seasonStartYear(const QString& season);
  // The amount due less the amount paid, when at least 1; else 0.
  static std::int64_t remainingOf(std::int64_t due, std::int64_t paid);

 private:
  store::DocumentStore m_store;
  FinancialSettingsService m_settings;
  InsurancePaymentService m_insurance;
  TrainingPaymentService m_training;
  RegistrationPaymentService m_registration;
};

}  // namespace services
