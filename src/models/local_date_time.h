#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <compare>
#include <optional>

namespace models {

// A local date and time with microseconds, as the records store it: ISO-8601 text
// without a zone, milliseconds always and microseconds when they are not zero
// (2026-03-05T14:07:09.123, 2026-03-05T14:07:09.123456). QDateTime keeps
// milliseconds only, so the remaining microseconds are kept beside it.
class LocalDateTime {
 public:
  LocalDateTime() = default;
  // `dateTime` is taken as local time; `microsecond` is 0 to 999.
  explicit LocalDateTime(const QDateTime& dateTime, int microsecond = 0);

  static LocalDateTime now();
  // Parses an ISO-8601 date or date-time (date alone, "T" or blank before the time,
  // seconds and fraction optional, "Z" or an offset turned into local time); none
  // when the text is not such a date.
  static std::optional<LocalDateTime> parse(const QString& text);

  QString toIsoText() const;
  const QDateTime& toQDateTime() const { return m_dateTime; }
  QDate date() const { return m_dateTime.date(); }
  int microsecond() const { return m_microsecond; }
  // Microseconds since the Unix epoch.
  qint64 toMicrosecondsSinceEpoch() const;
  // Milliseconds since the Unix epoch.
  qint64 toMillisecondsSinceEpoch() const { return m_dateTime.toMSecsSinceEpoch(); }
  bool isValid() const { return m_dateTime.isValid(); }

  friend bool operator==(const LocalDateTime& a, const LocalDateTime& b) {
    return a.toMicrosecondsSinceEpoch() == b.toMicrosecondsSinceEpoch();
  }
  friend std::strong_ordering operator<=>(const LocalDateTime& a, const LocalDateTime& b) {
    return a.toMicrosecondsSinceEpoch() <=> b.toMicrosecondsSinceEpoch();
  }

 private:
  QDateTime m_dateTime;
  int m_microsecond = 0;
};

}  // namespace models
