#include "platform/store/value.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace store {

Timestamp Timestamp::now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return fromMicroseconds(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

Timestamp Timestamp::fromMicroseconds(std::int64_t micros) {
  std::int64_t seconds = micros / 1000000;
  std::int64_t rest = micros % 1000000;
  if (rest < 0) {
    rest += 1000000;
    seconds -= 1;
  }
  return {seconds, static_cast<std::int32_t>(rest * 1000)};
}

// ---- Map ----

Map::Map(std::initializer_list<std::pair<QString, Value>> entries) {
  for (const auto& [k, v] : entries) insert(k, v);
}

long Map::indexOf(const QString& key) const {
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].key == key) return static_cast<long>(i);
  }
  return -1;
}

const Value* Map::find(const QString& key) const {
  const long i = indexOf(key);
  return i < 0 ? nullptr : &m_entries[static_cast<std::size_t>(i)].value;
}

Value* Map::find(const QString& key) {
  const long i = indexOf(key);
  return i < 0 ? nullptr : &m_entries[static_cast<std::size_t>(i)].value;
}

Value Map::value(const QString& key) const {
  const Value* v = find(key);
  return v ? *v : Value();
}

void Map::insert(const QString& key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  m_entries.push_back({key, std::move(value)});
}

void Map::append(QString key, Value value) { m_entries.push_back({std::move(key), std::move(value)}); }

void Map::reserve(std::size_t count) { m_entries.reserve(count); }

bool Map::remove(const QString& key) {
  const long i = indexOf(key);
  if (i < 0) return false;
  m_entries.erase(m_entries.begin() + i);
  return true;
}

void Map::clear() { m_entries.clear(); }

std::vector<QString> Map::keys() const {
  std::vector<QString> out;
  out.reserve(m_entries.size());
  for (const Entry& e : m_entries) out.push_back(e.key);
  return out;
}

const Value& Map::valueAt(std::size_t i) const { return m_entries[i].value; }
Value& Map::valueAt(std::size_t i) { return m_entries[i].value; }

bool operator==(const Map& a, const Map& b) { return a.m_entries == b.m_entries; }

// ---- Value ----

Value Value::bytes(QByteArray b) {
  Value v;
  v.m_kind = Kind::Bytes;
  v.m_data = std::move(b);
  return v;
}

Value Value::reference(QString documentPath) {
  Value v;
  v.m_kind = Kind::Reference;
  v.m_data = std::move(documentPath);
  return v;
}

Value Value::serverTimestamp() {
  Value v;
  v.m_kind = Kind::ServerTimestamp;
  return v;
}

double Value::numberAsDouble() const {
  return m_kind == Kind::Integer ? static_cast<double>(toInteger()) : toDouble();
}

bool Value::containsServerTimestamp() const {
  switch (m_kind) {
    case Kind::ServerTimestamp:
      return true;
    case Kind::Array:
      return std::any_of(toArray().begin(), toArray().end(),
                         [](const Value& v) { return v.containsServerTimestamp(); });
    case Kind::Map: {
      const Map& m = toMap();
      for (std::size_t i = 0; i < m.size(); ++i) {
        if (m.valueAt(i).containsServerTimestamp()) return true;
      }
      return false;
    }
    default:
      return false;
  }
}

bool operator==(const Value& a, const Value& b) {
  if (a.m_kind != b.m_kind) return false;
  if (a.m_kind == Value::Kind::Double) {
    // Bitwise-equal doubles, so that NaN equals itself and 0.0 differs from -0.0.
    const double x = a.toDouble(), y = b.toDouble();
    return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
  }
  return a.m_data == b.m_data;
}

