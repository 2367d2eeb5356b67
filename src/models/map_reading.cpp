/*
 * Reads typed values out of a stored map by key, lenient about what is missing and strict about
 * kinds. The overloads taking a Value pointer do the work, and the map overloads only look the key
 * up with find and pass the result on. Each reader returns its fallback for nullptr or null,
 * returns the value when the kind matches, and otherwise throws a TypeError naming the kind found,
 * the kind wanted and the key. A thread-local counter, raised and lowered by DatesUnread guards,
 * is the only shared state; while it is positive, dateTime skips parsing.
 */
#include "models/map_reading.h"

#include <cmath>
#include <limits>

#include "platform/core/errors.h"

namespace models::read {

using store::Value;

namespace {

// A count rather than a flag, so nested guards work: when an inner guard ends, the count drops
// from 2 to 1 and dates stay unread until the outer guard ends too. Being thread_local, a guard on
// one thread leaves reads on other threads unchanged.
thread_local int datesUnread = 0;

// Marked noreturn, so the readers can call it and carry on as if the kind had matched.
[[noreturn]] void typeError(const Value& v, const char* expected, const QString& key) {
  throw platform::TypeError(Value::kindName(v.kind()), QString::fromLatin1(expected), key);
}

}  // namespace

QString text(const Value* v, QStringView key, const QString& fallback) {
  if (!v || v->isNull()) return fallback;
  if (v->kind() != Value::Kind::String) typeError(*v, "String?", key.toString());
  return v->toString();
}

std::optional<QString> optionalText(const Value* v, QStringView key) {
  if (!v || v->isNull()) return std::nullopt;
  if (v->kind() != Value::Kind::String) typeError(*v, "String?", key.toString());
  return v->toString();
}

std::int64_t toInteger(const Value& v, const QString& key) {
  if (v.kind() == Value::Kind::Integer) return v.toInteger();
  if (v.kind() != Value::Kind::Double) typeError(v, "num", key);
  const double d = v.toDouble();
  // Truncation toward zero; a value that no integer can hold is refused.
  if (!std::isfinite(d) || std::fabs(d) >= 9223372036854775808.0)
    throw platform::AppException(QStringLiteral("Unsupported operation: Infinity or NaN toInt"));
  return static_cast<std::int64_t>(std::trunc(d));
}

// The Integer check here returns before the key is turned into a QString, which toInteger needs
// only for its error message.
std::int64_t integer(const Value* v, QStringView key) {
  if (!v || v->isNull()) return 0;
  if (v->kind() == Value::Kind::Integer) return v->toInteger();
  return toInteger(*v, key.toString());
}

// A missing or null amount reads as 0 and is accepted. Only a value below 0 throws, and the
// message names both the value and the key.
std::int64_t amount(const Value* v, QStringView key) {
  const std::int64_t value = integer(v, key);
  if (value < 0)
    throw platform::FormatException(QStringLiteral("Enregistrement endommagé : montant négatif (%1) sous « %2 »")
                                        .arg(QString::number(value), key.toString()));
  return value;
}

std::int64_t amount(const store::Map& map, const QString& key) { return amount(map.find(key), key); }

bool boolean(const Value* v, QStringView key, bool fallback) {
  if (!v || v->isNull()) return fallback;
  if (v->kind() != Value::Kind::Boolean) typeError(*v, "bool?", key.toString());
  return v->toBool();
}

// The kind check comes before the guard check, so a non-text throws even under DatesUnread.
// Missing, null or unparsable text falls through to now(), so two reads of the same record can
// give different times.
LocalDateTime dateTime(const Value* v, QStringView key) {
  if (v && !v->isNull() && v->kind() != Value::Kind::String) typeError(*v, "String?", key.toString());
  if (datesUnread > 0) return LocalDateTime();
  if (v && !v->isNull()) {
    if (std::optional<LocalDateTime> parsed = LocalDateTime::parse(v->toString())) return *parsed;
  }
  return LocalDateTime::now();
}

QString text(const store::Map& map, const QString& key, const QString& fallback) {
  return text(map.find(key), key, fallback);
}

std::optional<QString> optionalText(const store::Map& map, const QString& key) {
  return optionalText(map.find(key), key);
}

std::int64_t integer(const store::Map& map, const QString& key) { return integer(map.find(key), key); }

bool boolean(const store::Map& map, const QString& key, bool fallback) {
  return boolean(map.find(key), key, fallback);
}

LocalDateTime dateTime(const store::Map& map, const QString& key) { return dateTime(map.find(key), key); }

// Each guard raises the counter for its whole lifetime and lowers it when destroyed.
DatesUnread::DatesUnread() { ++datesUnread; }
DatesUnread::~DatesUnread() { --datesUnread; }

}  // namespace models::read
