/*
 * Tests that GradeService saves each grade-history entry as a document named by the entry's
 * identifier in the club's grade_history collection, and reads a member's history back. The tests
 * check the stored fields, the newest-first order by promotion date, and that saving again
 * replaces the whole document.
 */
#include <gtest/gtest.h>

#include "records_fixture.h"
#include "services/grade_service.h"

using models::GradeHistory;
using recordstest::StoreTest;
using services::GradeService;
using store::Map;
using store::Value;

namespace {

// A promotion of member S1 from Rouge-Noire to Noire with Dan 3, at the given promotion and
// creation times.
GradeHistory promotion(const QString& id, const char* date, const char* createdAt) {
  GradeHistory h;
  h.id = id;
  h.clubId = QStringLiteral("C1");
  h.studentId = QStringLiteral("S1");
  h.previousGrade = QStringLiteral("Rouge-Noire");
  h.previousKup = QStringLiteral("1er KUP");
  h.newGrade = QStringLiteral("Noire");
  h.newKup = QStringLiteral("1er KUP");
  h.newDan = QStringLiteral("3");
  h.date = *models::LocalDateTime::parse(QString::fromLatin1(date));
  h.createdAt = *models::LocalDateTime::parse(QString::fromLatin1(createdAt));
  return h;
}

}  // namespace

class GradeServiceTest : public StoreTest {
 protected:
  GradeService service() { return GradeService(db()); }
  std::vector<GradeHistory> history(const QString& studentId = QStringLiteral("S1")) {
    return testsupport::wait(service().getStudentGradeHistory("C1", studentId));
  }
};

TEST_F(GradeServiceTest, APromotionToBlackBeltAsStored) {
  testsupport::wait(service().saveGradeHistory(promotion("1767225600000000", "2026-01-01T10:00:00", "2026-01-01T10:00:00")));
  // The identifier becomes the document name.
  const Map stored = read(clubCollection("grade_history").doc("1767225600000000")).data();
  EXPECT_EQ(stored.value("newGrade"), Value("Noire"));
  EXPECT_EQ(stored.value("newKup"), Value("1er KUP"));
  EXPECT_EQ(stored.value("newDan"), Value("3"));
  // Optional fields that are not set are stored as null, and the identifier is not stored as a
  // field.
  EXPECT_EQ(stored.value("previousDan"), Value());
  EXPECT_EQ(stored.value("note"), Value());
  EXPECT_EQ(stored.value("recordedBy"), Value());
  EXPECT_FALSE(stored.contains("id"));
}

TEST_F(GradeServiceTest, LatestPromotionDateFirst) {
  // Created in the other order: the promotion date decides.
  testsupport::wait(service().saveGradeHistory(promotion("p1", "2025-06-01T10:00:00", "2026-02-01T00:00:00")));
  testsupport::wait(service().saveGradeHistory(promotion("p2", "2026-01-15T10:00:00", "2026-01-15T10:00:00")));
  testsupport::wait(service().saveGradeHistory(promotion("p0", "2024-09-01T10:00:00", "2024-09-01T10:00:00")));
  // A record with no promotion date reads its date as the time of reading, so it sorts before
  // every dated one.
  put(clubCollection("grade_history").doc("undated"), Map{{"studentId", "S1"}});  // reads as now: first
  // Another member's record must not appear in S1's history.
  put(clubCollection("grade_history").doc("other"), Map{{"studentId", "S2"}});
  QStringList ids;
  for (const GradeHistory& h : history()) ids << h.id;
  EXPECT_EQ(ids, (QStringList{"undated", "p2", "p1", "p0"}));
}

TEST_F(GradeServiceTest, SavingUnderTheSameIdentifierReplaces) {
  GradeHistory h = promotion("p1", "2025-06-01T10:00:00", "2025-06-01T10:00:00");
  h.note = QStringLiteral("Très bon passage");
  testsupport::wait(service().saveGradeHistory(h));
  // A field the service does not know is added behind its back.
  put(clubCollection("grade_history").doc("p1"), [&] {
    Map m = read(clubCollection("grade_history").doc("p1")).data();
    m.insert("legacy", 1);
    return m;
  }());
  h.note.reset();
  // The second save replaces the whole document: the extra field disappears and the cleared note
  // becomes null.
  testsupport::wait(service().saveGradeHistory(h));
  const Map stored = read(clubCollection("grade_history").doc("p1")).data();
  EXPECT_FALSE(stored.contains("legacy"));
  EXPECT_EQ(stored.value("note"), Value());
  ASSERT_EQ(history().size(), 1u);
  // Reading back gives the same entry that was saved, identifier included.
  EXPECT_EQ(history()[0], h);
}
