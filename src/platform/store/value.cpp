/*
 * Implements the store's value model: timestamp conversion, the copy-on-write Map, and the
 * equality and ordering rules for Value. A Map keeps one heap block with a header (sharer count,
 * size, capacity) followed directly by its entries. Copies only add a sharer, and every mutating
 * path calls detach first, so a write never shows through another copy. Value::compare ranks the
 * kinds first and then calls compareWithinRank, which recurses through arrays and maps with the
 * same order function. exactCompare and storeEquals reuse those helpers with stricter or looser
 * rules, and lookupField walks dotted paths through nested maps.
 */
#include "platform/store/value.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace store {

Timestamp Timestamp::now() {
  // The clock is read at microsecond precision, so the nanoseconds always end in three zeros.
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return fromMicroseconds(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

Timestamp Timestamp::fromMicroseconds(std::int64_t micros) {
  // Floor division: micros = -1 gives seconds 0 and rest -1, which becomes rest 999999 and seconds
  // -1, so the result is {-1, 999999000}.
  std::int64_t seconds = micros / 1000000;
  std::int64_t rest = micros % 1000000;
  if (rest < 0) {
    rest += 1000000;
    seconds -= 1;
  }
  return {seconds, static_cast<std::int32_t>(rest * 1000)};
}

// ---- Map ----

namespace {
// Block keeps size and capacity as uint32, so detach refuses any capacity the casts below could
// not hold.
constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint32_t>::max();
}

Map::Map(std::initializer_list<std::pair<QString, Value>> entries) {
  reserve(entries.size());
  for (const auto& [k, v] : entries) insert(k, v);
}

Map::Map(const Map& other) noexcept : m_block(other.m_block) {
  // The copy shares the block rather than copying entries, and the source already holds a share,
  // so a relaxed increment is enough.
  if (m_block) m_block->sharers.fetch_add(1, std::memory_order_relaxed);
}

Map& Map::operator=(const Map& other) noexcept {
  // Adding the sharer before releasing the old block keeps self-assignment from freeing the block
  // it is about to keep.
  if (other.m_block) other.m_block->sharers.fetch_add(1, std::memory_order_relaxed);
  release(std::exchange(m_block, other.m_block));
  return *this;
}

Map& Map::operator=(Map&& other) noexcept {
  if (this != &other) release(std::exchange(m_block, std::exchange(other.m_block, nullptr)));
  return *this;
}

Map::~Map() { release(m_block); }

void Map::release(Block* block) noexcept {
  // Only the last sharer, whose fetch_sub saw 1, destroys the entries and frees the block. acq_rel
  // makes the other sharers' earlier accesses happen before that.
  if (!block || block->sharers.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  Entry* e = entriesOf(block);
  std::destroy(e, e + block->size);
  block->~Block();
  ::operator delete(static_cast<void*>(block));
}

void Map::detach(std::size_t capacity) {
  const std::size_t count = size();
  capacity = std::max(capacity, count);
  // A block this map alone holds, with enough room, is kept as it is.
  if (m_block && m_block->capacity >= capacity && m_block->sharers.load(std::memory_order_acquire) == 1) return;
  if (capacity > kMaxEntries) throw std::length_error("map too large");
  // Rounds sizeof(Block) up to a multiple of alignof(Entry), the same offset entriesOf uses. A
  // 12-byte header with 8-byte alignment becomes 16.
  constexpr std::size_t header = (sizeof(Block) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
  Map fresh;
  fresh.m_block = new (::operator new(header + capacity * sizeof(Entry))) Block;
  fresh.m_block->capacity = static_cast<std::uint32_t>(capacity);
  Entry* from = entries();
  Entry* to = fresh.entries();
  // Entries move out of a block this map alone holds, and are copied from a shared one.
  const bool own = m_block && m_block->sharers.load(std::memory_order_acquire) == 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (own) {
      new (to + i) Entry(std::move(from[i]));
    } else {
      new (to + i) Entry(from[i]);
    }
    // The size grows after each entry is built, so if a copy throws, the destructor of `fresh`
    // destroys only the entries that exist.
    fresh.m_block->size = static_cast<std::uint32_t>(i + 1);
  }
  // After the swap, `fresh` holds the old block and releases it on scope exit. That drops one
  // share of a shared block, or frees the moved-from entries of an owned one.
  std::swap(m_block, fresh.m_block);
}

long Map::indexOf(const QString& key) const {
  const std::size_t count = size();
  // An empty map has no block, so no entry pointer is formed.
  const Entry* e = count ? entries() : nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    if (e[i].key == key) return static_cast<long>(i);
  }
  return -1;
}

const Value* Map::find(const QString& key) const {
  const long i = indexOf(key);
  return i < 0 ? nullptr : &entries()[i].value;
}

Value* Map::find(const QString& key) {
  const long i = indexOf(key);
  if (i < 0) return nullptr;
  // Found before detaching. The index stays valid because detach keeps the entry order, and the
  // detach keeps a write through the pointer from reaching other copies.
  detach(size());
  return &entries()[i].value;
}

Value Map::value(const QString& key) const {
  const Value* v = find(key);
  return v ? *v : Value();
}

void Map::insert(const QString& key, Value value) {
  // A replaced key keeps the position where it was first written.
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  append(key, std::move(value));
}

void Map::append(QString key, Value value) {
  // No search, so appending a key that is already present leaves two entries with that key.
  appendMade(std::move(key), [&] { return std::move(value); });
}

void Map::reserve(std::size_t count) {
  // Never shrinks; a smaller count is ignored.
  if (count > size()) detach(count);
}

bool Map::remove(const QString& key) {
  const long i = indexOf(key);
  if (i < 0) return false;
  detach(size());
  Entry* e = entries();
  const std::size_t count = size();
  // Later entries move down one slot to keep insertion order, and then the moved-from last slot is
  // destroyed.
  std::move(e + i + 1, e + count, e + i);
  std::destroy_at(e + count - 1);
  --m_block->size;
  return true;
}

// Drops this map's share; other copies keep the entries.
void Map::clear() { release(std::exchange(m_block, nullptr)); }

std::vector<QString> Map::keys() const {
  std::vector<QString> out;
  const std::size_t count = size();
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(entries()[i].key);
  return out;
}

const Value& Map::valueAt(std::size_t i) const { return entries()[i].value; }
Value& Map::valueAt(std::size_t i) {
  // Detaches so that a caller writing through the reference cannot change other copies.
  detach(size());
  return entries()[i].value;
}

bool operator==(const Map& a, const Map& b) {
  // Copies sharing one block are equal without a walk.
  if (a.m_block == b.m_block) return true;
  const std::size_t count = a.size();
  if (count != b.size()) return false;
  if (count == 0) return true;
  const Map::Entry* x = a.entries();
  const Map::Entry* y = b.entries();
  // Entries are compared in order with exact Value equality, so the same keys inserted in another
  // order are unequal.
  for (std::size_t i = 0; i < count; ++i)
    if (!(x[i] == y[i])) return false;
  return true;
}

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
  // Integers above 2^53 in magnitude may round to the nearest double.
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
    // A sentinel shares its rank with real timestamps.
    case Value::Kind::ServerTimestamp: return 3;
    case Value::Kind::String: return 4;
    case Value::Kind::Bytes: return 5;
    case Value::Kind::Reference: return 6;
    case Value::Kind::GeoPoint: return 7;
    case Value::Kind::Array: return 8;
    case Value::Kind::Map: return 9;
  }
  // Reached only by a value outside the enumeration.
  return 10;
}

