#include "models/local_date_time.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <chrono>

namespace models {

LocalDateTime::LocalDateTime(const QDateTime& dateTime, int microsecond)
    : m_dateTime(dateTime.toLocalTime()), m_microsecond(microsecond) {}

LocalDateTime LocalDateTime::now() {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  return LocalDateTime(QDateTime::fromMSecsSinceEpoch(micros / 1000), static_cast<int>(micros % 1000));
}

qint64 LocalDateTime::toMicrosecondsSinceEpoch() const {
  return m_dateTime.toMSecsSinceEpoch() * 1000 + m_microsecond;
}

QString LocalDateTime::toIsoText() const {
  QString text = m_dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  if (m_microsecond != 0) text += QStringLiteral("%1").arg(m_microsecond, 3, 10, QLatin1Char('0'));
  return text;
}

std::optional<LocalDateTime> LocalDateTime::parse(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;

  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!date.isValid()) return std::nullopt;
  const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
  const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
  const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
  // The fraction is read to the microsecond; further digits are dropped.
  const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
  const int micros = fraction.toInt();
  const QTime time(hour, minute, second, micros / 1000);
  if (!time.isValid()) return std::nullopt;

  QDateTime dateTime;
  if (m.captured(8).isEmpty()) {
    dateTime = QDateTime(date, time, Qt::LocalTime);
  } else if (m.captured(9).isEmpty()) {
    dateTime = QDateTime(date, time, Qt::UTC);
  } else {
    int offset = m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60;
    if (m.captured(9) == u"-") offset = -offset;
    dateTime = QDateTime(date, time, QTimeZone(offset));
  }
  if (!dateTime.isValid()) return std::nullopt;
  return LocalDateTime(dateTime, micros % 1000);
}

}  // namespace models
