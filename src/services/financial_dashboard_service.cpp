#include "services/financial_dashboard_service.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "models/financial_transaction.h"

namespace services {

using models::FinancialTransactionType;

FinancialDashboardService::FinancialDashboardService(store::DocumentStore store)
    : m_store(store), m_transactions(store), m_debts(store), m_students(store) {}

QCoro::Task<models::FinancialDashboard> FinancialDashboardService::getSeasonDashboard(QString clubId, QString season) {
  FinancialDashboardService self = *this;
  // The season's entries as getSeasonHistory finds them, their kinds and amounts alone:
  // the totals need neither the other fields nor an order.
  const std::vector<QString> kindAndAmount{QStringLiteral("type"), QStringLiteral("amount")};
  const std::vector<store::DocumentSnapshot> docs = co_await self.m_store.collection(QStringLiteral("clubs"))
                                                        .doc(clubId)
                                                        .collection(QStringLiteral("financial_transactions"))
                                                        .whereEqualTo(QStringLiteral("season"), season)
                                                        .select(kindAndAmount)
                                                        .get();
  std::vector<std::pair<FinancialTransactionType, std::int64_t>> entries;
  entries.reserve(docs.size());
  for (const store::DocumentSnapshot& doc : docs) {
    entries.emplace_back(models::FinancialTransaction::typeFromMap(doc.data()),
                         models::FinancialTransaction::amountFromMap(doc.data()));
  }

  models::FinancialDashboard dashboard;
  dashboard.season = season;
  dashboard.transactionCount = static_cast<std::int64_t>(entries.size());
  for (const auto& [type, amount] : entries) {
    dashboard.totalCollected += amount;
    switch (type) {
      case FinancialTransactionType::insurance:
      case FinancialTransactionType::licenseInsurance:
        dashboard.insuranceTotal += amount;
        break;
      case FinancialTransactionType::training:
        dashboard.trainingTotal += amount;
        break;
      case FinancialTransactionType::registration:
        dashboard.registrationTotal += amount;
        break;
      case FinancialTransactionType::grade:
        dashboard.gradeTotal += amount;
        break;
      case FinancialTransactionType::belt:
        dashboard.beltTotal += amount;
        break;
      default:
        break;
    }
  }

  // Every member's debts, read for all members at once.
  std::optional<std::int64_t> outstanding;
  try {
    // The members getStudents lists, by identifier alone: those that have a last name,
    // which its ordering asks for. Asked for without an order, the store need not sort.
    const QString lastName = QStringLiteral("lastName");
    const std::vector<QString> lastNameOnly{lastName};
    const std::vector<store::DocumentSnapshot> students = co_await self.m_store.collection(QStringLiteral("clubs"))
                                                              .doc(clubId)
                                                              .collection(QStringLiteral("students"))
                                                              .select(lastNameOnly)
                                                              .get();
    std::vector<QString> ids;
    ids.reserve(students.size());
    for (const store::DocumentSnapshot& s : students) {
      if (s.data().find(lastName)) ids.push_back(s.id());
    }
    const std::vector<std::vector<models::FinancialDebt>> debts =
        co_await self.m_debts.getStudentsDebts(clubId, season, std::move(ids));
    std::int64_t total = 0;
    for (const auto& memberDebts : debts) {
      for (const models::FinancialDebt& debt : memberDebts) total += debt.remaining;
    }
    outstanding = total;
  } catch (const std::exception&) {
    // The figure stays unknown; the others are right.
    outstanding.reset();
  }
  dashboard.outstandingTotal = outstanding;
  co_return dashboard;
}

}  // namespace services
