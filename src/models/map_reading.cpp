#include "models/map_reading.h"

#include <cmath>
#include <limits>

#include "platform/core/errors.h"

namespace models::read {

using store::Value;

namespace {

thread_local int datesUnread = 0;

[[noreturn]] void typeError(const Value& v, const char* expected, const QString& key) {
  throw platform::TypeError(Value::kindName(v.kind()), QString::fromLatin1(expected), key);
}

}  // namespace

QString text(const store::Map& map, const QString& key, const QString& fallback) {
  const Value* v = map.find(key);
  if (!v || v->isNull()) return fallback;
  if (v->kind() != Value::Kind::String) typeError(*v, "String?", key);
  return v->toString();
}

std::optional<QString> optionalText(const store::Map& map, const QString& key) {
  const Value* v = map.find(key);
  if (!v || v->isNull()) return std::nullopt;
  if (v->kind() != Value::Kind::String) typeError(*v, "String?", key);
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

std::int64_t integer(const store::Map& map, const QString& key) {
  const Value* v = map.find(key);
  if (!v || v->isNull()) return 0;
  return toInteger(*v, key);
}

bool boolean(const store::Map& map, const QString& key, bool fallback) {
  const Value* v = map.find(key);
  if (!v || v->isNull()) return fallback;
  if (v->kind() != Value::Kind::Boolean) typeError(*v, "bool?", key);
  return v->toBool();
}

LocalDateTime dateTime(const store::Map& map, const QString& key) {
  const Value* v = map.find(key);
  if (v && !v->isNull() && v->kind() != Value::Kind::String) typeError(*v, "String?", key);
  if (datesUnread > 0) return LocalDateTime();
  if (!v || v->isNull()) return LocalDateTime::now();
  return LocalDateTime::parse(v->toString()).value_or(LocalDateTime::now());
}

DatesUnread::DatesUnread() { ++datesUnread; }
DatesUnread::~DatesUnread() { --datesUnread; }

}  // namespace models::read
