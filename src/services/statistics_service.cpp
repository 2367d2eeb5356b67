#include "services/statistics_service.h"

#include <QCoroFuture>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <memory>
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

void countAttendance(ClubStatistics& stats, const QString& storedStatus) {
  const QString status = models::text::lowerCased(storedStatus);
  if (status == u"present") {
    ++stats.presentCount;
  } else if (status == u"absent") {
    ++stats.absentCount;
  } else if (status == u"retard" || status == u"late") {
    ++stats.lateCount;
  }
}

// Each read is counted on a pool thread, which also frees its documents: 200,000
// attendance records take tens of milliseconds to go through, which the window's
// thread would spend without drawing. A record that cannot be read fails the
// figures as it was thrown.
struct Counted {
  ClubStatistics stats;
  std::exception_ptr failure;
};

template <typename Count>
QFuture<Counted> countOffThread(std::vector<store::DocumentSnapshot> docs, Count count) {
  return QtConcurrent::run([docs = std::move(docs), count]() mutable {
    Counted out;
    try {
      count(out.stats, docs);
    } catch (...) {
      out.failure = std::current_exception();
    }
    docs = {};
    return out;
  });
}

void countMembers(ClubStatistics& stats, const std::vector<store::DocumentSnapshot>& docs) {
  for (const store::DocumentSnapshot& doc : docs) countMember(stats, models::Student::fromMap(doc.id(), doc.data()));
  stats.totalStudents = static_cast<std::int64_t>(docs.size());
}

// The attendance, the largest read by far, is counted in parts on several pool
// threads. Only the statuses count, read with the record's rule for them; the first
// record that cannot be read fails the figures, as it would counted in one go.
QCoro::Task<ClubStatistics> countStatuses(std::vector<store::DocumentSnapshot> docs) {
  auto records = std::make_shared<const std::vector<store::DocumentSnapshot>>(std::move(docs));
  const std::size_t size = records->size();
  const auto parts = static_cast<std::size_t>(std::clamp(QThread::idealThreadCount(), 1, 4));
  const std::size_t step = std::max<std::size_t>((size + parts - 1) / parts, 1);
  std::vector<QFuture<Counted>> counting;
  for (std::size_t from = 0; from < size; from += step) {
    const std::size_t to = std::min(size, from + step);
    counting.push_back(QtConcurrent::run([records, from, to] {
      Counted out;
      try {
        for (std::size_t i = from; i < to; ++i)
          countAttendance(out.stats, models::AttendanceRecord::statusFromMap((*records)[i].data()));
      } catch (...) {
        out.failure = std::current_exception();
      }
      return out;
    }));
  }
  ClubStatistics stats;
  for (QFuture<Counted>& part : counting) {
    const Counted counted = co_await part;
    if (counted.failure) std::rethrow_exception(counted.failure);
    stats.presentCount += counted.stats.presentCount;
    stats.absentCount += counted.stats.absentCount;
    stats.lateCount += counted.stats.lateCount;
  }
  stats.attendanceRecordCount = static_cast<std::int64_t>(size);
  // Freed on a pool thread too.
  static_cast<void>(QtConcurrent::run([records = std::move(records)]() mutable { records.reset(); }));
  co_return stats;
}

void countJournal(ClubStatistics& stats, const std::vector<store::DocumentSnapshot>& docs) {
  // Every entry is read before any counts: an entry that cannot be read fails the
  // figures like the members and the attendance (a failure is not a zero).
  std::vector<std::pair<models::FinancialTransactionType, std::int64_t>> journal;
  journal.reserve(docs.size());
  for (const store::DocumentSnapshot& doc : docs) {
    journal.emplace_back(models::FinancialTransaction::typeFromMap(doc.data()),
                         models::FinancialTransaction::amountFromMap(doc.data()));
  }
  for (const auto& [type, amount] : journal) {
    stats.revenueByCategory.add(ClubStatistics::categoryLabel(type), amount);
    stats.totalRevenue += amount;
  }
  stats.transactionCount = static_cast<std::int64_t>(docs.size());
}

QCoro::Task<ClubStatistics> counted(QFuture<Counted> counting) {
  Counted result = co_await counting;
  if (result.failure) std::rethrow_exception(result.failure);
  co_return std::move(result.stats);
}

}  // namespace

StatisticsService::StatisticsService(store::DocumentStore store) : m_store(std::move(store)) {}

QCoro::Task<ClubStatistics> StatisticsService::getClubStatistics(QString clubId) {
  const store::DocumentStore db = m_store;
  ClubStatistics stats;

  // The three reads are issued together and run side by side; each is counted in
  // turn. Of the attendance only the statuses are read, of the journal its kinds and
  // amounts. (Field lists are named: GCC fails on a braced list inside a co_await.)
  const std::vector<QString> statusField{QStringLiteral("status")};
  const std::vector<QString> kindAndAmount{QStringLiteral("type"), QStringLiteral("amount")};
  QCoro::Task<std::vector<store::DocumentSnapshot>> studentsRead =
      clubCollection(db, clubId, QStringLiteral("students")).get();
  QCoro::Task<std::vector<store::DocumentSnapshot>> attendanceRead =
      clubCollection(db, clubId, QStringLiteral("attendance")).select(statusField).get();
  QCoro::Task<std::vector<store::DocumentSnapshot>> journalRead =
      clubCollection(db, clubId, QStringLiteral("financial_transactions")).select(kindAndAmount).get();

  // (Awaited results are named and futures made before their co_await: GCC
  // mishandles temporaries and lambda captures inside one.)
  std::vector<store::DocumentSnapshot> students = co_await studentsRead;
  QFuture<Counted> membersCounting = countOffThread(std::move(students), countMembers);
  const ClubStatistics members = co_await counted(std::move(membersCounting));
  std::vector<store::DocumentSnapshot> attendance = co_await attendanceRead;
  const ClubStatistics statuses = co_await countStatuses(std::move(attendance));
  std::vector<store::DocumentSnapshot> entries = co_await journalRead;
  QFuture<Counted> journalCounting = countOffThread(std::move(entries), countJournal);
  const ClubStatistics journal = co_await counted(std::move(journalCounting));

  stats = members;
  stats.presentCount = statuses.presentCount;
  stats.absentCount = statuses.absentCount;
  stats.lateCount = statuses.lateCount;
  stats.attendanceRecordCount = statuses.attendanceRecordCount;
  stats.revenueByCategory = journal.revenueByCategory;
  stats.totalRevenue = journal.totalRevenue;
  stats.transactionCount = journal.transactionCount;
  co_return stats;
}

}  // namespace services
