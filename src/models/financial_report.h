#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "models/financial_settings.h"
#include "models/financial_transaction.h"
#include "models/local_date_time.h"
#include "models/student.h"

namespace models {

// The status words of the member financial sheet.
namespace report_status {
inline const QString kPaid = QStringLiteral("PAYÉ");
inline const QString kPartial = QStringLiteral("PARTIEL");
inline const QString kUnpaid = QStringLiteral("NON PAYÉ");
inline const QString kToCheck = QStringLiteral("À VÉRIFIER");
inline const QString kNotSet = QStringLiteral("NON RENSEIGNÉ");
inline const QString kNoPayment = QStringLiteral("AUCUN PAIEMENT");
}  // namespace report_status

// One line of a member's payment situation; amounts in whole FCFA.
struct PaymentSituation {
  QString label;
  std::int64_t due = 0;
  std::int64_t paid = 0;
  std::int64_t remaining = 0;
  QString status;
  // False for the uniform alone: no due can be derived, and it stays out of the totals.
  bool isDueComputable = true;

  friend bool operator==(const PaymentSituation&, const PaymentSituation&) = default;
};

// One month of the training follow-up.
struct TrainingMonth {
  int year = 0;
  int month = 0;  // 1 to 12
  QString monthName;
  std::int64_t due = 0;
  std::int64_t paid = 0;
  std::int64_t remaining = 0;
  QString status;
  std::optional<LocalDateTime> lastPaymentAt;

  friend bool operator==(const TrainingMonth&, const TrainingMonth&) = default;
};

// What the sheet's document prints: a snapshot of the figures when it was taken.
struct FinancialReport {
  QString clubName;
  QString season;
  Student student;
  std::vector<PaymentSituation> situations;
  std::vector<TrainingMonth> trainingMonths;
  std::vector<FinancialTransaction> transactions;  // the member's, newest first
  std::int64_t totalDue = 0;
  std::int64_t totalPaid = 0;
  std::int64_t totalRemaining = 0;
  int paidMonths = 0;
  int unpaidMonths = 0;
  int partialMonths = 0;
};

// A member's financial sheet for one August-to-July season: what the member owes
// against what the season's journal holds for them, worked out once from its inputs.
class FinancialReportCalculator {
 public:
  // Fixed dues of the sheet, FCFA.
  static constexpr std::int64_t kRegistrationYoung = 38000;  // aged 4 to 17
  static constexpr std::int64_t kRegistrationOther = 41000;
  static constexpr std::int64_t kReRegistration = 8000;
  static constexpr std::int64_t kPassport = 6000;
  static constexpr std::int64_t kReinsurance = 5000;

  // `transactions` are the entries of the whole club stamped with the keys of
  // journalSeasons(season), as loaded; the sheet keeps those of its season.
  FinancialReportCalculator(std::optional<Student> student, QString season, std::optional<FinancialSettings> settings,
                            const std::vector<FinancialTransaction>& transactions,
                            const QDate& today = QDate::currentDate());

  // The season of `today`: from August of its first year to July of the next.
  static QString currentSeason(const QDate& today = QDate::currentDate());
  // The current season and the five before it, newest first.
  static QStringList seasons(const QDate& today = QDate::currentDate());
  // The four leading digits of a key followed by a hyphen; else the current year.
  static int seasonStartYear(const QString& season, const QDate& today = QDate::currentDate());
  // The season keys whose entries the sheet of `season` reads: its own and the next.
  // Payments are stamped with the calendar year in which they are recorded (2026-2027
  // all through 2026), so January to July of a season carry the next season's key.
  static QStringList journalSeasons(const QString& season, const QDate& today = QDate::currentDate());
  // Whether an entry counts in the season that starts in August of `startYear`: a
  // training entry when its reference names one of the season's twelve months; any
  // other entry when it was recorded from 1 August of that year to 31 July of the next.
  static bool belongsToSeason(const FinancialTransaction& entry, int startYear);
  // A training entry pays a month when its reference is exactly "<Mois> <année>":
  // June and July share their first letters, so anything looser counts one payment
  // for both.
  static bool trainingReferenceMatches(const QString& reference, int month, int year);
  static std::int64_t amountForRegistration(const Student& student, const QDate& today = QDate::currentDate());
  static std::int64_t totalPaid(const std::vector<FinancialTransaction>& entries);
  // The status rule; `zeroDueWord` is the word when nothing is due and nothing paid.
  static QString status(std::int64_t due, std::int64_t paid, const QString& zeroDueWord);

  const std::optional<Student>& student() const { return m_student; }
  const QString& season() const { return m_season; }
  const std::vector<FinancialTransaction>& studentTransactions() const { return m_studentTransactions; }
  // The nine lines; none without a member or without settings.
  const std::vector<PaymentSituation>& situations() const { return m_situations; }
  // August to July; none without a member, a fee of 0 without settings.
  const std::vector<TrainingMonth>& trainingMonths() const { return m_months; }

  std::int64_t totalDue() const { return m_totalDue; }
  std::int64_t totalPaidForStudent() const { return m_totalPaid; }
  std::int64_t totalRemaining() const { return m_totalRemaining; }
  int paidMonths() const { return countMonths(report_status::kPaid); }
  int unpaidMonths() const { return countMonths(report_status::kUnpaid); }
  int partialMonths() const { return countMonths(report_status::kPartial); }

  // None without a member.
  std::optional<FinancialReport> buildReport(const QString& clubName) const;

 private:
  PaymentSituation buildSituation(const QString& label, std::int64_t due,
                                  std::initializer_list<FinancialTransactionType> types) const;
  int countMonths(const QString& status) const;

  std::optional<Student> m_student;
  QString m_season;
  std::vector<FinancialTransaction> m_studentTransactions;
  std::vector<TrainingMonth> m_months;
  std::vector<PaymentSituation> m_situations;
  std::int64_t m_totalDue = 0;
  std::int64_t m_totalPaid = 0;
  std::int64_t m_totalRemaining = 0;
};

}  // namespace models
