/*
 * Tests LocalDateTime, a local date and time with microsecond precision: the text forms it
 * accepts, the ISO text it writes back, its order, and its handling of time zones. Texts with a
 * zone are turned into their moment and written back as local time. Texts that are no valid date
 * are refused by parse, and models::read::dateTime then falls back to the time of reading.
 * ZoneTest changes TZ for one test, refreshes both the C library's zone and LocalDateTime's zone,
 * and restores the machine's setting afterwards.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <ctime>
#include <optional>

#include "models/local_date_time.h"
#include "models/map_reading.h"

namespace {

using models::LocalDateTime;

qint64 utcMicros(int y, int mo, int d, int h, int mi, int s, int micros = 0) {
  // QDateTime is only precise to the millisecond, so the microseconds are added after scaling.
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toMSecsSinceEpoch() * 1000 + micros;
}

// Five seconds of slack covers the time spent between the read and this check.
bool isAboutNow(const LocalDateTime& t) {
  return std::llabs(t.toMicrosecondsSinceEpoch() - LocalDateTime::now().toMicrosecondsSinceEpoch()) < 5'000'000;
}

// After a change to TZ, both the C library and LocalDateTime must reload the zone; the zone test
// below shows that a change only takes effect after this.
void applyZone() {
#ifdef Q_OS_WIN
  _tzset();
#else
  tzset();
#endif
  LocalDateTime::resetTimeZone();
}

// Runs a test under another time zone and puts the machine's back afterwards.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "zone names in TZ need a POSIX C library";
#endif
    // An unset TZ and an empty TZ are not the same, so both the presence and the value are kept.
    m_hadZone = qEnvironmentVariableIsSet("TZ");
    m_savedZone = qgetenv("TZ");
  }
  void TearDown() override {
    if (m_hadZone) {
      qputenv("TZ", m_savedZone);
    } else {
      qunsetenv("TZ");
    }
    applyZone();
  }
  void useZone(const char* zone) {
    qputenv("TZ", zone);
    applyZone();
  }

 private:
  bool m_hadZone = false;
  QByteArray m_savedZone;
};

// Accepted forms: a date alone, read as midnight; T or a space as separator; hours or minutes
// alone; the compact form; a comma or a dot before the fraction; a leading plus sign. Fractions
// keep at most six digits, and extra digits are cut off rather than rounded. The text written back
// has three fraction digits, or six when the microseconds need them.
TEST(LocalDateTimeText, ReadsTheStoredForms) {
  struct Case {
    const char* text;
    const char* iso;  // as written back
  };
  const Case cases[] = {
      {"2026-03-05", "2026-03-05T00:00:00.000"},
      {"2026-03-05T14:07:09.123", "2026-03-05T14:07:09.123"},
      {"2026-03-05 14:07:09.123", "2026-03-05T14:07:09.123"},
      {"2026-03-05T14:07", "2026-03-05T14:07:00.000"},
      {"2026-03-05T14", "2026-03-05T14:00:00.000"},
      {"20260305T140709", "2026-03-05T14:07:09.000"},
      {"2026-03-05T14:07:09.123456", "2026-03-05T14:07:09.123456"},
      {"2026-03-05T14:07:09.1234567", "2026-03-05T14:07:09.123456"},
      {"2026-03-05T14:07:09.000001", "2026-03-05T14:07:09.000001"},
      {"2026-03-05T14:07:09.5", "2026-03-05T14:07:09.500"},
      {"2026-03-05T14:07:09,25", "2026-03-05T14:07:09.250"},
      {"+2026-03-05T14:07:09", "2026-03-05T14:07:09.000"},
      {"2024-02-29T23:59:59.999", "2024-02-29T23:59:59.999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<LocalDateTime> t = LocalDateTime::parse(QString::fromLatin1(c.text));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->toIsoText(), QString::fromLatin1(c.iso));
    // Reading back the written text gives the same value.
    EXPECT_EQ(LocalDateTime::parse(t->toIsoText()), t);
  }
}

// Z in either case, optionally after a space, or an offset written as hh:mm, hhmm or hh. For
// example, 14:07 at +0130 is 12:37 UTC.
TEST(LocalDateTimeText, ZonedTextsAreTheirMoment) {
  const std::pair<const char*, qint64> cases[] = {
      {"2026-03-05T14:07:09Z", utcMicros(2026, 3, 5, 14, 7, 9)},
      {"2026-03-05T14:07:09.123456z", utcMicros(2026, 3, 5, 14, 7, 9, 123456)},
      {"2026-03-05T14:07:09 Z", utcMicros(2026, 3, 5, 14, 7, 9)},
      {"2026-03-05T14:07:09+01:00", utcMicros(2026, 3, 5, 13, 7, 9)},
      {"2026-03-05T14:07:09+0130", utcMicros(2026, 3, 5, 12, 37, 9)},
      {"2026-03-05T14:07:09-05", utcMicros(2026, 3, 5, 19, 7, 9)},
      {"2026-03-05 00:30 +02:00", utcMicros(2026, 3, 4, 22, 30, 0)},
  };
  for (const auto& [text, micros] : cases) {
    SCOPED_TRACE(text);
    const std::optional<LocalDateTime> t = LocalDateTime::parse(QString::fromLatin1(text));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->toMicrosecondsSinceEpoch(), micros);
    // Written back as the local time of that moment.
    EXPECT_EQ(LocalDateTime::parse(t->toIsoText())->toMicrosecondsSinceEpoch(), micros);
  }
}

// Refused: impossible dates, hour 24, minute 60, a trailing separator, space or dot, an offset of
// a single digit, unpadded fields, and full-width digits.
TEST(LocalDateTimeText, TextsThatAreNoDateReadAsTheTimeOfReading) {
  const char* refused[] = {
      "2026-02-30", "2025-02-29", "2026-13-01", "2026-00-10", "2026-03-05T24:00", "2026-03-05T14:60",
      "2026-03-05T",  "2026-03-05 ", "05/03/2026", "", "2026-3-5", "2026-03-05T14:07:09.",
      "2026-03-05T14:07:09+1", "2026-03-05T14:07:09+01:", "2026-03-05T14:07:09Z ", "2026-03-05x", "abc",
      "２０２６-03-05",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(LocalDateTime::parse(QString::fromUtf8(text)).has_value());
    // A refused text does not make the read fail; it is read as now.
    EXPECT_TRUE(isAboutNow(models::read::dateTime(store::Map{{"at", QString::fromUtf8(text)}}, "at")));
  }
}

// Values order by moment down to the microsecond; a default-constructed value sorts before both
// dated ones.
TEST(LocalDateTimeText, OrderIsTheOrderOfTheMoments) {
  const LocalDateTime a = *LocalDateTime::parse("2026-03-05T14:07:09.123");
  const LocalDateTime b = *LocalDateTime::parse("2026-03-05T14:07:09.123001");
  const LocalDateTime c = *LocalDateTime::parse("2026-03-06");
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(a, *LocalDateTime::parse("2026-03-05 14:07:09.123000"));
  EXPECT_NE(a, b);
  EXPECT_LT(LocalDateTime(), a);
  EXPECT_EQ(LocalDateTime(), LocalDateTime());
  EXPECT_EQ(b.microsecond(), 1);
  EXPECT_EQ(a.date(), QDate(2026, 3, 5));
  EXPECT_EQ(a.toQDateTime(), QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 123)));
  // The second constructor argument adds microseconds to the QDateTime.
  EXPECT_EQ(LocalDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 123)), 1), b);
}

TEST_F(ZoneTest, ALocalTimeInADaylightSavingGapKeepsItsMoment) {
  useZone("Europe/Paris");
  // Clocks went from 02:00 to 03:00 on 2026-03-29: 02:30 is the moment 01:30 UTC.
  const LocalDateTime gap = *LocalDateTime::parse("2026-03-29T02:30:00.000");
  // A local time that does not exist keeps the moment it would have had before the jump, and is
  // written back as the time after it.
  EXPECT_EQ(gap.toMicrosecondsSinceEpoch(), utcMicros(2026, 3, 29, 1, 30, 0));
  EXPECT_EQ(gap.toIsoText(), "2026-03-29T03:30:00.000");
  const LocalDateTime read = models::read::dateTime(store::Map{{"at", "2026-03-29T02:30:00.000"}}, "at");
  EXPECT_EQ(read, gap);
  EXPECT_FALSE(isAboutNow(read));
  // Building from a QDateTime inside the gap gives the same moment as parsing.
  EXPECT_EQ(LocalDateTime(QDateTime(QDate(2026, 3, 29), QTime(2, 30))), gap);

  // Around both clock changes, existing local times keep their text when written back.
  const std::pair<const char*, qint64> around[] = {
      {"2026-03-29T01:59:59.999", utcMicros(2026, 3, 29, 0, 59, 59, 999000)},
      {"2026-03-29T03:00:00.000", utcMicros(2026, 3, 29, 1, 0, 0)},
      {"2026-03-28T12:00:00.000", utcMicros(2026, 3, 28, 11, 0, 0)},
      {"2026-07-01T12:00:00.000", utcMicros(2026, 7, 1, 10, 0, 0)},
      // The hour that comes twice when the clocks go back is still a moment.
      {"2026-10-25T01:59:00.000", utcMicros(2026, 10, 24, 23, 59, 0)},
      {"2026-10-25T04:00:00.000", utcMicros(2026, 10, 25, 3, 0, 0)},
  };
  for (const auto& [text, micros] : around) {
    SCOPED_TRACE(text);
    const LocalDateTime t = *LocalDateTime::parse(QString::fromLatin1(text));
    EXPECT_EQ(t.toMicrosecondsSinceEpoch(), micros);
    EXPECT_EQ(t.toIsoText(), QString::fromLatin1(text));
  }
  // A time that comes twice still parses and keeps its text.
  const std::optional<LocalDateTime> twice = LocalDateTime::parse("2026-10-25T02:30:00.000");
  ASSERT_TRUE(twice.has_value());
  EXPECT_EQ(twice->toIsoText(), "2026-10-25T02:30:00.000");

  // A UTC moment inside the local gap is shown after the jump.
  EXPECT_EQ(LocalDateTime::parse("2026-03-29T01:30:00Z")->toIsoText(), "2026-03-29T03:30:00.000");
}

// The same text gives two moments, two hours apart in summer, once the zone is reset.
TEST_F(ZoneTest, AChangeOfZoneIsSeenAfterReset) {
  useZone("UTC");
  EXPECT_EQ(LocalDateTime::parse("2026-07-01T12:00")->toMicrosecondsSinceEpoch(), utcMicros(2026, 7, 1, 12, 0, 0));
  useZone("Europe/Paris");
  EXPECT_EQ(LocalDateTime::parse("2026-07-01T12:00")->toMicrosecondsSinceEpoch(), utcMicros(2026, 7, 1, 10, 0, 0));
}

}  // namespace
