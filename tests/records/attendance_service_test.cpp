/*
 * Tests how AttendanceService stores and reads one club's attendance against the in-memory store
 * fixture. Each test saves a batch of member statuses for one day through the service, then
 * inspects the stored documents directly with the fixture's read and all helpers. Together they
 * pin down the rules of a save: a day saved again updates the member's existing document instead
 * of adding one, keeps its creation time and rewrites the other fields, and finds existing records
 * with a single query. A save commits all of its writes or none of them.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "platform/core/errors.h"
#include "records_fixture.h"
#include "services/attendance_service.h"

using models::AttendanceRecord;
using recordstest::StoreTest;
using services::AttendanceService;
using services::AttendanceStatuses;
using store::Map;
using store::Value;

// Every helper builds on the fixture's store, so documents put by hand and documents written by
// the service share one collection.
class AttendanceServiceTest : public StoreTest {
 protected:
  // A fresh service is built for each call, so no service state carries from one save to the next.
  AttendanceService service() { return AttendanceService(db()); }
  store::CollectionReference attendance() { return clubCollection("attendance"); }
  // Waits for the batch for club C1; an exception raised by the save surfaces here, which is what
  // the EXPECT_THROW checks below rely on.
  void save(const QString& day, AttendanceStatuses statuses) {
    testsupport::wait(service().saveAttendanceBatch("C1", day, std::move(statuses)));
  }
  // Filters on member and day only, so a second matching document would show up as a size above
  // one.
  std::vector<store::DocumentSnapshot> recordsOf(const QString& studentId, const QString& day) {
    return all(attendance().whereEqualTo("studentId", studentId).whereEqualTo("date", day));
  }
};

TEST_F(AttendanceServiceTest, SavingADayAgainKeepsTheRecord) {
  save("2026-03-05", {{"S1", "present"}, {"S2", "absent"}});
  const auto first = recordsOf("S1", "2026-03-05");
  ASSERT_EQ(first.size(), 1u);
  const Map before = first[0].data();
  // A stored record carries nine fields; the next test shows that optional ones such as note and
  // session are written as null rather than left out.
  EXPECT_EQ(before.keys().size(), 9u);

  // The pause makes the second save's update time differ from the first one's.
  QThread::msleep(2);
  save("2026-03-05", {{"S1", "late"}, {"S2", "absent"}});
  const auto second = recordsOf("S1", "2026-03-05");
  ASSERT_EQ(second.size(), 1u);
  // The same document is updated in place; no second record is created for the member and day.
  EXPECT_EQ(second[0].id(), first[0].id());
  const Map after = second[0].data();
  EXPECT_EQ(after.value("createdAt"), before.value("createdAt"));
  EXPECT_NE(after.value("updatedAt"), before.value("updatedAt"));
  EXPECT_EQ(after.value("status"), Value("late"));
  // Only the two members' records exist after both saves.
  EXPECT_EQ(all(attendance()).size(), 2u);
}

TEST_F(AttendanceServiceTest, ASaveRewritesTheOptionalKeysAsNull) {
  // A record written before the service existed, with optional fields filled in.
  put(attendance().doc("old"), Map{{"clubId", "C1"}, {"studentId", "S1"}, {"date", "2026-03-05"}, {"status", "absent"},
                                   {"note", "blessé"}, {"session", "soir"}, {"createdAt", "2026-03-05T18:00:00.000"}});
  save("2026-03-05", {{"S1", "present"}});
  const Map stored = read(attendance().doc("old")).data();
  // Saving a status writes null over the note and the session instead of keeping them.
  EXPECT_EQ(stored.value("note"), Value());
  EXPECT_EQ(stored.value("session"), Value());
  EXPECT_EQ(stored.value("createdAt"), Value("2026-03-05T18:00:00.000"));
}

TEST_F(AttendanceServiceTest, ARecordWithoutCreationTimeGetsTheTimeOfTheSave) {
  // The stored record has neither a status nor a creation time.
  put(attendance().doc("old"), Map{{"studentId", "S1"}, {"date", "2026-03-05"}});
  // Reading a record with no status gives "present".
  const AttendanceRecord read0 = testsupport::wait(service().getAttendanceByDate("C1", "2026-03-05")).at(0);
  EXPECT_EQ(read0.status, QStringLiteral("present"));

  // Taken before the save, so the creation time the save writes must be no earlier.
  const auto before = models::LocalDateTime::now();
  save("2026-03-05", {{"S1", "absent"}});
  const auto createdAt = models::LocalDateTime::parse(read(attendance().doc("old")).get("createdAt").toString());
  ASSERT_TRUE(createdAt);
  EXPECT_GE(*createdAt, before);
}

TEST_F(AttendanceServiceTest, OneQueryForTheWholeDay) {
  AttendanceStatuses statuses;
  // Fifty members; every third one, starting with S0, is absent.
  for (int i = 0; i < 50; ++i) statuses.emplace_back(QStringLiteral("S%1").arg(i), i % 3 ? "present" : "absent");
  // S7 already has a record for the day, which must be reused with its creation time kept.
  put(attendance().doc("S7day"), Map{{"studentId", "S7"}, {"date", "2026-03-05"}, {"createdAt", "2026-01-01T00:00:00.000"}});
  put(attendance().doc("S7other"), Map{{"studentId", "S7"}, {"date", "2026-03-04"}, {"status", "late"}});
  // The query counter is reset so that only the save's own lookups are counted.
  backend().queries = 0;
  save("2026-03-05", statuses);
  // Fifty members cost one query, so existing records are looked up for the whole day at once
  // rather than member by member.
  EXPECT_EQ(backend().queries, 1);
  EXPECT_EQ(recordsOf("S7", "2026-03-05").size(), 1u);
  EXPECT_EQ(read(attendance().doc("S7day")).get("createdAt"), Value("2026-01-01T00:00:00.000"));
  EXPECT_EQ(read(attendance().doc("S7other")).get("status"), Value("late"));  // another day stays
  // Forty-nine new records plus the reused S7 record make fifty for the day.
  EXPECT_EQ(all(attendance().whereEqualTo("date", "2026-03-05")).size(), 50u);
}

TEST_F(AttendanceServiceTest, OfTwoRecordsOfTheSameDayTheFirstIsReused) {
  // Two machines may both have created one; the lookup takes the first in store order.
  put(attendance().doc("b"), Map{{"studentId", "S1"}, {"date", "2026-03-05"}, {"status", "absent"}});
  // Written after "b", yet it is the one updated, so store order here is not insertion order.
  put(attendance().doc("a"), Map{{"studentId", "S1"}, {"date", "2026-03-05"}, {"status", "absent"}});
  // A member identifier stored as another kind is not the member.
  put(attendance().doc("0"), Map{{"studentId", 1}, {"date", "2026-03-05"}});
  // "1" is a text identifier and does not match the stored integer 1.
  save("2026-03-05", {{"S1", "present"}, {"1", "late"}});
  EXPECT_EQ(read(attendance().doc("a")).get("status"), Value("present"));
  EXPECT_EQ(read(attendance().doc("b")).get("status"), Value("absent"));
  // The integer-keyed record is untouched and keeps no status.
  EXPECT_EQ(read(attendance().doc("0")).get("status"), Value());
  // A new record is created for member "1" instead.
  EXPECT_EQ(recordsOf("1", "2026-03-05").size(), 1u);
}

TEST_F(AttendanceServiceTest, AMemberListedTwiceGetsTheLaterStatus) {
  // S1 appears twice; the later entry wins and still only one record is written.
  save("2026-03-05", {{"S1", "present"}, {"S2", "absent"}, {"S1", "late"}});
  const auto s1 = recordsOf("S1", "2026-03-05");
  ASSERT_EQ(s1.size(), 1u);
  EXPECT_EQ(s1[0].get("status"), Value("late"));
}

TEST_F(AttendanceServiceTest, AllOrNothing) {
  // An empty batch writes nothing.
  save("2026-03-05", {});
  EXPECT_TRUE(all(attendance()).empty());

  // The commit hook fails every commit with an unavailable error, which the save reports as a
  // CloudException.
  backend().onCommit = [](const std::vector<store::Write>&) {
    throw store::storeError(store::codes::unavailable, "offline");
  };
  EXPECT_THROW(save("2026-03-05", {{"S1", "present"}, {"S2", "late"}}), platform::CloudException);
  // The hook is cleared so that the next save can commit.
  backend().onCommit = nullptr;
  // The failed commit left no partial writes behind.
  EXPECT_TRUE(all(attendance()).empty());

  // A stored creation time of another kind fails the save before the commit.
  put(attendance().doc("bad"), Map{{"studentId", "S2"}, {"date", "2026-03-05"}, {"createdAt", 5}});
  // Reading the stored creation time as text fails, and the save stops before any write.
  EXPECT_THROW(save("2026-03-05", {{"S1", "present"}, {"S2", "late"}}), platform::TypeError);
  // Only the hand-written record remains; S1 was not written.
  EXPECT_EQ(all(attendance()).size(), 1u);
}

// Days are saved out of order so that the history order below comes from the dates.
TEST_F(AttendanceServiceTest, ReadsByDayAndByMember) {
  save("2026-02-28", {{"S1", "present"}});
  save("2026-03-05", {{"S1", "late"}, {"S2", "absent"}});
  save("2025-12-31", {{"S1", "absent"}});

  const auto day = testsupport::wait(service().getAttendanceByDate("C1", "2026-03-05"));
  ASSERT_EQ(day.size(), 2u);
  for (const AttendanceRecord& r : day) EXPECT_EQ(r.date, QStringLiteral("2026-03-05"));

  // A member's history comes newest first.
  const auto history = testsupport::wait(service().getAttendanceByStudent("C1", "S1"));
  QStringList days;
  for (const AttendanceRecord& r : history) days << r.date;
  EXPECT_EQ(days, (QStringList{"2026-03-05", "2026-02-28", "2025-12-31"}));
  // Club C2 sees none of club C1's records.
  EXPECT_TRUE(testsupport::wait(service().getAttendanceByStudent("C2", "S1")).empty());
}
