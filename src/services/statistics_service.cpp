#include "services/statistics_service.h"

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

}  // namespace

StatisticsService::StatisticsService(store::DocumentStore store) : m_store(std::move(store)) {}

QCoro::Task<ClubStatistics> StatisticsService::getClubStatistics(QString clubId) {
  const store::DocumentStore db = m_store;
  ClubStatistics stats;

  // The three reads are issued together and run side by side; each is taken in turn.
  // Only the statuses of the attendance count, and only they are read (with the
  // record's rule for them); of the journal, its kinds and amounts. A journal or an
  // entry that cannot be read fails the figures like the members and the attendance:
  // a failure is not a zero.
  // (Field lists are named: GCC fails on a braced list inside a co_await.)
  const std::vector<QString> statusField{QStringLiteral("status")};
  const std::vector<QString> kindAndAmount{QStringLiteral("type"), QStringLiteral("amount")};
  QCoro::Task<std::vector<store::DocumentSnapshot>> studentsRead =
      clubCollection(db, clubId, QStringLiteral("students")).get();
  QCoro::Task<std::vector<store::DocumentSnapshot>> attendanceRead =
      clubCollection(db, clubId, QStringLiteral("attendance")).select(statusField).get();
  QCoro::Task<std::vector<store::DocumentSnapshot>> journalRead =
      clubCollection(db, clubId, QStringLiteral("financial_transactions")).select(kindAndAmount).get();

  std::vector<models::Student> members;
  {
    const std::vector<store::DocumentSnapshot> students = co_await studentsRead;
    members.reserve(students.size());
    for (const store::DocumentSnapshot& doc : students) members.push_back(models::Student::fromMap(doc.id(), doc.data()));
  }

  std::vector<QString> statuses;
  {
    const std::vector<store::DocumentSnapshot> attendance = co_await attendanceRead;
    statuses.reserve(attendance.size());
    for (const store::DocumentSnapshot& doc : attendance) {
      statuses.push_back(models::AttendanceRecord::statusFromMap(doc.data()));
    }
  }

  const std::vector<store::DocumentSnapshot> entries = co_await journalRead;
  std::vector<std::pair<models::FinancialTransactionType, std::int64_t>> journal;
  journal.reserve(entries.size());
  for (const store::DocumentSnapshot& doc : entries) {
    journal.emplace_back(models::FinancialTransaction::typeFromMap(doc.data()),
                         models::FinancialTransaction::amountFromMap(doc.data()));
  }

  for (const models::Student& student : members) countMember(stats, student);
  for (const QString& s : statuses) countAttendance(stats, s);
  for (const auto& [type, amount] : journal) {
    stats.revenueByCategory.add(ClubStatistics::categoryLabel(type), amount);
    stats.totalRevenue += amount;
  }
  stats.totalStudents = static_cast<std::int64_t>(members.size());
  stats.attendanceRecordCount = static_cast<std::int64_t>(statuses.size());
  stats.transactionCount = static_cast<std::int64_t>(journal.size());
  co_return stats;
}

}  // namespace services