template <typename T>
int cmp(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Exact comparison of an integer with a double; NaN sorts before every number.
int compareIntDouble(std::int64_t i, double d) {
  // With NaN sorting first, every integer is greater.
  if (std::isnan(d)) return 1;
  // 9223372036854775808.0 is 2^63, which is above every int64. -2^63 converts exactly, so only
  // values below it fall under the next check.
  if (d >= 9223372036854775808.0) return -1;
  if (d < -9223372036854775808.0) return 1;
  const double t = std::trunc(d);
  const auto di = static_cast<std::int64_t>(t);
  if (i != di) return cmp(i, di);
  // The integer parts are equal, so the fraction decides. With i = -3 and d = -3.5, t = -3 is
  // greater than d, which gives 1 (-3 > -3.5).
  return t < d ? -1 : (t > d ? 1 : 0);
}

int compareNumbers(const Value& a, const Value& b) {
  const bool ai = a.kind() == Value::Kind::Integer, bi = b.kind() == Value::Kind::Integer;
  if (ai && bi) return cmp(a.toInteger(), b.toInteger());
  if (ai) return compareIntDouble(a.toInteger(), b.toDouble());
  // Negated because the integer is the right-hand operand here.
  if (bi) return -compareIntDouble(b.toInteger(), a.toDouble());
  const double x = a.toDouble(), y = b.toDouble();
  // Among doubles, NaN equals NaN and sorts before every number.
  if (std::isnan(x)) return std::isnan(y) ? 0 : -1;
  if (std::isnan(y)) return 1;
  return cmp(x, y);
}

int compareReferences(const QString& a, const QString& b) {
  // Segment by segment, not as whole strings: "a/b" sorts before "a!/b" because "a" is a prefix of
  // "a!", even though '/' is above '!'. With a common prefix, the path with fewer segments comes
  // first.
  const auto sa = a.split(u'/'), sb = b.split(u'/');
  const auto n = std::min(sa.size(), sb.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (int c = compareCodePoints(sa[i], sb[i])) return c;
  }
  return cmp(sa.size(), sb.size());
}

// Maps compare by their keys in code point order, then by the values under them.
template <int (*Order)(const Value&, const Value&)>
int compareMaps(const Map& a, const Map& b) {
  // Index arrays are sorted by key instead of copying the maps, so the insertion order of either
  // map does not matter.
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
    if (int c = Order(a.valueAt(ia[i]), b.valueAt(ib[i]))) return c;
  }
  // When every shared position matches, the map with fewer keys comes first.
  return cmp(ia.size(), ib.size());
}

