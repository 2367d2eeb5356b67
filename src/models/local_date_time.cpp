#include "models/local_date_time.h"

#include <QHash>
#include <QTimeZone>
#include <QtGlobal>
#include <atomic>
#include <chrono>

namespace models {

namespace {

constexpr qint64 kMsPerDay = 86'400'000;
constexpr qint64 kEpochJulianDay = 2440588;  // 1970-01-01

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The local clock reading as if it were UTC, in milliseconds since the epoch.
qint64 wallMs(const QDate& date, const QTime& time) {
  return (date.toJulianDay() - kEpochJulianDay) * kMsPerDay + time.msecsSinceStartOfDay();
}

// Without TZ, glibc checks /etc/localtime again on every local conversion (a stat
// per date read). Naming the same default zone makes it read the file once.
void readZoneOnce() {
#ifdef Q_OS_UNIX
  static const bool done = [] {
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    return true;
  }();
  (void)done;
#endif
}

// Bumped by resetTimeZone(); each thread's cache of offsets starts again.
std::atomic<int> zoneGeneration{0};

constexpr int kTransitionDay = 1 << 30;

// The local zone's offset from UTC in seconds on `date` when it is the same all day
// long, learnt once per day and thread; kTransitionDay on a day the clocks change.
int dayOffset(const QDate& date) {
  thread_local QHash<qint64, int> offsets;
  thread_local int generation = -1;
  const int current = zoneGeneration.load(std::memory_order_relaxed);
  if (generation != current || offsets.size() > 100'000) {
    offsets.clear();
    generation = current;
  }
  const qint64 day = date.toJulianDay();
  const auto found = offsets.constFind(day);
  if (found != offsets.cend()) return *found;
  const QDateTime first(date, QTime(0, 0), Qt::LocalTime);
  const QDateTime last(date, QTime(23, 59, 59, 999), Qt::LocalTime);
  int offset = kTransitionDay;
  if (first.isValid() && last.isValid() && first.offsetFromUtc() == last.offsetFromUtc())
    offset = first.offsetFromUtc();
  offsets.insert(day, offset);
  return offset;
}

// The UTC moment of a local clock reading on a day the clocks change.
qint64 epochMsOnTransitionDay(const QDate& date, const QTime& time) {
  const QDateTime local(date, time, Qt::LocalTime);
  if (local.isValid()) return local.toMSecsSinceEpoch();
  // A reading the clocks skipped: take it with the offset in force before the jump,
  // which lands after the jump, as far past it as the reading was past its start.
  const qint64 wall = wallMs(date, time);
  const QDateTime before = QDateTime::fromMSecsSinceEpoch(wall - kMsPerDay, Qt::UTC).toLocalTime();
  return wall - static_cast<qint64>(before.isValid() ? before.offsetFromUtc() : 0) * 1000;
}

int digit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') ? u - u'0' : -1;
}

// Reads exactly `count` digits at `pos`.
bool digits(const QString& s, qsizetype& pos, int count, int& value) {
  if (pos + count > s.size()) return false;
  int v = 0;
  for (int i = 0; i < count; ++i) {
    const int d = digit(s[pos + i]);
    if (d < 0) return false;
    v = v * 10 + d;
  }
  value = v;
  pos += count;
  return true;
}

struct Parsed {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;
  bool zoned = false;
  int offsetSeconds = 0;
};

// What follows the year: -?MM-?DD, then an optional time and zone, to the end.
bool parseAfterYear(const QString& s, qsizetype pos, Parsed& p) {
  if (pos < s.size() && s[pos] == u'-') ++pos;
  if (!digits(s, pos, 2, p.month)) return false;
  if (pos < s.size() && s[pos] == u'-') ++pos;
  if (!digits(s, pos, 2, p.day)) return false;
  if (pos == s.size()) return true;
  if (s[pos] != u'T' && s[pos] != u' ') return false;
  ++pos;
  if (!digits(s, pos, 2, p.hour)) return false;
  const auto field = [&](int& value) {
    qsizetype at = pos;
    if (at < s.size() && s[at] == u':') ++at;
    if (!digits(s, at, 2, value)) return false;
    pos = at;
    return true;
  };
  if (field(p.minute) && field(p.second) && pos < s.size() && (s[pos] == u'.' || s[pos] == u',')) {
    qsizetype at = pos + 1;
    int read = 0;
    int micros = 0;
    while (at < s.size() && digit(s[at]) >= 0) {
      // The fraction is read to the microsecond; further digits are dropped.
      if (read < 6) micros = micros * 10 + digit(s[at]);
      ++read;
      ++at;
    }
    if (read == 0) return false;
    for (int i = read; i < 6; ++i) micros *= 10;
    p.micros = micros;
    pos = at;
  }
  if (pos == s.size()) return true;
  if (s[pos] == u' ') ++pos;
  if (pos < s.size() && (s[pos] == u'Z' || s[pos] == u'z')) {
    p.zoned = true;
    return pos + 1 == s.size();
  }
  if (pos >= s.size() || (s[pos] != u'+' && s[pos] != u'-')) return false;
  const bool negative = s[pos] == u'-';
  ++pos;
  int hours = 0;
  int minutes = 0;
  if (!digits(s, pos, 2, hours)) return false;
  if (pos < s.size()) {
    if (s[pos] == u':') ++pos;
    if (!digits(s, pos, 2, minutes)) return false;
  }
  if (pos != s.size()) return false;
  p.zoned = true;
  p.offsetSeconds = (hours * 3600 + minutes * 60) * (negative ? -1 : 1);
  return true;
}

// ([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?[-+]\d\d(?::?\d\d)?)?)?
// The year takes as many digits as lets the rest read, longest first.
bool parseText(const QString& s, Parsed& p) {
  qsizetype pos = 0;
  bool negative = false;
  if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) {
    negative = s[pos] == u'-';
    ++pos;
  }
  qsizetype run = 0;
  while (pos + run < s.size() && run < 6 && digit(s[pos + run]) >= 0) ++run;
  for (qsizetype length = run; length >= 4; --length) {
    Parsed attempt;
    qsizetype at = pos;
    int year = 0;
    digits(s, at, static_cast<int>(length), year);
    if (parseAfterYear(s, at, attempt)) {
      p = attempt;
      p.year = negative ? -year : year;
      return true;
    }
  }
  return false;
}

}  // namespace

