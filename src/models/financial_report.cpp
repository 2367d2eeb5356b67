/*
 * Builds one member's money report for one season. The constructor does all the work up front: it
 * keeps the member's entries for the season, newest first, then fills twelve training months from
 * August to July, then the per-fee situations and the totals. buildReport only copies these
 * results. Season keys are "YYYY-YYYY" texts, and the static helpers that turn them into a start
 * year fall back to today's year.
 */
#include "models/financial_report.h"

#include <QRegularExpression>
#include <algorithm>

#include "models/belt_grades.h"
#include "models/french_months.h"
#include "models/text_rules.h"

namespace models {

using Type = FinancialTransactionType;

FinancialReportCalculator::FinancialReportCalculator(std::optional<Student> student, QString season,
                                                     std::optional<FinancialSettings> settings,
                                                     const std::vector<FinancialTransaction>& transactions,
                                                     const QDate& today)
    : m_student(std::move(student)), m_season(std::move(season)) {
  // Without a member, nothing is computed, and buildReport later returns none.
  if (!m_student) return;

  const int startYear = seasonStartYear(m_season, today);
  // Training entries belong to a season by their month reference; all other entries belong by
  // their date.
  for (const FinancialTransaction& t : transactions)
    if (t.studentId == m_student->id && belongsToSeason(t, startYear)) m_studentTransactions.push_back(t);
  // Sorts the entries newest first; entries with the same date keep their journal order.
  std::stable_sort(m_studentTransactions.begin(), m_studentTransactions.end(),
                   [](const FinancialTransaction& a, const FinancialTransaction& b) {
                     return a.transactionDate > b.transactionDate;
                   });
  m_totalPaid = totalPaid(m_studentTransactions);

  // Without settings, each month is due 0.
  const std::int64_t fee = settings ? settings->trainingMonthlyAmount : 0;
  m_months.reserve(12);
  for (int i = 0; i < 12; ++i) {
    TrainingMonth m;
    // i=0 gives August of startYear, i=5 gives January of startYear+1, and i=11 gives July of
    // startYear+1.
    m.month = (7 + i) % 12 + 1;
    m.year = startYear + (7 + i) / 12;
    m.monthName = frenchMonthName(m.month);
    m.due = fee;
    for (const FinancialTransaction& t : m_studentTransactions) {
      // Only training entries whose reference exactly equals monthReference for this month and
      // year count towards it.
      if (t.type != Type::training || !trainingReferenceMatches(t.reference, m.month, m.year)) continue;
      m.paid += t.amount;
      if (!m.lastPaymentAt || t.transactionDate > *m.lastPaymentAt) m.lastPaymentAt = t.transactionDate;
    }
    // A month due 0 with nothing paid gets kNotSet.
    m.status = status(m.due, m.paid, report_status::kNotSet);
    m.remaining = m.paid < m.due ? m.due - m.paid : 0;
    m_months.push_back(std::move(m));
  }

  // Without settings, the months are kept but no situations are built and the due and remaining
  // totals are never added up.
  if (!settings) return;
  PaymentSituation training;
  training.label = QStringLiteral("Entraînements");
  for (const TrainingMonth& m : m_months) {
    training.due += m.due;
    training.paid += m.paid;
    training.remaining += m.remaining;
  }
  training.status = status(training.due, training.paid, report_status::kToCheck);

  PaymentSituation dobok = buildSituation(QStringLiteral("Dobok"), 0, {Type::dobok});
  // The dobok has no due amount and is left out of the totals; its status only shows whether
  // anything was paid.
  dobok.isDueComputable = false;
  dobok.remaining = 0;
  dobok.status = dobok.paid < 1 ? report_status::kNoPayment : report_status::kPaid;

  m_situations = {
      buildSituation(QStringLiteral("Inscription"), amountForRegistration(*m_student, today), {Type::registration}),
      buildSituation(QStringLiteral("Réinscription"), kReRegistration, {Type::reRegistration}),
      buildSituation(QStringLiteral("Licence / Assurance"), settings->assuranceAnnualAmount,
                     {Type::licenseInsurance, Type::insurance}),
      buildSituation(QStringLiteral("Passeport"), kPassport, {Type::passport}),
      buildSituation(QStringLiteral("Réassurance"), kReinsurance, {Type::reinsurance}),
      training,
      dobok,
      buildSituation(QStringLiteral("Passage de grade"), settings->gradeFees.value(m_student->grade), {Type::grade}),
      buildSituation(QStringLiteral("Passage de ceinture"), settings->beltFees.value(m_student->kup), {Type::belt}),
  };
  // Skips situations whose due amount cannot be computed, which here is only the dobok.
  for (const PaymentSituation& s : m_situations) {
    if (!s.isDueComputable) continue;
    m_totalDue += s.due;
    m_totalRemaining += s.remaining;
  }
}

QString FinancialReportCalculator::currentSeason(const QDate& today) {
  // A season starts in August: 2026-03-05 gives "2025-2026", and 2026-08-01 gives "2026-2027".
  const int first = today.month() >= 8 ? today.year() : today.year() - 1;
  return QString::number(first) + u'-' + QString::number(first + 1);
}

QStringList FinancialReportCalculator::seasons(const QDate& today) {
  const int first = seasonStartYear(currentSeason(today), today);
  QStringList keys;
  // The current season first, then the five before it.
  for (int i = 0; i < 6; ++i) keys << QString::number(first - i) + u'-' + QString::number(first - i + 1);
  return keys;
}

int FinancialReportCalculator::seasonStartYear(const QString& season, const QDate& today) {
  // Needs four digits followed by '-' at the start of the trimmed text; anything else falls back
  // to today's year.
  static const QRegularExpression leading(QStringLiteral("^([0-9]{4})-"));
  const QRegularExpressionMatch match = leading.match(text::trimmed(season));
  return match.hasMatch() ? match.captured(1).toInt() : today.year();
}

QStringList FinancialReportCalculator::journalSeasons(const QString& season, const QDate& today) {
  const int next = seasonStartYear(season, today) + 1;
  // "2025-2026" gives ["2025-2026", "2026-2027"].
  return {season, QString::number(next) + u'-' + QString::number(next + 1)};
}

bool FinancialReportCalculator::belongsToSeason(const FinancialTransaction& entry, int startYear) {
  if (entry.type == Type::training) {
    for (int i = 0; i < 12; ++i)
      if (trainingReferenceMatches(entry.reference, (7 + i) % 12 + 1, startYear + (7 + i) / 12)) return true;
    return false;
  }
  const QDate day = entry.transactionDate.date();
  // Runs from 1 August of startYear to 31 July of the next year, both days included.
  return day >= QDate(startYear, 8, 1) && day <= QDate(startYear + 1, 7, 31);
}

bool FinancialReportCalculator::trainingReferenceMatches(const QString& reference, int month, int year) {
  return reference == monthReference(month, year);
}

std::int64_t FinancialReportCalculator::amountForRegistration(const Student& student, const QDate& today) {
  const std::int64_t age = calculateAge(student.birthDate.date(), today);
  // Ages 4 to 17 inclusive pay the young rate, and every other age pays kRegistrationOther.
  return age >= 4 && age <= 17 ? kRegistrationYoung : kRegistrationOther;
}

std::int64_t FinancialReportCalculator::totalPaid(const std::vector<FinancialTransaction>& entries) {
  std::int64_t sum = 0;
  for (const FinancialTransaction& t : entries) sum += t.amount;
  return sum;
}

// With due 100: paid 100 gives kPaid, paid 40 gives kPartial, and paid 0 gives kUnpaid. With due
// 0, any payment gives kPaid, and otherwise the caller's word.
QString FinancialReportCalculator::status(std::int64_t due, std::int64_t paid, const QString& zeroDueWord) {
  if (due > 0) {
    if (paid >= due) return report_status::kPaid;
    return paid < 1 ? report_status::kUnpaid : report_status::kPartial;
  }
  return paid >= 1 ? report_status::kPaid : zeroDueWord;
}

PaymentSituation FinancialReportCalculator::buildSituation(const QString& label, std::int64_t due,
                                                           std::initializer_list<Type> types) const {
  PaymentSituation s;
  s.label = label;
  s.due = due;
  for (const FinancialTransaction& t : m_studentTransactions)
    if (std::find(types.begin(), types.end(), t.type) != types.end()) s.paid += t.amount;
  s.status = status(s.due, s.paid, report_status::kToCheck);
  // Overpayment gives a remaining of 0, never a negative amount.
  s.remaining = s.paid < s.due ? s.due - s.paid : 0;
  return s;
}

int FinancialReportCalculator::countMonths(const QString& status) const {
  // Counts the months whose status equals the given word exactly.
  return static_cast<int>(
      std::count_if(m_months.begin(), m_months.end(), [&](const TrainingMonth& m) { return m.status == status; }));
}

// Copies the results worked out in the constructor, so it can be called repeatedly without
// recomputing them.
std::optional<FinancialReport> FinancialReportCalculator::buildReport(const QString& clubName) const {
  if (!m_student) return std::nullopt;
  FinancialReport r;
  r.clubName = clubName;
  r.season = m_season;
  r.student = *m_student;
  r.situations = m_situations;
  r.trainingMonths = m_months;
  r.transactions = m_studentTransactions;
  r.totalDue = m_totalDue;
  r.totalPaid = m_totalPaid;
  r.totalRemaining = m_totalRemaining;
  r.paidMonths = paidMonths();
  r.unpaidMonths = unpaidMonths();
  r.partialMonths = partialMonths();
  return r;
}

}  // namespace models