namespace {

int kindRank(Value::Kind k) {
  switch (k) {
    case Value::Kind::Null: return 0;
    case Value::Kind::Boolean: return 1;
    case Value::Kind::Integer:
    case Value::Kind::Double: return 2;
    case Value::Kind::Timestamp:
    case Value::Kind::ServerTimestamp: return 3;
    case Value::Kind::String: return 4;
    case Value::Kind::Bytes: return 5;
    case Value::Kind::Reference: return 6;
    case Value::Kind::GeoPoint: return 7;
    case Value::Kind::Array: return 8;
    case Value::Kind::Map: return 9;
  }
  return 10;
}

template <typename T>
int cmp(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Exact comparison of an integer with a double; NaN sorts before every number.
int compareIntDouble(std::int64_t i, double d) {
  if (std::isnan(d)) return 1;
  if (d >= 9223372036854775808.0) return -1;
  if (d < -9223372036854775808.0) return 1;
  const double t = std::trunc(d);
  const auto di = static_cast<std::int64_t>(t);
  if (i != di) return cmp(i, di);
  return t < d ? -1 : (t > d ? 1 : 0);
}

int compareNumbers(const Value& a, const Value& b) {
  const bool ai = a.kind() == Value::Kind::Integer, bi = b.kind() == Value::Kind::Integer;
  if (ai && bi) return cmp(a.toInteger(), b.toInteger());
  if (ai) return compareIntDouble(a.toInteger(), b.toDouble());
  if (bi) return -compareIntDouble(b.toInteger(), a.toDouble());
  const double x = a.toDouble(), y = b.toDouble();
  if (std::isnan(x)) return std::isnan(y) ? 0 : -1;
  if (std::isnan(y)) return 1;
  return cmp(x, y);
}

int compareReferences(const QString& a, const QString& b) {
  const auto sa = a.split(u'/'), sb = b.split(u'/');
  const auto n = std::min(sa.size(), sb.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (int c = compareCodePoints(sa[i], sb[i])) return c;
  }
  return cmp(sa.size(), sb.size());
}

int compareMaps(const Map& a, const Map& b) {
  std::vector<std::size_t> ia(a.size()), ib(b.size());
  for (std::size_t i = 0; i < ia.size(); ++i) ia[i] = i;
  for (std::size_t i = 0; i < ib.size(); ++i) ib[i] = i;
  auto byKey = [](const Map& m) {
    return [&m](std::size_t x, std::size_t y) { return compareCodePoints(m.keyAt(x), m.keyAt(y)) < 0; };
  };
  std::sort(ia.begin(), ia.end(), byKey(a));
  std::sort(ib.begin(), ib.end(), byKey(b));
  const std::size_t n = std::min(ia.size(), ib.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (int c = compareCodePoints(a.keyAt(ia[i]), b.keyAt(ib[i]))) return c;
    if (int c = Value::compare(a.valueAt(ia[i]), b.valueAt(ib[i]))) return c;
  }
  return cmp(ia.size(), ib.size());
}

}  // namespace

int compareCodePoints(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x == y) continue;
    // A surrogate stands for a code point above U+FFFF, which sorts after every
    // character of the basic plane, although its code unit is lower than U+E000.
    const bool xs = QChar::isSurrogate(x), ys = QChar::isSurrogate(y);
    if (xs != ys) return xs ? 1 : -1;
    return x < y ? -1 : 1;
  }
  return cmp(a.size(), b.size());
}

bool Value::storeEquals(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) return compareNumbers(a, b) == 0;
  if (a.m_kind != b.m_kind) return false;
  switch (a.m_kind) {
    case Kind::Array: {
      const Array &x = a.toArray(), &y = b.toArray();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!storeEquals(x[i], y[i])) return false;
      }
      return true;
    }
    case Kind::Map: {
      const Map &x = a.toMap(), &y = b.toMap();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        const Value* other = y.find(x.keyAt(i));
        if (!other || !storeEquals(x.valueAt(i), *other)) return false;
      }
      return true;
    }
    default:
      return compare(a, b) == 0;
  }
}

int Value::compare(const Value& a, const Value& b) {
  const int ra = kindRank(a.m_kind), rb = kindRank(b.m_kind);
  if (ra != rb) return cmp(ra, rb);
  switch (a.m_kind) {
    case Kind::Null:
    case Kind::ServerTimestamp: return 0;
    case Kind::Boolean: return cmp(a.toBool(), b.toBool());
    case Kind::Integer:
    case Kind::Double: return compareNumbers(a, b);
    case Kind::Timestamp: return a.toTimestamp() < b.toTimestamp() ? -1 : (b.toTimestamp() < a.toTimestamp() ? 1 : 0);
    case Kind::String: return compareCodePoints(a.toString(), b.toString());
    case Kind::Bytes: {
      const int c = std::memcmp(a.toBytes().constData(), b.toBytes().constData(),
                                static_cast<std::size_t>(std::min(a.toBytes().size(), b.toBytes().size())));
      return c != 0 ? (c < 0 ? -1 : 1) : cmp(a.toBytes().size(), b.toBytes().size());
    }
    case Kind::Reference: return compareReferences(a.toReference(), b.toReference());
    case Kind::GeoPoint: {
      if (int c = cmp(a.toGeoPoint().latitude, b.toGeoPoint().latitude)) return c;
      return cmp(a.toGeoPoint().longitude, b.toGeoPoint().longitude);
    }
    case Kind::Array: {
      const Array &x = a.toArray(), &y = b.toArray();
      const std::size_t n = std::min(x.size(), y.size());
      for (std::size_t i = 0; i < n; ++i) {
        if (int c = compare(x[i], y[i])) return c;
      }
      return cmp(x.size(), y.size());
    }
    case Kind::Map: return compareMaps(a.toMap(), b.toMap());
  }
  return 0;
}

QString Value::kindName(Kind kind) {
  switch (kind) {
    case Kind::Null: return QStringLiteral("Null");
    case Kind::Boolean: return QStringLiteral("bool");
    case Kind::Integer: return QStringLiteral("int");
    case Kind::Double: return QStringLiteral("double");
    case Kind::Timestamp: return QStringLiteral("Timestamp");
    case Kind::String: return QStringLiteral("String");
    case Kind::Bytes: return QStringLiteral("Blob");
    case Kind::Reference: return QStringLiteral("DocumentReference");
    case Kind::GeoPoint: return QStringLiteral("GeoPoint");
    case Kind::Array: return QStringLiteral("List");
    case Kind::Map: return QStringLiteral("Map");
    case Kind::ServerTimestamp: return QStringLiteral("FieldValue");
  }
  return {};
}

}  // namespace store
