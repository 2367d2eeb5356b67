#include "services/financial_dashboard_service.h"

#include <exception>
#include <optional>
#include <vector>

#include "models/financial_transaction.h"
#include "models/map_reading.h"

namespace services {

using models::FinancialTransactionType;

FinancialDashboardService::FinancialDashboardService(store::DocumentStore store)
    : m_store(store), m_transactions(store), m_debts(store), m_students(store) {}

QCoro::Task<models::FinancialDashboard> FinancialDashboardService::getSeasonDashboard(QString clubId, QString season) {
  FinancialDashboardService self = *this;
  // The season's journal as getSeasonHistory reads it; the totals need neither its
  // order nor its dates.
  const std::vector<store::DocumentSnapshot> docs = co_await self.m_store.collection(QStringLiteral("clubs"))
                                                        .doc(clubId)
                                                        .collection(QStringLiteral("financial_transactions"))
                                                        .whereEqualTo(QStringLiteral("season"), season)
                                                        .get();
  std::vector<models::FinancialTransaction> entries;
  entries.reserve(docs.size());
  {
    const models::read::DatesUnread unread;
    for (const store::DocumentSnapshot& doc : docs) {
      entries.push_back(models::FinancialTransaction::fromMap(doc.id(), doc.data()));
    }
  }

  models::FinancialDashboard dashboard;
  dashboard.season = season;
  dashboard.transactionCount = static_cast<std::int64_t>(entries.size());
  for (const models::FinancialTransaction& entry : entries) {
    dashboard.totalCollected += entry.amount;
    switch (entry.type) {
      case FinancialTransactionType::insurance:
      case FinancialTransactionType::licenseInsurance:
        dashboard.insuranceTotal += entry.amount;
        break;
      case FinancialTransactionType::training:
        dashboard.trainingTotal += entry.amount;
        break;
      case FinancialTransactionType::registration:
        dashboard.registrationTotal += entry.amount;
        break;
      case FinancialTransactionType::grade:
        dashboard.gradeTotal += entry.amount;
        break;
      case FinancialTransactionType::belt:
        dashboard.beltTotal += entry.amount;
        break;
      default:
        break;
    }
  }

  // Every member's debts, read for all members at once.
  std::optional<std::int64_t> outstanding;
  try {
    // The members getStudents lists (those with a last name), by identifier alone.
    const std::vector<store::DocumentSnapshot> students = co_await self.m_store.collection(QStringLiteral("clubs"))
                                                              .doc(clubId)
                                                              .collection(QStringLiteral("students"))
                                                              .orderBy(QStringLiteral("lastName"))
                                                              .select(std::vector<QString>())
                                                              .get();
    std::vector<QString> ids;
    ids.reserve(students.size());
    for (const store::DocumentSnapshot& s : students) ids.push_back(s.id());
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
