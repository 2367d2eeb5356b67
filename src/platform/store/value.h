#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <utility>
#include <variant>
#include <vector>

namespace store {

// A point in time as the store keeps it: seconds since the Unix epoch and nanoseconds.
struct Timestamp {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;

  static Timestamp now();
  static Timestamp fromMicroseconds(std::int64_t micros);
  std::int64_t toMicroseconds() const { return seconds * 1000000 + nanoseconds / 1000; }
  friend bool operator==(const Timestamp&, const Timestamp&) = default;
  friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

struct GeoPoint {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

class Value;
using Array = std::vector<Value>;

// A map of field names to values that keeps the order in which keys were first written.
// Writing an existing key replaces its value in place. Copies share their entries until
// one of them is written (one block holds the entries and the count of its sharers), so
// the many documents of a read that hold the same value cost one block; a pointer
// from a non-const accessor is valid until the map is next copied or written.
class Map {
 public:
  Map() = default;
  Map(std::initializer_list<std::pair<QString, Value>> entries);
  Map(const Map& other) noexcept;
  Map(Map&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
  Map& operator=(const Map& other) noexcept;
  Map& operator=(Map&& other) noexcept;
  ~Map();

  std::size_t size() const;
  bool isEmpty() const;
  bool contains(const QString& key) const { return indexOf(key) >= 0; }

  // The value under `key`, or nullptr when the key is absent.
  const Value* find(const QString& key) const;
  Value* find(const QString& key);
  // The value under `key`; a null value when absent.
  Value value(const QString& key) const;

  void insert(const QString& key, Value value);
  // Adds a key known to be absent, without searching (a decoder whose keys are unique).
  void append(QString key, Value value);
  // The same with the value that `make()` returns built in its place, never moved.
  template <typename F>
  void appendMade(QString key, F&& make);
  void reserve(std::size_t count);
  bool remove(const QString& key);
  void clear();

  const QString& keyAt(std::size_t i) const;
  const Value& valueAt(std::size_t i) const;
  Value& valueAt(std::size_t i);
  std::vector<QString> keys() const;

  // Same keys in the same order with equal values.
  friend bool operator==(const Map& a, const Map& b);

 private:
  long indexOf(const QString& key) const;

  struct Entry;
  struct Block;
  static Entry* entriesOf(Block* block);
  Entry* entries() const { return entriesOf(m_block); }
  // Makes the entries this map's own, with room for `capacity` of them.
  void detach(std::size_t capacity);
  static void release(Block* block) noexcept;

  Block* m_block = nullptr;  // none while empty
};

// One stored value. Integers and doubles are two kinds; a null is a value of its own.
class Value {
 public:
  enum class Kind : std::uint8_t {
    Null,
    Boolean,
    Integer,
    Double,
    Timestamp,
    String,
    Bytes,
    Reference,
    GeoPoint,
    Array,
    Map,
    ServerTimestamp,
  };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : m_kind(Kind::Boolean), m_data(b) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Value(T i) : m_kind(Kind::Integer), m_data(static_cast<std::int64_t>(i)) {}
  Value(double d) : m_kind(Kind::Double), m_data(d) {}
  Value(const char* s) : m_kind(Kind::String), m_data(QString::fromUtf8(s)) {}
  Value(const QString& s) : m_kind(Kind::String), m_data(s) {}
  Value(QString&& s) : m_kind(Kind::String), m_data(std::move(s)) {}
  Value(const Timestamp& t) : m_kind(Kind::Timestamp), m_data(t) {}
  Value(const GeoPoint& g) : m_kind(Kind::GeoPoint), m_data(g) {}
  Value(Array a) : m_kind(Kind::Array), m_data(std::move(a)) {}
  Value(Map m) : m_kind(Kind::Map), m_data(std::move(m)) {}

  static Value bytes(QByteArray b);
  static Value reference(QString documentPath);
  // Replaced by the time of the write when the store applies it.
  static Value serverTimestamp();

  Kind kind() const { return m_kind; }
  bool isNull() const { return m_kind == Kind::Null; }
  bool isNumber() const { return m_kind == Kind::Integer || m_kind == Kind::Double; }

  // Accessors; each requires the matching kind.
  bool toBool() const { return std::get<bool>(m_data); }
  std::int64_t toInteger() const { return std::get<std::int64_t>(m_data); }
  double toDouble() const { return std::get<double>(m_data); }
  const Timestamp& toTimestamp() const { return std::get<Timestamp>(m_data); }
  const QString& toString() const { return std::get<QString>(m_data); }
  const QByteArray& toBytes() const { return std::get<QByteArray>(m_data); }
  const QString& toReference() const { return std::get<QString>(m_data); }
  const GeoPoint& toGeoPoint() const { return std::get<GeoPoint>(m_data); }
  const Array& toArray() const { return std::get<Array>(m_data); }
  Array& toArray() { return std::get<Array>(m_data); }
  const Map& toMap() const { return std::get<Map>(m_data); }
  Map& toMap() { return std::get<Map>(m_data); }

  // A number of either kind as a double.
  double numberAsDouble() const;

  // Whether the value holds a server-timestamp sentinel anywhere inside it.
  bool containsServerTimestamp() const;

  // Exact equality: same kind and same value (1 and 1.0 differ).
  friend bool operator==(const Value& a, const Value& b);

  // Equality as the store's equality filters apply it: numbers compare by value
  // whatever their kind (1 equals 1.0), NaN equals NaN, map keys in any order.
  static bool storeEquals(const Value& a, const Value& b);
  // The store's total order: by kind (null, booleans, numbers, timestamps, strings,
  // bytes, references, geopoints, arrays, maps), then by value; strings by code point.
  static int compare(const Value& a, const Value& b);
  // A total order in which only values that hold the same kinds throughout are
  // equivalent (1 and 1.0 differ); map keys in any order, NaN equivalent to NaN.
  static int exactCompare(const Value& a, const Value& b);

  // A readable name of the kind, for type errors ("String", "int", "double", ...).
  static QString kindName(Kind kind);

 private:
  Kind m_kind = Kind::Null;
  std::variant<std::monostate, bool, std::int64_t, double, Timestamp, QString, QByteArray, GeoPoint,
               Array, Map>
      m_data;
};

struct Map::Entry {
  QString key;
  Value value;
  friend bool operator==(const Entry&, const Entry&) = default;
};

struct Map::Block {
  std::atomic<std::uint32_t> sharers{1};
  std::uint32_t size = 0;
  std::uint32_t capacity = 0;
};

inline Map::Entry* Map::entriesOf(Block* block) {
  // The entries follow the block's header, aligned for them.
  constexpr std::size_t header = (sizeof(Block) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
  return reinterpret_cast<Entry*>(reinterpret_cast<char*>(block) + header);
}

inline std::size_t Map::size() const { return m_block ? m_block->size : 0; }

template <typename F>
void Map::appendMade(QString key, F&& make) {
  const std::size_t count = size();
  if (!m_block || count == m_block->capacity || m_block->sharers.load(std::memory_order_acquire) != 1)
    detach(std::max<std::size_t>(4, 2 * count));
  new (entries() + count) Entry{std::move(key), std::forward<F>(make)()};
  ++m_block->size;
}
inline bool Map::isEmpty() const { return size() == 0; }
inline const QString& Map::keyAt(std::size_t i) const { return entries()[i].key; }

// Compares two texts by Unicode code point, as the store orders strings.
int compareCodePoints(QStringView a, QStringView b);

// The value at a dotted field path, or nullptr.
const Value* lookupField(const Map& map, const QString& fieldPath);

}  // namespace store
