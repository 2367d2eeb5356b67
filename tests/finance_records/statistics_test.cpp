/*
 * Checks the club statistics computed from a club's students, attendance and
 * financial_transactions collections. The fixture writes raw documents into those collections, and
 * `statistics()` runs the service and waits for its result. The cases pin down case-insensitive
 * gender and status matching, distributions keyed by raw text, registration months, and revenue
 * per category label. They also check that an unreadable document or an unreachable collection
 * raises an error instead of yielding zero. `CollectionUnavailable` wraps the store backend so
 * that queries on one named collection fail.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "models/attendance_record.h"
#include "models/club_statistics.h"
#include "models/financial_transaction.h"
#include "models/student.h"
#include "platform/core/errors.h"
#include "services/statistics_service.h"
#include "store_fixture.h"

namespace {

using models::ClubStatistics;
using models::FinancialTransactionType;
using models::OrderedIntMap;
using store::Map;
using store::Value;

// Writes students, attendance records and journal entries straight into club C1, then reads the
// figures back.
class StatisticsTest : public financetest::StoreTest {
 public:
  // Members are read in identifier order, so `n` fixes the order they are met in.
  void member(int n, const QString& gender, const QString& grade = "Blanche", const QString& kup = "10e KUP",
              std::optional<QString> dan = std::nullopt, const char* createdAt = "2026-03-05T10:00:00.000",
              bool active = true) {
    models::Student s;
    // Pads the number to three digits (7 gives "S007") so identifier order follows `n` up to 999.
    s.id = QStringLiteral("S%1").arg(n, 3, 10, QLatin1Char('0'));
    s.clubId = "C1";
    s.lastName = "Diallo";
    s.gender = gender;
    s.grade = grade;
    s.kup = kup;
    s.dan = dan;
    s.active = active;
    // Dereferences the parse result, so `createdAt` must be a time that parse accepts.
    s.createdAt = *models::LocalDateTime::parse(QString::fromLatin1(createdAt));
    put(clubCollection("students").doc(s.id), s.toMap());
  }
  // Every record is for the same student and date, under a generated document id.
  void attendance(const QString& status) {
    models::AttendanceRecord r;
    r.clubId = "C1";
    r.studentId = "S001";
    r.date = "2026-03-05";
    r.status = status;
    put(clubCollection("attendance").doc(), r.toMap());
  }
  // The amount is a raw `Value`, so cases can store integers, doubles or text.
  void entry(const QString& type, Value amount) {
    put(clubCollection("financial_transactions").doc(),
        Map{{"clubId", "C1"}, {"season", "2025-2026"}, {"type", type}, {"amount", amount}});
  }
  // Builds a new service over the current `db()` on each call, so after `freshStore` it reads the
  // new database.
  ClubStatistics statistics() { return testsupport::wait(services::StatisticsService(db()).getClubStatistics("C1")); }
};

TEST(ClubStatisticsLabels, EveryKindHasItsCategory) {
  const std::pair<FinancialTransactionType, const char*> labels[] = {
      {FinancialTransactionType::insurance, "Assurance"},
      {FinancialTransactionType::training, "Cotisations"},
      {FinancialTransactionType::registration, "Inscriptions"},
      {FinancialTransactionType::reRegistration, "Réadhésions"},
      {FinancialTransactionType::dobok, "Tenues / Dobok"},
      {FinancialTransactionType::licenseInsurance, "Licence + assurance"},
      {FinancialTransactionType::passport, "Passeports sportifs"},
      {FinancialTransactionType::reinsurance, "Réassurance"},
      {FinancialTransactionType::grade, "Grades"},
      {FinancialTransactionType::belt, "Ceintures"},
  };
  for (const auto& [type, label] : labels) EXPECT_EQ(ClubStatistics::categoryLabel(type), QString::fromUtf8(label));
}

// An empty club must equal a default-constructed `ClubStatistics`.
TEST_F(StatisticsTest, AnEmptyClubHasZeroFiguresAndEmptyMaps) { EXPECT_EQ(statistics(), ClubStatistics{}); }

TEST_F(StatisticsTest, GendersAreComparedInLowerCaseWithoutTrimming) {
  // Accented and unaccented spellings in any case count, but a leading space or another word
  // counts as neither gender. All nine still count toward the total.
  const std::pair<const char*, int> genders[] = {
      {"Masculin", 1}, {"MASCULIN", 1},  {"Féminin", 2}, {"feminin", 2}, {"FÉMININ", 2},
      {"FEMININ", 2},  {" Masculin", 0}, {"Homme", 0},   {"", 0},
  };
  int n = 0;
  for (const auto& [gender, _] : genders) member(++n, QString::fromUtf8(gender));
  const ClubStatistics s = statistics();
  EXPECT_EQ(s.maleCount, 2);
  EXPECT_EQ(s.femaleCount, 4);
  EXPECT_EQ(s.totalStudents, 9);
}

// Distributions use the raw text as key, so "jaune " is separate from "Jaune". The inactive member
// still counts everywhere except the active figure. Only a dan with non-blank text counts: "1er
// Dan" and "3" do, "   ", "" and none do not.
TEST_F(StatisticsTest, GradesKupsDansAndActiveMembers) {
  member(1, "Masculin", "Jaune", "8e KUP");
  member(2, "Masculin", "Noire", "", QStringLiteral("1er Dan"));
  member(3, "Masculin", "Jaune", "8e KUP", QStringLiteral("   "), "2026-03-05T10:00:00.000", false);
  member(4, "Masculin", "jaune ", "8e KUP", QStringLiteral(""));
  member(5, "Masculin", "Noire", "1er KUP", QStringLiteral("3"));
  const ClubStatistics s = statistics();
  // Entries are listed in the order members are first met: S001, S002, then S004.
  EXPECT_EQ(s.gradeDistribution, (OrderedIntMap{{"Jaune", 2}, {"Noire", 2}, {"jaune ", 1}}));
  EXPECT_EQ(s.kupDistribution, (OrderedIntMap{{"8e KUP", 3}, {"", 1}, {"1er KUP", 1}}));
  EXPECT_EQ(s.danCount, 2);
  EXPECT_EQ(s.totalStudents, 5);
  EXPECT_EQ(s.activeStudents, 4);
}

// Two March 2026 members and one on the last millisecond of November 2025, which must stay in
// 2025-11.
TEST_F(StatisticsTest, RegistrationsAreCountedByMonthOfCreation) {
  member(1, "Masculin", "Blanche", "10e KUP", std::nullopt, "2026-03-05T10:00:00.000");
  member(2, "Masculin", "Blanche", "10e KUP", std::nullopt, "2025-11-30T23:59:59.999");
  member(3, "Masculin", "Blanche", "10e KUP", std::nullopt, "2026-03-31T08:00:00.000");
  // Without a creation date the member counts in the current month.
  put(clubCollection("students").doc("S004"), Map{{"lastName", "Ba"}});
  const QDate today = QDate::currentDate();
  const ClubStatistics s = statistics();
  OrderedIntMap expected{{"2026-03", 2}, {"2025-11", 1}};
  // When the current month is already in the map, `add` increases its count rather than adding a
  // new entry.
  expected.add(today.toString(QStringLiteral("yyyy-MM")), 1);
  EXPECT_EQ(s.registrationsByMonth, expected);
}

// After lowercasing, "present" counts as present, "late" and "retard" as late, and "absent" as
// absent. "présent" and "excusé" count only toward the total of 7.
TEST_F(StatisticsTest, AttendanceStatusesInLowerCase) {
  for (const char* status : {"Present", "late", "Retard", "ABSENT", "absent", "excusé", "présent"}) {
    attendance(QString::fromUtf8(status));
  }
  const ClubStatistics s = statistics();
  EXPECT_EQ(s.presentCount, 1);
  EXPECT_EQ(s.lateCount, 2);
  EXPECT_EQ(s.absentCount, 2);
  EXPECT_EQ(s.attendanceRecordCount, 7);
}

// Revenue is 12000 + 3 × 5000 + 1000 + 3000 = 31000. The unknown kind's 1000.9 is counted as 1000
// under "Cotisations", giving 16000.
TEST_F(StatisticsTest, RevenueByCategoryOfEveryJournalEntry) {
  entry("licenseInsurance", 12000);
  entry("training", 5000);
  entry("training", 5000);
  entry("training", 5000.0);
  entry("Cash", 1000.9);  // an unknown kind reads as training
  entry("grade", 3000);
  const ClubStatistics s = statistics();
  EXPECT_EQ(s.totalRevenue, 31000);
  EXPECT_EQ(s.transactionCount, 6);
  EXPECT_EQ(s.revenueByCategory.size(), 3u);
  EXPECT_EQ(s.revenueByCategory.value("Licence + assurance"), 12000);
  EXPECT_EQ(s.revenueByCategory.value("Cotisations"), 16000);
  EXPECT_EQ(s.revenueByCategory.value("Grades"), 3000);
}

// Fails every read of one collection, as a store that cannot be reached would.
class CollectionUnavailable : public financetest::InterposingBackend {
 public:
  // Wraps the real backend so every other call still reaches the database.
  CollectionUnavailable(std::shared_ptr<store::StoreBackend> inner, QString collection)
      : InterposingBackend(std::move(inner)), m_collection(std::move(collection)) {}
  QCoro::Task<std::vector<store::DocumentSnapshot>> runQuery(store::QuerySpec q) override {
    // Matches the end of the path, so "clubs/C1/attendance" fails when `m_collection` is
    // "attendance".
    if (q.collectionPath.endsWith(u'/' + m_collection))
      throw store::storeError(store::codes::unavailable, QStringLiteral("unreachable"));
    co_return co_await InterposingBackend::runQuery(std::move(q));
  }

 private:
  QString m_collection;
};

// An amount stored as text, and then a type stored as a number, must each fail the figures with
// `TypeError`.
TEST_F(StatisticsTest, AJournalThatCannotBeReadFailsTheFiguresInsteadOfShowingZero) {
  member(1, "Féminin");
  attendance("present");
  entry("training", 5000);
  // One entry that cannot be read.
  entry("training", Value("5000"));
  EXPECT_THROW(statistics(), platform::TypeError);
  freshStore();
  put(clubCollection("financial_transactions").doc("E1"), Map{{"type", 3}, {"amount", 5000}});
  EXPECT_THROW(statistics(), platform::TypeError);

  // A journal that cannot be read at all.
  freshStore();
  member(1, "Féminin");
  entry("training", 5000);
  for (const char* collection : {"financial_transactions", "attendance", "students"}) {
    SCOPED_TRACE(collection);
    // Built over the current engine, so the members and entries just written are reachable except
    // in the failing collection.
    store::DocumentStore unreachable(std::make_shared<CollectionUnavailable>(engine(), collection));
    try {
      testsupport::wait(services::StatisticsService(unreachable).getClubStatistics("C1"));
      ADD_FAILURE() << "figures without the collection";
    } catch (const platform::CloudException& e) {
      EXPECT_EQ(e.code(), store::codes::unavailable);
    }
  }
}

// The entry has no `clubId` and non-text `season` and `transactionDate`, yet it still counts. The
// attendance `date` and `createdAt` are numbers and still do not fail the figures.
TEST_F(StatisticsTest, OnlyTheFiguresFieldsOfRecordsAndEntriesAreRead) {
  member(1, "Féminin");
  // Fields that no figure uses do not fail the figures, whatever they hold.
  put(clubCollection("attendance").doc("A1"), Map{{"status", "late"}, {"date", 20260305}, {"createdAt", 1}});
  put(clubCollection("financial_transactions").doc("E1"),
      Map{{"type", "grade"}, {"amount", 3000}, {"season", 2025}, {"transactionDate", true}});
  const ClubStatistics s = statistics();
  EXPECT_EQ(s.lateCount, 1);
  EXPECT_EQ(s.totalRevenue, 3000);
  EXPECT_EQ(s.revenueByCategory, (OrderedIntMap{{"Grades", 3000}}));
}

// The attendance comes counted by status: every record counts once, one without a
// status as present, and a record that cannot be read fails the figures wherever it
// stands.
TEST_F(StatisticsTest, AttendanceCountsAddUpOverEveryStatus) {
  const char* statuses[] = {"present", "Absent", "retard", "late", "PRESENT", "excusé", "absent"};
  // 37 = 5 × 7 + 2, so "present" and "Absent" are written 6 times and the other statuses 5. That
  // gives present 6 + 5 = 11, absent 6 + 5 = 11 and late 5 + 5 = 10.
  for (int i = 0; i < 37; ++i) attendance(statuses[i % 7]);
  const ClubStatistics s = statistics();
  EXPECT_EQ(s.attendanceRecordCount, 37);
  EXPECT_EQ(s.presentCount, 11);
  EXPECT_EQ(s.absentCount, 11);
  EXPECT_EQ(s.lateCount, 10);
  // A record with no status counts as present, raising the count to 12.
  put(clubCollection("attendance").doc("no-status"), Map{{"date", "2026-03-05"}});
  EXPECT_EQ(statistics().presentCount, 12);
  // Identifiers that sort last and first.
  for (const char* id : {"zzzzzzzzzzzzzzzzzzzz", "00000000000000000000"}) {
    SCOPED_TRACE(id);
    // A non-text status must fail the figures whether its id sorts first or last. Rewriting it as
    // present afterwards brings the final count to 14.
    put(clubCollection("attendance").doc(id), Map{{"status", true}});
    EXPECT_THROW(statistics(), platform::TypeError);
    put(clubCollection("attendance").doc(id), Map{{"status", "present"}});
  }
  EXPECT_EQ(statistics().presentCount, 14);
}

TEST_F(StatisticsTest, MembersOrAttendanceThatCannotBeReadFailTheFigures) {
  // A non-boolean `active` on a member, or a numeric attendance status, must fail the figures with
  // `TypeError`.
  put(clubCollection("students").doc("S1"), Map{{"active", "oui"}});
  EXPECT_THROW(statistics(), platform::TypeError);
  freshStore();
  put(clubCollection("attendance").doc("A1"), Map{{"status", 1}});
  EXPECT_THROW(statistics(), platform::TypeError);
}

}  // namespace
