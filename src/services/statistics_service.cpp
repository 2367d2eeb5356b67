#include "services/statistics_service.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <tuple>
#include <utility>
#include <vector>

#include "models/attendance_record.h"
#include "models/financial_transaction.h"
#include "models/map_reading.h"
#include "models/student.h"
#include "models/text_rules.h"

namespace services {

using models::ClubStatistics;

namespace {

store::CollectionReference clubCollection(const store::DocumentStore& db, const QString& clubId, const QString& name) {
  return db.collection(QStringLiteral("clubs")).doc(clubId).collection(name);
}

void countMember(ClubStatistics& stats, const models::Student& student) {
  if (student.active) ++stats.activeStudents;
  // Lower-cased but not trimmed, as the member form writes the word.
  const QString gender = models::text::lowerCased(student.gender);
  if (gender == u"masculin") {
    ++stats.maleCount;
  } else if (gender == u"féminin" || gender == u"feminin") {
    ++stats.femaleCount;
  }
  stats.gradeDistribution.add(student.grade, 1);
  stats.kupDistribution.add(student.kup, 1);
  if (student.dan && !models::text::isBlank(*student.dan)) ++stats.danCount;
  const QDate created = student.createdAt.date();
  stats.registrationsByMonth.add(
      QString::number(created.year()) + u'-' + QStringLiteral("%1").arg(created.month(), 2, 10, QLatin1Char('0')), 1);
}

void countAttendance(ClubStatistics& stats, const QString& storedStatus, std::int64_t records) {
  const QString status = models::text::lowerCased(storedStatus);
  if (status == u"present") {
    stats.presentCount += records;
  } else if (status == u"absent") {
    stats.absentCount += records;
  } else if (status == u"retard" || status == u"late") {
    stats.lateCount += records;
  }
  stats.attendanceRecordCount += records;
}

// The members are counted on a pool thread, which also frees their documents. A
// member that cannot be read fails the figures as it was thrown.
struct Counted {
  ClubStatistics stats;
  std::exception_ptr failure;
};

QFuture<Counted> countMembersOffThread(std::vector<store::DocumentSnapshot> docs) {
  return QtConcurrent::run([docs = std::move(docs)]() mutable {
    Counted out;
    try {
      for (const store::DocumentSnapshot& doc : docs)
        countMember(out.stats, models::Student::fromMap(doc.id(), doc.data()));
      out.stats.totalStudents = static_cast<std::int64_t>(docs.size());
    } catch (...) {
      out.failure = std::current_exception();
    }
    docs = {};
    return out;
  });
}

QCoro::Task<ClubStatistics> counted(QFuture<Counted> counting) {
  Counted result = co_await counting;
  if (result.failure) std::rethrow_exception(result.failure);
  co_return std::move(result.stats);
}

// Records and entries come counted by their values: each value is read with the
// record's rule for it, and the first that cannot be read fails the figures, as it
// would read on every record that holds it.
void countStatuses(ClubStatistics& stats, const std::vector<store::ProjectionCount>& statuses) {
  for (const store::ProjectionCount& status : statuses)
    countAttendance(stats, models::AttendanceRecord::statusFromMap(status.fields), status.documents);
}

void countJournal(ClubStatistics& stats, const std::vector<store::ProjectionCount>& entries) {
  // Every value is read before any counts (a failure is not a zero).
  std::vector<std::tuple<models::FinancialTransactionType, std::int64_t, std::int64_t>> journal;
  journal.reserve(entries.size());
  for (const store::ProjectionCount& entry : entries) {
    journal.emplace_back(models::FinancialTransaction::typeFromMap(entry.fields),
                         models::FinancialTransaction::amountFromMap(entry.fields), entry.documents);
  }
  for (const auto& [type, amount, count] : journal) {
    stats.revenueByCategory.add(ClubStatistics::categoryLabel(type), amount * count);
    stats.totalRevenue += amount * count;
    stats.transactionCount += count;
  }
}

}  // namespace

StatisticsService::StatisticsService(store::DocumentStore store) : m_store(std::move(store)) {}

QCoro::Task<ClubStatistics> StatisticsService::getClubStatistics(QString clubId) {
  const store::DocumentStore db = m_store;

  // The three reads are issued together and run side by side. Of the attendance
  // only the statuses count, of the journal its kinds and amounts: the store counts
  // the records and entries by those values instead of returning each of them.
  // (Field lists are named: GCC fails on a braced list inside a co_await.)
  const std::vector<QString> statusField{QStringLiteral("status")};
  const std::vector<QString> kindAndAmount{QStringLiteral("type"), QStringLiteral("amount")};
  QCoro::Task<std::vector<store::DocumentSnapshot>> studentsRead =
      clubCollection(db, clubId, QStringLiteral("students")).get();
  QCoro::Task<std::vector<store::ProjectionCount>> statusesRead =
      clubCollection(db, clubId, QStringLiteral("attendance")).select(statusField).countDistinct();
  QCoro::Task<std::vector<store::ProjectionCount>> journalRead =
      clubCollection(db, clubId, QStringLiteral("financial_transactions")).select(kindAndAmount).countDistinct();

  // (Awaited results are named and futures made before their co_await: GCC
  // mishandles temporaries and lambda captures inside one.)
  std::vector<store::DocumentSnapshot> students = co_await studentsRead;
  QFuture<Counted> membersCounting = countMembersOffThread(std::move(students));
  ClubStatistics stats = co_await counted(std::move(membersCounting));
  const std::vector<store::ProjectionCount> statuses = co_await statusesRead;
  countStatuses(stats, statuses);
  const std::vector<store::ProjectionCount> entries = co_await journalRead;
  countJournal(stats, entries);
  co_return stats;
}

}  // namespace services
