/*
 * Tests the member service on a real embedded store behind the records fixture's scripted back
 * end. It covers the per-club counter that numbers member codes, the creation that reads and
 * raises that counter, reading one member or the whole list, and updating. A helper builds members
 * with fixed names and birth date. The fixture's put and read go straight to documents, so tests
 * can plant counters and old documents and then check exactly what was stored. One test makes
 * transaction reads pause so that two creations interleave.
 */
#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "records_fixture.h"
#include "services/student_service.h"

using models::Student;
using recordstest::StoreTest;
using services::StudentService;
using store::Map;
using store::Value;

namespace {

// Dereferences the parse result unchecked; the fixed text is a plain date with no time.
Student member(const QString& firstName, const QString& lastName, bool active = true) {
  Student s;
  s.clubId = QStringLiteral("C1");
  s.firstName = firstName;
  s.lastName = lastName;
  s.active = active;
  s.birthDate = *models::LocalDateTime::parse(QStringLiteral("2010-06-15"));
  s.createdAt = models::LocalDateTime::now();
  return s;
}

QStringList lastNames(const std::vector<Student>& members) {
  QStringList names;
  for (const Student& s : members) names << s.lastName;
  return names;
}

}  // namespace

class StudentServiceTest : public StoreTest {
 protected:
  // Each call builds a new service over the same store, so tests need not keep one.
  StudentService service() { return StudentService(db()); }
  // The counter lives at clubs/C1/counters/students, next to the members at clubs/C1/students.
  store::DocumentReference counter() { return clubCollection("counters").doc("students"); }
  QString create(const Student& s) { return testsupport::wait(service().createStudent(s)); }
  // Reads the code as stored, not through the model.
  QString codeOf(const QString& id) { return read(clubCollection("students").doc(id)).get("code").toString(); }
};

TEST(StudentCodes, FourDigitsAtLeastNeverCut) {
  const struct {
    std::int64_t number;
    const char* code;
  } cases[] = {{1, "VMR-0001"}, {42, "VMR-0042"}, {9999, "VMR-9999"}, {10000, "VMR-10000"}, {123456, "VMR-123456"}};
  // Numbers are padded with zeros to four digits and longer ones are kept whole: 42 gives
  // VMR-0042, 10000 gives VMR-10000.
  for (const auto& c : cases) EXPECT_EQ(StudentService::formatStudentCode(c.number), QString::fromLatin1(c.code));
}

TEST_F(StudentServiceTest, FirstMemberStartsTheCounter) {
  const QString id = create(member("Awa", "Diop"));
  // With no counter document, the first code is VMR-0001 and the counter is created holding 1.
  EXPECT_EQ(codeOf(id), QStringLiteral("VMR-0001"));
  const store::DocumentSnapshot c = read(counter());
  EXPECT_EQ(c.get("lastNumber"), Value(1));
  EXPECT_EQ(c.get("updatedAt").kind(), Value::Kind::Timestamp);  // set by the store
  EXPECT_EQ(codeOf(create(member("Ali", "Ba"))), QStringLiteral("VMR-0002"));
}

TEST_F(StudentServiceTest, CounterValuesAsStored) {
  // The next code is the stored number plus one: 9999 gives 10000, 41.9 is cut to 41 and gives 42,
  // while -0.5 and null give 1, like a missing counter.
  const struct {
    Value stored;
    const char* code;
  } cases[] = {
      {9999, "VMR-10000"},
      {41.9, "VMR-0042"},   // a real number is truncated
      {-0.5, "VMR-0001"},
      {nullptr, "VMR-0001"},
  };
  for (const auto& c : cases) {
    // put replaces the whole counter document each round, so each case starts from its own stored
    // value.
    put(counter(), Map{{"lastNumber", c.stored}, {"note", "kept"}});
    const QString id = create(member("Awa", "Diop"));
    EXPECT_EQ(codeOf(id), QString::fromLatin1(c.code));
    EXPECT_EQ(read(counter()).get("note"), Value("kept"));  // other keys are left alone
  }
}

TEST_F(StudentServiceTest, ACounterOfAnotherKindWritesNothing) {
  // A counter stored as text is refused with a TypeError, and neither a member nor a new counter
  // value is written.
  put(counter(), Map{{"lastNumber", "12"}});
  EXPECT_THROW(create(member("Awa", "Diop")), platform::TypeError);
  EXPECT_TRUE(all(clubCollection("students")).empty());
  EXPECT_EQ(read(counter()).get("lastNumber"), Value("12"));
}

TEST_F(StudentServiceTest, TwoCreationsRacingGetTwoNumbers) {
  // Transaction reads now pause, so the two creations below interleave; they must still end with
  // distinct numbers and a counter of 2.
  backend().yieldInTransactions = true;
  StudentService a = service();
  StudentService b = service();
  QCoro::Task<QString> first = a.createStudent(member("Awa", "Diop"));
  QCoro::Task<QString> second = b.createStudent(member("Ali", "Ba"));
  // Both tasks are started before either is awaited, so they run at the same time.
  const QString idA = testsupport::wait(std::move(first));
  const QString idB = testsupport::wait(std::move(second));
  QStringList codes{codeOf(idA), codeOf(idB)};
  codes.sort();
  EXPECT_EQ(codes, (QStringList{"VMR-0001", "VMR-0002"}));
  EXPECT_EQ(read(counter()).get("lastNumber"), Value(2));
}