void LocalDateTime::resetTimeZone() {
  zoneGeneration.fetch_add(1, std::memory_order_relaxed);
}

LocalDateTime LocalDateTime::fromEpochMicros(qint64 micros) {
  readZoneOnce();
  const qint64 ms = floorDiv(micros, 1000);
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
  LocalDateTime value;
  if (!local.isValid()) return value;
  value.m_micros = micros;
  value.m_date = local.date();
  value.m_time = local.time();
  value.m_microsecond = static_cast<int>(micros - ms * 1000);
  value.m_valid = true;
  return value;
}

LocalDateTime LocalDateTime::fromLocal(const QDate& date, const QTime& time, int microsecond) {
  readZoneOnce();
  const int offset = dayOffset(date);
  if (offset != kTransitionDay) {
    LocalDateTime value;
    value.m_micros = (wallMs(date, time) - static_cast<qint64>(offset) * 1000) * 1000 + microsecond;
    value.m_date = date;
    value.m_time = time;
    value.m_microsecond = microsecond;
    value.m_valid = true;
    return value;
  }
  // Read back from the moment, so that a skipped reading shows the clock after the jump.
  return fromEpochMicros(epochMsOnTransitionDay(date, time) * 1000 + microsecond);
}

LocalDateTime::LocalDateTime(const QDateTime& dateTime, int microsecond) {
  readZoneOnce();
  if (!dateTime.isValid()) {
    // A local reading in a gap is an invalid QDateTime that still holds its date and time.
    if (dateTime.timeSpec() == Qt::LocalTime && dateTime.date().isValid() && dateTime.time().isValid())
      *this = fromLocal(dateTime.date(), dateTime.time(), microsecond);
    return;
  }
  // The QDateTime's own moment, which also tells the two passes of an hour that the
  // clocks repeat apart.
  const QDateTime local = dateTime.toLocalTime();
  m_micros = dateTime.toMSecsSinceEpoch() * 1000 + microsecond;
  m_date = local.date();
  m_time = local.time();
  m_microsecond = microsecond;
  m_valid = true;
}

LocalDateTime LocalDateTime::now() {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  return fromEpochMicros(static_cast<qint64>(micros));
}

qint64 LocalDateTime::toMillisecondsSinceEpoch() const { return floorDiv(m_micros, 1000); }

QDateTime LocalDateTime::toQDateTime() const {
  if (!m_valid) return QDateTime();
  return QDateTime::fromMSecsSinceEpoch(toMillisecondsSinceEpoch(), Qt::LocalTime);
}

QString LocalDateTime::toIsoText() const {
  if (!m_valid) return QString();
  const int year = m_date.year();
  if (year < 0 || year > 9999) {
    QString text = QDateTime(m_date, m_time).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (m_microsecond != 0) text += QStringLiteral("%1").arg(m_microsecond, 3, 10, QLatin1Char('0'));
    return text;
  }
  char16_t buffer[26];
  int n = 0;
  const auto put = [&](int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
      buffer[n + i] = static_cast<char16_t>(u'0' + value % 10);
      value /= 10;
    }
    n += width;
  };
  put(year, 4);
  buffer[n++] = u'-';
  put(m_date.month(), 2);
  buffer[n++] = u'-';
  put(m_date.day(), 2);
  buffer[n++] = u'T';
  put(m_time.hour(), 2);
  buffer[n++] = u':';
  put(m_time.minute(), 2);
  buffer[n++] = u':';
  put(m_time.second(), 2);
  buffer[n++] = u'.';
  put(m_time.msec(), 3);
  if (m_microsecond != 0) put(m_microsecond, 3);
  return QString(reinterpret_cast<const QChar*>(buffer), n);
}

std::optional<LocalDateTime> LocalDateTime::parse(const QString& text) {
  Parsed p;
  if (!parseText(text, p)) return std::nullopt;
  const QDate date(p.year, p.month, p.day);
  if (!date.isValid()) return std::nullopt;
  const QTime time(p.hour, p.minute, p.second, p.micros / 1000);
  if (!time.isValid()) return std::nullopt;
  if (!p.zoned) return fromLocal(date, time, p.micros % 1000);
  const qint64 utcMs = wallMs(date, time) - static_cast<qint64>(p.offsetSeconds) * 1000;
  const LocalDateTime value = fromEpochMicros(utcMs * 1000 + p.micros % 1000);
  if (!value.isValid()) return std::nullopt;
  return value;
}

}  // namespace models
