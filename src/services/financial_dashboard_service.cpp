#include "services/financial_dashboard_service.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "models/financial_transaction.h"
#include "models/map_reading.h"

namespace services {

using models::FinancialTransactionType;

FinancialDashboardService::FinancialDashboardService(store::DocumentStore store)
    : m_store(store), m_transactions(store), m_debts(store), m_students(store) {}

QCoro::Task<models::FinancialDashboard> FinancialDashboardService::getSeasonDashboard(QString clubId, QString season) {
  FinancialDashboardService self = *this;
  // The season's entries and the members are read together; the members' debts are
  // asked for as soon as the members are known, while the entries are counted.
  // (Awaitables are named: GCC mishandles temporaries in a co_await.)
  // The season's entries as getSeasonHistory finds them, their kinds and amounts alone:
  // the totals need neither the other fields nor an order.
  const std::vector<QString> kindAndAmount{QStringLiteral("type"), QStringLiteral("amount")};
  QCoro::Task<std::vector<store::DocumentSnapshot>> journalRead =
      self.m_store.collection(QStringLiteral("clubs"))
          .doc(clubId)
          .collection(QStringLiteral("financial_transactions"))
          .whereEqualTo(QStringLiteral("season"), season)
          .select(kindAndAmount)
          .get();
  // The members getStudents lists, by identifier and birth date (which sets the
  // registration due): those that have a last name, which its ordering asks for.
  // Asked for without an order, the store need not sort.
  const QString lastName = QStringLiteral("lastName");
  const QString birthDate = QStringLiteral("birthDate");
  const std::vector<QString> memberFields{lastName, birthDate};
  QCoro::Task<std::vector<store::DocumentSnapshot>> studentsRead = self.m_store.collection(QStringLiteral("clubs"))
                                                                        .doc(clubId)
                                                                        .collection(QStringLiteral("students"))
                                                                        .select(memberFields)
                                                                        .get();
  // Every member's debts, read for all members at once; when they cannot be read the
  // figure stays unknown and the others are right.
  std::optional<QCoro::Task<std::vector<std::vector<models::FinancialDebt>>>> debtsRead;
  try {
    const std::vector<store::DocumentSnapshot> students = co_await studentsRead;
    std::vector<FinancialDebtService::Member> members;
    members.reserve(students.size());
    for (const store::DocumentSnapshot& s : students) {
      // The birth date as the member's record reads it.
      if (s.data().find(lastName))
        members.push_back({s.id(), models::read::dateTime(s.data(), birthDate).date()});
    }
    debtsRead.emplace(self.m_debts.getStudentsDebts(clubId, season, std::move(members)));
  } catch (const std::exception&) {
    // Without the members there are no debts to ask for.
  }

  const std::vector<store::DocumentSnapshot> docs = co_await journalRead;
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

  std::optional<std::int64_t> outstanding;
  if (debtsRead) {
    try {
      const std::vector<std::vector<models::FinancialDebt>> debts = co_await *debtsRead;
      std::int64_t total = 0;
      for (const auto& memberDebts : debts) {
        for (const models::FinancialDebt& debt : memberDebts) total += debt.remaining;
      }
      outstanding = total;
    } catch (const std::exception&) {
      outstanding.reset();
    }
  }
  dashboard.outstandingTotal = outstanding;
  co_return dashboard;
}

}  // namespace services