TEST_F(StudentServiceTest, CreationIgnoresTheGivenIdentifierAndCode) {
  // The given id and code are ignored: the store picks a new id, the code comes from the counter,
  // and the stored document holds the 24 keys of toMap, with no id.
  Student s = member("Awa", "Diop");
  s.id = QStringLiteral("chosen");
  s.code = QStringLiteral("VMR-7777");
  const QString id = create(s);
  EXPECT_NE(id, QStringLiteral("chosen"));
  EXPECT_FALSE(read(clubCollection("students").doc("chosen")).exists());
  const store::DocumentSnapshot stored = read(clubCollection("students").doc(id));
  EXPECT_EQ(stored.data().size(), 24u);
  EXPECT_FALSE(stored.data().contains("id"));

  const std::optional<Student> back = testsupport::wait(service().getStudent("C1", id));
  ASSERT_TRUE(back);
  Student expected = s;
  expected.id = id;
  expected.code = QStringLiteral("VMR-0001");
  EXPECT_EQ(*back, expected);
  // An unknown id gives no member instead of an error.
  EXPECT_EQ(testsupport::wait(service().getStudent("C1", "nobody")), std::nullopt);
}

TEST_F(StudentServiceTest, ListsEveryMemberByStoredLastName) {
  // Ordering uses the stored lastName text as it is: capitals first, then lower case, then the
  // accented É.
  create(member("A", "diallo"));            // lower case sorts after every capital
  create(member("B", "Sy", false));         // inactive members too
  create(member("C", QString::fromUtf8("Élise")));
  create(member("D", "Ba"));
  put(clubCollection("students").doc("nolastname"), Map{{"firstName", "E"}});  // left out by the ordering
  // A member of another club must not appear in C1's list.
  put(db().collection("clubs").doc("C2").collection("students").doc("other"), Map{{"lastName", "Aa"}});
  EXPECT_EQ(lastNames(testsupport::wait(service().getStudents("C1"))),
            (QStringList{"Ba", "Sy", "diallo", QString::fromUtf8("Élise")}));
}

TEST_F(StudentServiceTest, StoredMemberWithoutGradeReadsAsAWhiteBelt) {
  // A stored member with no grade or kup reads with the white-belt defaults and takes the
  // document's name as its id.
  put(clubCollection("students").doc("old"), Map{{"lastName", "Ndiaye"}, {"dan", nullptr}});
  const Student s = *testsupport::wait(service().getStudent("C1", "old"));
  EXPECT_EQ(s.id, QStringLiteral("old"));
  EXPECT_EQ(s.grade, QStringLiteral("Blanche"));
  EXPECT_EQ(s.kup, QStringLiteral("10e KUP"));
  EXPECT_EQ(s.dan, std::nullopt);
  EXPECT_TRUE(s.active);
}

TEST_F(StudentServiceTest, UpdateReplacesTheStoredKeysOfAnExistingMember) {
  const QString id = create(member("Awa", "Diop"));
  // Adds an extra key directly in the store, to show that the update keeps keys it does not write.
  put(clubCollection("students").doc(id), [&] {
    Map m = read(clubCollection("students").doc(id)).data();
    m.insert("legacy", "x");
    return m;
  }());
  Student s = *testsupport::wait(service().getStudent("C1", id));
  s.grade = QStringLiteral("Noire");
  s.kup = QString();
  s.dan = QStringLiteral("2e Dan");
  // An empty kup is written as empty text, not left out, and the code set at creation is kept.
  testsupport::wait(service().updateStudent(s));
  const Map stored = read(clubCollection("students").doc(id)).data();
  EXPECT_EQ(stored.value("dan"), Value("2e Dan"));
  EXPECT_EQ(stored.value("kup"), Value(""));
  EXPECT_EQ(stored.value("code"), Value("VMR-0001"));
  EXPECT_EQ(stored.value("legacy"), Value("x"));  // an update leaves other keys

  // Updating an id that has no document fails with notFound and does not create it.
  Student gone = s;
  gone.id = QStringLiteral("gone");
  try {
    testsupport::wait(service().updateStudent(gone));
    ADD_FAILURE() << "updated a member that does not exist";
  } catch (const platform::CloudException& e) {
    EXPECT_EQ(e.code(), store::codes::notFound);
  }
  EXPECT_FALSE(read(clubCollection("students").doc("gone")).exists());
}

TEST_F(StudentServiceTest, IdentifiersThatAreNotOneSegmentAreRefused) {
  // An empty club id, or one with slashes in it, is refused with a CloudException, and so is an
  // empty member id.
  for (const char* clubId : {"", "C1/students/x"}) {
    EXPECT_THROW(testsupport::wait(service().getStudents(QString::fromLatin1(clubId))), platform::CloudException);
  }
  EXPECT_THROW(testsupport::wait(service().getStudent("C1", "")), platform::CloudException);
}
