/*
 * Checks the map form of each record model: which keys toMap writes and in what order, that
 * fromMap gives back an equal record, what a missing or null key reads as, and which values of the
 * wrong kind fromMap refuses. The helpers list a map's keys, parse fixed ISO texts into dates, and
 * test whether a date is close to the present, because a date with no usable stored text is
 * expected to read as the time of reading. No store is involved: each test builds maps in memory
 * and calls the models directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "models/app_user.h"
#include "models/attendance_record.h"
#include "models/club.h"
#include "models/grade_history.h"
#include "models/student.h"
#include "platform/core/errors.h"

using namespace models;
using store::Map;
using store::Value;

namespace {

// Keeps the order in which map.keys() yields the keys, so the key-order tests compare the order
// toMap wrote them in as a plain list.
QStringList keysOf(const Map& map) {
  QStringList keys;
  for (const QString& k : map.keys()) keys << k;
  return keys;
}

// Dereferences the parse result without a check, so it must only get text that parses; every
// caller passes a fixed ISO literal.
LocalDateTime at(const char* iso) { return *LocalDateTime::parse(QString::fromLatin1(iso)); }

// A date read with no usable stored text falls back to the time of reading.
bool isAboutNow(const LocalDateTime& t) {
  // Allows five seconds either way, counted in microseconds: a value taken 2 s before the check
  // differs by 2'000'000 and passes, and llabs makes a value ahead of the clock pass the same way.
  return std::llabs(t.toMicrosecondsSinceEpoch() - LocalDateTime::now().toMicrosecondsSinceEpoch()) < 5'000'000;
}

// For each record: every key it reads and a value of the wrong kind for it.
struct WrongKind {
  const char* record;
  // Reads a map that holds only {key: wrong}; the profile reader adds a valid role first, so the
  // kind check fails and not the role check.
  std::function<void(const Map&)> read;
  QString key;
  Value wrong;
};

}  // namespace

// ---- Profiles ----

TEST(AppUserRecord, WritesItsKeysInOrder) {
  AppUser u{QStringLiteral("U1"), QStringLiteral("C1"), QStringLiteral("a@b.cd"), QStringLiteral("Awa"),
            QStringLiteral("77"), UserRole::tresorier, true};
  const Map m = u.toMap();
  // The expected list fixes the order of the written keys, not only which keys there are.
  EXPECT_EQ(keysOf(m), (QStringList{"uid", "clubId", "email", "displayName", "phone", "role", "active"}));
  // The role is written as its name in text.
  EXPECT_EQ(m.value("role"), Value("tresorier"));
  EXPECT_EQ(m.value("active"), Value(true));
  EXPECT_EQ(AppUser::fromMap(m), u);
}

TEST(AppUserRecord, RoleMustBeOneOfTheThreeNames) {
  // Each accepted name reads back to a role whose name is that same text.
  for (const char* role : {"president", "secretaire", "tresorier"}) {
    EXPECT_EQ(userRoleName(AppUser::fromMap(Map{{"role", role}}).role), QString::fromLatin1(role));
  }
  // The refused cases show the match is exact: no accents, no other letter case, no surrounding
  // space, no empty text, and a missing or null role fails like a misspelt one.
  const Map refused[] = {
      Map{},
      Map{{"role", nullptr}},
      Map{{"role", "Président"}},
      Map{{"role", "secrétaire"}},
      Map{{"role", "PRESIDENT"}},
      Map{{"role", " tresorier"}},
      Map{{"role", ""}},
      // The role is read first: a bad role wins over a bad value elsewhere.
      Map{{"uid", 12}, {"role", "admin"}},
  };
  for (const Map& m : refused) {
    try {
      AppUser::fromMap(m);
      ADD_FAILURE() << "read a profile without a valid role";
    } catch (const platform::FormatException& e) {
      // All of these give one FormatException with one message, so the message cannot tell a
      // missing role from a wrong one.
      EXPECT_EQ(e.text(), QString::fromUtf8("FormatException: Rôle utilisateur invalide ou absent."));
    }
  }
}

TEST(AppUserRecord, ReadsLeniently) {
  // A null email reads as empty text instead of failing.
  const AppUser u = AppUser::fromMap(Map{{"role", "secretaire"}, {"email", nullptr}});
  EXPECT_EQ(u.uid, QString());  // not taken from the document's name
  EXPECT_EQ(u.email, QString());
  EXPECT_FALSE(u.active);  // a profile without the flag is inactive
}

// ---- Clubs ----

TEST(ClubRecord, WritesWithoutItsIdentifier) {
  // createdAt has six fractional digits; the expected written text keeps all six, so microseconds
  // survive the round trip.
  Club c{QStringLiteral("C1"), QStringLiteral("Dojo"), QStringLiteral("U1"), at("2026-03-05T14:07:09.123456"), true};
  const Map m = c.toMap();
  // The id is passed to fromMap on its own and is not among the written keys.
  EXPECT_EQ(keysOf(m), (QStringList{"name", "presidentId", "createdAt", "active"}));
  EXPECT_EQ(m.value("createdAt"), Value("2026-03-05T14:07:09.123456"));
  EXPECT_EQ(Club::fromMap(QStringLiteral("C1"), m), c);
}

TEST(ClubRecord, ReadsLeniently) {
  // A createdAt that does not parse does not throw; like a missing one, it reads as about now.
  const Club c = Club::fromMap(QStringLiteral("C9"), Map{{"createdAt", "pas une date"}});
  EXPECT_EQ(c.id, QStringLiteral("C9"));
  EXPECT_EQ(c.name, QString());
  EXPECT_TRUE(c.active);  // a club without the flag is active
  EXPECT_TRUE(isAboutNow(c.createdAt));
  EXPECT_TRUE(isAboutNow(Club::fromMap(QStringLiteral("C9"), Map{}).createdAt));
}

// ---- Members ----

TEST(StudentRecord, WritesItsTwentyFourKeysInOrder) {
  Student s;
  s.id = QStringLiteral("S1");
  s.clubId = QStringLiteral("C1");
  s.code = QStringLiteral("VMR-0001");
  s.firstName = QStringLiteral("Awa");
  s.lastName = QStringLiteral("Diop");
  s.birthDate = at("2010-06-15T00:00:00.000");
  s.createdAt = at("2026-01-02T03:04:05.006");
  // Fields left unset keep their defaults; the map has no id key, and the id goes back into
  // fromMap as its first argument.
  const Map m = s.toMap();
  EXPECT_EQ(keysOf(m),
            (QStringList{"clubId", "code", "firstName", "lastName", "gender", "birthDate", "phone", "address",
                         "fatherName", "motherName", "guardianName", "guardianPhone", "grade", "kup", "dan",
                         "photoUrl", "active", "createdAt", "emergencyContact1Name", "emergencyContact1Relation",
                         "emergencyContact1Phone", "emergencyContact2Name", "emergencyContact2Relation",
                         "emergencyContact2Phone"}));
  EXPECT_EQ(m.value("dan"), Value());  // written as null
  EXPECT_EQ(m.value("birthDate"), Value("2010-06-15T00:00:00.000"));
  EXPECT_EQ(Student::fromMap(QStringLiteral("S1"), m), s);

  // Once dan has a value, it is written as that text instead of null.
  s.dan = QStringLiteral("3");
  EXPECT_EQ(s.toMap().value("dan"), Value("3"));
}

TEST(StudentRecord, MissingGradeKupDanAndFlagReadAsANewWhiteBelt) {
  // Absent keys and keys holding null must read the same, so both maps are checked.
  for (const Map& m : {Map{}, Map{{"grade", nullptr}, {"kup", nullptr}, {"dan", nullptr}, {"active", nullptr}}}) {
    const Student s = Student::fromMap(QStringLiteral("S1"), m);
    // A member with no grade reads as Blanche with 10e KUP, no dan, and active.
    EXPECT_EQ(s.grade, QStringLiteral("Blanche"));
    EXPECT_EQ(s.kup, QStringLiteral("10e KUP"));
    EXPECT_EQ(s.dan, std::nullopt);
    EXPECT_TRUE(s.active);
    EXPECT_EQ(s.firstName, QString());
    EXPECT_TRUE(isAboutNow(s.birthDate));
  }
}

TEST(StudentRecord, FullNameTrimsTheWhole) {
  // The expected results show the joined name is trimmed as a whole: an empty part leaves no stray
  // space, and U+00A0 at either end counts as white space.
  const struct {
    const char16_t* first;
    const char16_t* last;
    const char16_t* full;
  } cases[] = {
      {u"Awa", u"Diop", u"Awa Diop"},
      {u"", u"Diop", u"Diop"},
      {u"Awa", u"", u"Awa"},
      {u"\u00A0Awa", u"Diop\u00A0", u"Awa Diop"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    Student s;
    s.firstName = QString::fromUtf16(c.first);
    s.lastName = QString::fromUtf16(c.last);
    EXPECT_EQ(s.fullName(), QString::fromUtf16(c.full));
  }
}

// ---- Attendance and promotions ----

TEST(AttendanceRecordForm, WritesNineKeysAndReadsDefaults) {
  AttendanceRecord r;
  r.clubId = QStringLiteral("C1");
  r.studentId = QStringLiteral("S1");
  r.date = QStringLiteral("2026-03-05");
  r.status = QStringLiteral("late");
  r.createdAt = at("2026-03-05T18:00:00.000");
  // updatedAt has six fractional digits, and the written text must keep all of them.
  r.updatedAt = at("2026-03-05T18:30:00.000001");
  const Map m = r.toMap();
  EXPECT_EQ(keysOf(m), (QStringList{"clubId", "studentId", "date", "status", "session", "note", "recordedBy",
                                    "createdAt", "updatedAt"}));
  // note was never set and is written as null, not left out.
  EXPECT_EQ(m.value("note"), Value());
  EXPECT_EQ(m.value("updatedAt"), Value("2026-03-05T18:30:00.000001"));
  EXPECT_EQ(AttendanceRecord::fromMap(m), r);

  // An empty map reads status as present, note as none and createdAt as about now.
  const AttendanceRecord empty = AttendanceRecord::fromMap(Map{});
  EXPECT_EQ(empty.status, QStringLiteral("present"));
  EXPECT_EQ(empty.note, std::nullopt);
  EXPECT_TRUE(isAboutNow(empty.createdAt));
}

TEST(GradeHistoryRecord, WritesTwelveKeysAndReadsDefaults) {
  GradeHistory h;
  // The id is not among the written keys; fromMap takes it back as its first argument.
  h.id = QStringLiteral("1767225600000000");
  h.clubId = QStringLiteral("C1");
  h.studentId = QStringLiteral("S1");
  h.previousGrade = QStringLiteral("Rouge-Noire");
  h.previousKup = QStringLiteral("1er KUP");
  h.newGrade = QStringLiteral("Noire");
  h.newKup = QStringLiteral("1er KUP");
  h.newDan = QStringLiteral("1");
  h.date = at("2026-01-01T10:00:00.000");
  h.createdAt = at("2026-01-01T10:00:01.000");
  const Map m = h.toMap();
  EXPECT_EQ(keysOf(m), (QStringList{"clubId", "studentId", "previousGrade", "previousKup", "previousDan", "newGrade",
                                    "newKup", "newDan", "date", "recordedBy", "note", "createdAt"}));
  EXPECT_EQ(m.value("previousDan"), Value());
  EXPECT_EQ(m.value("newDan"), Value("1"));
  EXPECT_EQ(GradeHistory::fromMap(h.id, m), h);

  const GradeHistory empty = GradeHistory::fromMap(QStringLiteral("X"), Map{});
  EXPECT_EQ(empty.id, QStringLiteral("X"));
  EXPECT_EQ(empty.newGrade, QString());
  EXPECT_TRUE(isAboutNow(empty.date));
}

// ---- Strict about kinds ----

TEST(RecordReading, AValueOfAnotherKindIsATypeError) {
  // A profile read needs a valid role because the role is read first, so this reader adds one and
  // the wrong-kind key is what fails.
  const auto user = [](const Map& m) {
    Map withRole = m;
    withRole.insert("role", "president");
    AppUser::fromMap(withRole);
  };
  const auto club = [](const Map& m) { Club::fromMap("C", m); };
  const auto student = [](const Map& m) { Student::fromMap("S", m); };
  const auto attendance = [](const Map& m) { AttendanceRecord::fromMap(m); };
  const auto grade = [](const Map& m) { GradeHistory::fromMap("G", m); };
  // The wrong kinds include numbers where text is expected, text or 1 and 0 where a flag is
  // expected, and a store timestamp, a number or a map where a date is expected, so dates are read
  // only from text.
  const WrongKind cases[] = {
      {"profile", user, "uid", 5},
      {"profile", user, "email", true},
      {"profile", user, "active", "true"},
      {"profile", user, "active", 1},
      {"club", club, "name", 1.5},
      {"club", club, "createdAt", store::Timestamp{}},
      {"club", club, "active", "yes"},
      {"member", student, "lastName", 3},
      {"member", student, "birthDate", 20100615},
      {"member", student, "dan", 3},
      {"member", student, "grade", store::Array{}},
      {"member", student, "active", 0},
      {"attendance", attendance, "status", false},
      {"attendance", attendance, "note", 1},
      {"attendance", attendance, "updatedAt", 1.0},
      {"promotion", grade, "newDan", 2},
      {"promotion", grade, "date", store::Map{}},
      {"promotion", grade, "note", true},
  };
  for (const WrongKind& c : cases) {
    // The streamed record and key name the case that failed.
    EXPECT_THROW(c.read(Map{{c.key, c.wrong}}), platform::TypeError) << c.record << " " << c.key.toStdString();
  }
  // A role of another kind than text is refused as a kind, too.
  EXPECT_THROW(AppUser::fromMap(Map{{"role", 1}}), platform::TypeError);
}
