#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <compare>
#include <optional>

namespace models {

// A local date and time with microseconds, as the records store it: ISO-8601 text
// without a zone, milliseconds always and microseconds when they are not zero
// (2026-03-05T14:07:09.123, 2026-03-05T14:07:09.123456). The moment is kept as
// microseconds since the epoch, worked out once, beside its local date and time, so
// that comparing and sorting never asks the system for the zone's rules.
class LocalDateTime {
 public:
  LocalDateTime() = default;
  // `dateTime` is taken as local time; `microsecond` is 0 to 999. A local time that the
  // zone skips (a daylight-saving gap) is the moment the clock reached when it jumped
  // forward: 02:30 in a gap from 02:00 to 03:00 becomes 03:30.
  explicit LocalDateTime(const QDateTime& dateTime, int microsecond = 0);

  static LocalDateTime now();
  // Parses an ISO-8601 date or date-time (date alone, "T" or blank before the time,
  // seconds and fraction optional, "Z" or an offset turned into local time); none
  // when the text is not such a date. A well-formed local time in a daylight-saving
  // gap reads as the constructor above says.
  static std::optional<LocalDateTime> parse(const QString& text);

  // Forgets what was learnt of the machine's time zone, for a process that changes
  // it (TZ) while running; the zone is otherwise read once per process.
  static void resetTimeZone();

  QString toIsoText() const;
  // The moment as a local QDateTime (built on each call).
  QDateTime toQDateTime() const;
  QDate date() const { return m_date; }
  QTime time() const { return m_time; }
  int microsecond() const { return m_microsecond; }
  // Microseconds since the Unix epoch.
  qint64 toMicrosecondsSinceEpoch() const { return m_micros; }
  // Milliseconds since the Unix epoch.
  qint64 toMillisecondsSinceEpoch() const;
  bool isValid() const { return m_valid; }

  friend bool operator==(const LocalDateTime& a, const LocalDateTime& b) {
    return a.m_valid == b.m_valid && a.m_micros == b.m_micros;
  }
  // An invalid value comes before every valid one.
  friend std::strong_ordering operator<=>(const LocalDateTime& a, const LocalDateTime& b) {
    if (a.m_valid != b.m_valid) return a.m_valid <=> b.m_valid;
    return a.m_micros <=> b.m_micros;
  }

 private:
  static LocalDateTime fromEpochMicros(qint64 micros);
  static LocalDateTime fromLocal(const QDate& date, const QTime& time, int microsecond);

  qint64 m_micros = 0;
  QDate m_date;
  QTime m_time;  // to the millisecond
  int m_microsecond = 0;
  bool m_valid = false;
};

}  // namespace models