// Two values of one rank in the store's order; `Order` compares what they hold.
template <int (*Order)(const Value&, const Value&)>
int compareWithinRank(const Value& a, const Value& b) {
  using Kind = Value::Kind;
  switch (a.kind()) {
    case Kind::Null:
    case Kind::ServerTimestamp: return 0;
    case Kind::Boolean: return cmp(a.toBool(), b.toBool());
    case Kind::Integer:
    // Under compare, a and b may be an integer and a double of the same rank; compareNumbers
    // handles the mixed pair.
    case Kind::Double: return compareNumbers(a, b);
    case Kind::Timestamp: return a.toTimestamp() < b.toTimestamp() ? -1 : (b.toTimestamp() < a.toTimestamp() ? 1 : 0);
    case Kind::String: return compareCodePoints(a.toString(), b.toString());
    case Kind::Bytes: {
      // Unsigned byte order over the common prefix, then the shorter array first.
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
        if (int c = Order(x[i], y[i])) return c;
      }
      return cmp(x.size(), y.size());
    }
    case Kind::Map: return compareMaps<Order>(a.toMap(), b.toMap());
  }
  return 0;
}

}  // namespace

int compareCodePoints(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  // Equal units are stepped over four at a time (identifiers of one member's records
  // share their first twenty or thirty); the first unit that differs decides.
  qsizetype i = 0;
  // Four UTF-16 units are copied into a 64-bit word (memcpy has no alignment requirement) only to
  // test equality; the loop below finds which unit differs.
  for (; i + 4 <= n; i += 4) {
    std::uint64_t x, y;
    std::memcpy(&x, a.utf16() + i, sizeof x);
    std::memcpy(&y, b.utf16() + i, sizeof y);
    if (x != y) break;
  }
  for (; i < n; ++i) {
    const char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x == y) continue;
    // A surrogate stands for a code point above U+FFFF, which sorts after every
    // character of the basic plane, although its code unit is lower than U+E000.
    const bool xs = QChar::isSurrogate(x), ys = QChar::isSurrogate(y);
    if (xs != ys) return xs ? 1 : -1;
    // When both units are surrogates or both are not, unit order matches code point order.
    return x < y ? -1 : 1;
  }
  // When one text is a prefix of the other, the shorter comes first.
  return cmp(a.size(), b.size());
}

bool Value::storeEquals(const Value& a, const Value& b) {
  // Numbers are checked before kinds, so integer 1 equals double 1.0, and two NaNs are equal
  // because compareNumbers returns 0 for them.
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
      // Map keys are unique, so with equal sizes, finding each key of x in y covers both maps in
      // any order.
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        const Value* other = y.find(x.keyAt(i));
        if (!other || !storeEquals(x.valueAt(i), *other)) return false;
      }
      return true;
    }
    default:
      // Doubles never reach here, and for the other kinds compare's order decides; two
      // server-timestamp sentinels compare as 0.
      return compare(a, b) == 0;
  }
}

int Value::compare(const Value& a, const Value& b) {
  const int ra = kindRank(a.m_kind), rb = kindRank(b.m_kind);
  // Different ranks decide alone; a string is greater than any number.
  if (ra != rb) return cmp(ra, rb);
  return compareWithinRank<&Value::compare>(a, b);
}

int Value::exactCompare(const Value& a, const Value& b) {
  // Different kinds order by enumeration position, whatever their values, so exactCompare(5, 1.0)
  // is -1 because Integer precedes Double.
  if (a.m_kind != b.m_kind) return cmp(static_cast<int>(a.m_kind), static_cast<int>(b.m_kind));
  return compareWithinRank<&Value::exactCompare>(a, b);
}

const Value* lookupField(const Map& map, const QString& fieldPath) {
  // A key without dots is one lookup, with no split.
  if (!fieldPath.contains(u'.')) return map.find(fieldPath);
  const QStringList parts = fieldPath.split(u'.');
  const Map* current = &map;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const Value* v = current->find(parts[i]);
    if (!v) return nullptr;
    if (i == parts.size() - 1) return v;
    // For "a.b", a value under "a" that is not a map ends the walk with nullptr.
    if (v->kind() != Value::Kind::Map) return nullptr;
    current = &v->toMap();
  }
  return nullptr;
}

// Names used in type-error messages; ServerTimestamp reports as "FieldValue".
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
