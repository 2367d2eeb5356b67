#include "services/financial_dashboard_service.h"

#include <exception>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "models/financial_transaction.h"
#include "models/map_reading.h"
#include "platform/core/off_thread.h"

namespace services {

using models::FinancialTransactionType;

FinancialDashboardService::FinancialDashboardService(store::DocumentStore store)
    : m_store(store), m_transactions(store), m_debts(store), m_students(store) {}

QCoro::Task<models::FinancialDashboard> FinancialDashboardService::getSeasonDashboard(QString clubId, QString season) {
  FinancialDashboardService self = *this;
  // The season's entries and the members are read together; the members' debts are
  // asked for as soon as the members are known, while the entries are counted.
  // (Awaitables are named: GCC mishandles temporaries in a co_await.)
  // The season's entries as getSeasonHistory finds them, their kinds and amounts alone,
  // counted by those values where they are read: the totals need neither the other
  // fields, nor an order, nor each entry on this thread.
  const std::vector<QString> kindAndAmount{QStringLiteral("type"), QStringLiteral("amount")};
  QCoro::Task<std::vector<store::ProjectionCount>> journalRead =
      self.m_store.collection(QStringLiteral("clubs"))
          .doc(clubId)
          .collection(QStringLiteral("financial_transactions"))
          .whereEqualTo(QStringLiteral("season"), season)
          .select(kindAndAmount)
          .countDistinct();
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
  // What every member still owes, read for all members at once and added up off this
  // thread; when it cannot be read the figure stays unknown and the others are right.
  std::optional<QCoro::Task<std::int64_t>> outstandingRead;
  try {
    std::vector<store::DocumentSnapshot> students = co_await studentsRead;
    // Listed, and their documents freed, off this thread (the window's).
    std::function<std::vector<FinancialDebtService::Member>()> list = [students = std::move(students), lastName,
                                                                      birthDate]() mutable {
      std::vector<FinancialDebtService::Member> members;
      members.reserve(students.size());
      for (const store::DocumentSnapshot& s : students) {
        // The birth date as the member's record reads it.
        if (s.data().find(lastName))
          members.push_back({s.id(), models::read::dateTime(s.data(), birthDate).date()});
      }
      students = {};
      return members;
    };
    QCoro::Task<std::vector<FinancialDebtService::Member>> listing = platform::offThread(std::move(list));
    std::vector<FinancialDebtService::Member> members = co_await listing;
    outstandingRead.emplace(self.m_debts.getStudentsOutstanding(clubId, season, std::move(members)));
  } catch (const std::exception&) {
    // Without the members there are no debts to ask for.
  }

  const std::vector<store::ProjectionCount> counts = co_await journalRead;
  // Every value is read before any counts (a failure is not a zero).
  std::vector<std::tuple<FinancialTransactionType, std::int64_t, std::int64_t>> entries;
  entries.reserve(counts.size());
  for (const store::ProjectionCount& count : counts) {
    entries.emplace_back(models::FinancialTransaction::typeFromMap(count.fields),
                         models::FinancialTransaction::amountFromMap(count.fields), count.documents);
  }

  models::FinancialDashboard dashboard;
  dashboard.season = season;
  for (const auto& [type, amount, documents] : entries) {
    const std::int64_t sum = amount * documents;
    dashboard.transactionCount += documents;
    dashboard.totalCollected += sum;
    switch (type) {
      case FinancialTransactionType::insurance:
      case FinancialTransactionType::licenseInsurance:
        dashboard.insuranceTotal += sum;
        break;
      case FinancialTransactionType::training:
        dashboard.trainingTotal += sum;
        break;
      case FinancialTransactionType::registration:
        dashboard.registrationTotal += sum;
        break;
      case FinancialTransactionType::grade:
        dashboard.gradeTotal += sum;
        break;
      case FinancialTransactionType::belt:
        dashboard.beltTotal += sum;
        break;
      default:
        break;
    }
  }

  std::optional<std::int64_t> outstanding;
  if (outstandingRead) {
    try {
      outstanding = co_await *outstandingRead;
    } catch (const std::exception&) {
      outstanding.reset();
    }
  }
  dashboard.outstandingTotal = outstanding;
  co_return dashboard;
}

}  // namespace services
