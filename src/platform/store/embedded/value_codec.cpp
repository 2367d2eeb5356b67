/*
 * Serializes a document's field map into a compact tagged binary form and reads it back,
 * optionally building only some fields. Encoding recurses through putValue and putMap, writing a
 * one-byte tag and then a varint, zigzag, raw eight-byte or length-prefixed payload. Decoding runs
 * a Reader cursor that checks bounds before every read and throws std::runtime_error on
 * truncation, unknown tags, nesting past 100 levels or trailing bytes. Keys and short strings can
 * go through a KeyCache, which looks in per-position slots and then in process-wide pools whose
 * storage is never freed. FieldSelection holds requested dotted paths as a tree, used by both the
 * selective decoder and project().
 */
#include "platform/store/embedded/value_codec.h"

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <algorithm>
#include <string_view>
#include <QStringList>

namespace store::embedded {

namespace {

// The numbers are the stored format, so existing entries must keep their values and a new kind
// needs a new number; booleans carry no payload because the tag itself holds the value.
enum Tag : unsigned char {
  kNull = 0,
  kFalse = 1,
  kTrue = 2,
  kInteger = 3,
  kDouble = 4,
  kTimestamp = 5,
  kString = 6,
  kBytes = 7,
  kReference = 8,
  kGeoPoint = 9,
  kArray = 10,
  kMap = 11,
};

// Base-128, low bits first: seven bits per byte, with the high bit set on every byte but the last.
// Example: 300 is written as 0xAC 0x02. A 64-bit value takes at most ten bytes.
void putVarint(QByteArray& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.append(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.append(static_cast<char>(v));
}

// Zigzag mapping keeps small negatives short: 0→0, -1→1, 1→2, -2→3. For a negative v, v >> 63 is
// all ones and flips the shifted bits.
void putSigned(QByteArray& out, std::int64_t v) {
  putVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

// The eight bytes are the double's in-memory representation, copied back unchanged by Reader::dbl,
// so the stored form follows the host's byte order.
void putDouble(QByteArray& out, double d) {
  char raw[8];
  std::memcpy(raw, &d, 8);
  out.append(raw, 8);
}

// The prefix counts bytes, not characters; strings, references, byte arrays and map keys all use
// this form.
void putText(QByteArray& out, const QByteArray& utf8) {
  putVarint(out, static_cast<std::uint64_t>(utf8.size()));
  out.append(utf8);
}

void putValue(QByteArray& out, const Value& v);

// Entry count, then key and value pairs in the map's own order, so decoding rebuilds the same key
// order.
void putMap(QByteArray& out, const Map& m) {
  putVarint(out, m.size());
  for (std::size_t i = 0; i < m.size(); ++i) {
    putText(out, m.keyAt(i).toUtf8());
    putValue(out, m.valueAt(i));
  }
}

// Each kind writes its tag and then its payload; a ServerTimestamp sentinel has no stored form and
// throws std::logic_error, abandoning the encoding.
void putValue(QByteArray& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      out.append(char(kNull));
      break;
    case Value::Kind::Boolean:
      out.append(char(v.toBool() ? kTrue : kFalse));
      break;
    case Value::Kind::Integer:
      out.append(char(kInteger));
      putSigned(out, v.toInteger());
      break;
    case Value::Kind::Double:
      out.append(char(kDouble));
      putDouble(out, v.toDouble());
      break;
    case Value::Kind::Timestamp:
      out.append(char(kTimestamp));
      // Seconds and nanoseconds are zigzagged separately, so times before the epoch stay short and
      // exact.
      putSigned(out, v.toTimestamp().seconds);
      putSigned(out, v.toTimestamp().nanoseconds);
      break;
    case Value::Kind::String:
      out.append(char(kString));
      putText(out, v.toString().toUtf8());
      break;
    case Value::Kind::Bytes:
      out.append(char(kBytes));
      putText(out, v.toBytes());
      break;
    case Value::Kind::Reference:
      out.append(char(kReference));
      putText(out, v.toReference().toUtf8());
      break;
    case Value::Kind::GeoPoint:
      out.append(char(kGeoPoint));
      putDouble(out, v.toGeoPoint().latitude);
      putDouble(out, v.toGeoPoint().longitude);
      break;
    case Value::Kind::Array:
      out.append(char(kArray));
      putVarint(out, v.toArray().size());
      for (const Value& item : v.toArray()) putValue(out, item);
      break;
    case Value::Kind::Map:
      out.append(char(kMap));
      putMap(out, v.toMap());
      break;
    case Value::Kind::ServerTimestamp:
      throw std::logic_error("a server timestamp must be resolved before it is stored");
  }
}

// Forward-only cursor over a buffer it does not own: the buffer must outlive the Reader and every
// string_view textView returns. Every read passes through need(), so a short buffer throws instead
// of reading past m_end.
class Reader {
 public:
  Reader(const char* data, qsizetype size, KeyCache* keys)
      : m_p(reinterpret_cast<const unsigned char*>(data)), m_end(m_p + size), m_keys(keys) {}

  bool atEnd() const { return m_p == m_end; }

  unsigned char byte() {
    need(1);
    return *m_p++;
  }

  unsigned char peek() {
    need(1);
    return *m_p;
  }

  // Shifts run 0, 7, …, 63, so at most ten bytes are read; a tenth byte still carrying the
  // continuation bit is rejected. Example: 0xAC 0x02 gives 0x2C | (0x02 << 7) = 300.
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const unsigned char b = byte();
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    throw std::runtime_error("malformed document: varint too long");
  }

  // Inverse of putSigned: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
  std::int64_t signedVarint() {
    const std::uint64_t z = varint();
    return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
  }

  double dbl() {
    need(8);
    double d;
    std::memcpy(&d, m_p, 8);
    m_p += 8;
    return d;
  }

  // The bytes of a length-prefixed text, in place.
  std::string_view textView() {
    const std::uint64_t n = varint();
    // The full 64-bit length is checked before it is narrowed or added to the pointer, so a huge
    // prefix throws as truncated.
    need(n);
    std::string_view out(reinterpret_cast<const char*>(m_p), static_cast<std::size_t>(n));
    m_p += n;
    return out;
  }

  QByteArray text() {
    const std::string_view v = textView();
    return QByteArray(v.data(), static_cast<qsizetype>(v.size()));
  }

  QString string() {
    const std::string_view v = textView();
    return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
  }

  // Without a cache every key is a fresh string; with one, the slot lets KeyCache compare with
  // what was last seen at that position.
  QString key(std::string_view raw, std::size_t slot) {
    if (m_keys) return m_keys->key(raw, slot);
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
  }

  // Only kString values come here; bytes and references are always built fresh.
  QString shortText(std::size_t slot) {
    const std::string_view v = textView();
    if (m_keys) return m_keys->text(v, slot);
    return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
  }

  // `slot` places the value for the text cache: its key's position.
  Value value(int depth, std::size_t slot = 0) {
    // The limit bounds recursion on deep input; each array or map level adds one.
    if (depth > 100) throw std::runtime_error("malformed document: nesting too deep");
    switch (byte()) {
      case kNull: return Value();
      case kFalse: return Value(false);
      case kTrue: return Value(true);
      case kInteger: return Value(signedVarint());
      case kDouble: return Value(dbl());
      case kTimestamp: {
        Timestamp t;
        t.seconds = signedVarint();
        t.nanoseconds = static_cast<std::int32_t>(signedVarint());
        return Value(t);
      }
      case kString: return Value(shortText(slot));
      case kBytes: return Value::bytes(text());
      case kReference: return Value::reference(string());
      case kGeoPoint: {
        GeoPoint g;
        g.latitude = dbl();
        g.longitude = dbl();
        return Value(g);
      }
      case kArray: {
        const std::uint64_t n = varint();
        Array a;
        // The reservation is capped because n comes from the data: a bogus huge count would
        // otherwise allocate before the first missing element throws as truncated.
        a.reserve(std::min<std::uint64_t>(n, 4096));
        for (std::uint64_t i = 0; i < n; ++i) a.push_back(value(depth + 1));
        return Value(std::move(a));
      }
      case kMap: return Value(map(depth + 1));
      default: throw std::runtime_error("malformed document: unknown value tag");
    }
  }

  // Steps over one value without building it.
  void skip(int depth) {
    if (depth > 100) throw std::runtime_error("malformed document: nesting too deep");
    switch (byte()) {
      case kNull:
      case kFalse:
      case kTrue: return;
      // Zigzag decoding is not needed to step over a number, so plain varint() suffices; a
      // timestamp is two of them.
      case kInteger: varint(); return;
      case kDouble: advance(8); return;
      case kTimestamp:
        varint();
        varint();
        return;
      case kString:
      case kBytes:
      case kReference: textView(); return;
      case kGeoPoint: advance(16); return;
      case kArray: {
        const std::uint64_t n = varint();
        for (std::uint64_t i = 0; i < n; ++i) skip(depth + 1);
        return;
      }
      case kMap: {
        const std::uint64_t n = varint();
        for (std::uint64_t i = 0; i < n; ++i) {
          textView();
          skip(depth + 1);
        }
        return;
      }
      default: throw std::runtime_error("malformed document: unknown value tag");
    }
  }

  // Keys are unique on disk: each is appended without a search.
  Map map(int depth) {
    const std::uint64_t n = varint();
    Map m;
    m.reserve(std::min<std::uint64_t>(n, 256));
    for (std::uint64_t i = 0; i < n; ++i) {
      // The slot depends on position: depth 1, entry 3 gives 19. KeyCache reduces it modulo 64, so
      // distant positions can share a slot; a clash costs a miss, not a wrong string, because
      // holds() compares the bytes.
      const std::size_t slot = static_cast<std::size_t>(depth) * 16 + static_cast<std::size_t>(i);
      // The value is read only when appendMade invokes the lambda, after key() has consumed the
      // key's bytes, so the cursor meets key and value in stored order.
      m.appendMade(key(textView(), slot), [&] { return value(depth, slot); });
    }
    return m;
  }

  // Only the selected fields; the others are stepped over.
  Map selected(const std::vector<FieldSelection::Node>& wanted, int depth) {
    const std::uint64_t n = varint();
    Map m;
    // No more entries can match than there are names at this level.
    m.reserve(std::min<std::uint64_t>(n, wanted.size()));
    for (std::uint64_t i = 0; i < n; ++i) {
      const std::size_t slot = static_cast<std::size_t>(depth) * 16 + static_cast<std::size_t>(i);
      const std::string_view raw = textView();
      const FieldSelection::Node* node = FieldSelection::find(wanted, raw);
      if (!node) {
        skip(depth);
      } else if (node->whole) {
        m.appendMade(key(raw, slot), [&] { return value(depth, slot); });
      } else if (peek() == kMap) {
        if (depth > 100) throw std::runtime_error("malformed document: nesting too deep");
        // Consumes the kMap tag peeked above, since selected() begins at the entry count.
        byte();
        Map inner = selected(node->children, depth + 1);
        // An inner map with no matching field is dropped, so a requested path that does not exist
        // leaves no empty parent.
        if (!inner.isEmpty()) m.append(key(raw, slot), Value(std::move(inner)));
      } else {
        skip(depth);
      }
    }
    return m;
  }

 private:
  // The remaining size is compared as unsigned 64-bit, which holds for any n, including values
  // larger than the whole buffer.
  void need(std::uint64_t n) const {
    if (static_cast<std::uint64_t>(m_end - m_p) < n) throw std::runtime_error("malformed document: truncated");
  }
  void advance(std::uint64_t n) {
    need(n);
    m_p += n;
  }
  const unsigned char* m_p;
  const unsigned char* m_end;
  KeyCache* m_keys;
};

}  // namespace

// Only a starting capacity; the array grows as values are appended.
QByteArray encodeMap(const Map& map) {
  QByteArray out;
  out.reserve(256);
  putMap(out, map);
  return out;
}

// The buffer must hold exactly one map: bytes left after it throw.
Map decodeMap(const char* data, qsizetype size, KeyCache* keys) {
  Reader r(data, size, keys);
  Map m = r.map(0);
  if (!r.atEnd()) throw std::runtime_error("malformed document: trailing bytes");
  return m;
}

// No cache: every key and string is built fresh.
Map decodeMap(const QByteArray& bytes) { return decodeMap(bytes.constData(), bytes.size(), nullptr); }

// Same framing as decodeMap, but only the selected fields are built; the rest are stepped over.
Map decodeFields(const char* data, qsizetype size, const FieldSelection& selection, KeyCache* keys) {
  Reader r(data, size, keys);
  Map m = r.selected(selection.roots(), 0);
  if (!r.atEnd()) throw std::runtime_error("malformed document: trailing bytes");
  return m;
}

// ---- KeyCache ----

namespace {

QString fromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Strings seen by any engine of the process, over storage that is never freed:
// copies of such a string share it without counting references, so that the
// thousands of documents holding one key or one repeated value never touch a shared
// counter (an atomic operation on one cache line, which costs more than the decoding
// around it). Bounded: past the bound strings are made afresh.
class InternedStrings {
 public:
  explicit InternedStrings(qsizetype bound) : m_bound(bound) {}

  // Keys of documents.
  static InternedStrings& keys() {
    static auto* pool = new InternedStrings(4096);  // outlives every string it hands out
    return *pool;
  }
  // Short values that documents repeat: a status, a day, a club.
  static InternedStrings& texts() {
    static auto* pool = new InternedStrings(16384);
    return *pool;
  }

  // A null string once the pool is full.
  QString find(std::string_view utf8) {
    // fromRawData wraps the caller's bytes without copying, so a lookup allocates nothing; the key
    // stored on insertion is a real copy, since these bytes belong to the document buffer.
    const QByteArray probe = QByteArray::fromRawData(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::lock_guard lock(m_mutex);
    if (auto it = m_strings.constFind(probe); it != m_strings.constEnd()) return *it;
    // Once the bound is reached nothing new is added, while strings already pooled are still
    // found.
    if (m_strings.size() >= m_bound) return {};
    const QString made = fromUtf8(utf8);
    // The characters and their terminating null go to a heap buffer that is never released;
    // QString::fromRawData does not take ownership of it, which is why it must live as long as the
    // process.
    auto* storage = new char16_t[static_cast<std::size_t>(made.size()) + 1];
    std::copy(made.utf16(), made.utf16() + made.size() + 1, storage);
    const QString kept = QString::fromRawData(reinterpret_cast<const QChar*>(storage), made.size());
    m_strings.insert(QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size())), kept);
    return kept;
  }

 private:
  const qsizetype m_bound;
  std::mutex m_mutex;
  QHash<QByteArray, QString> m_strings;
};

}  // namespace

// A slot remembers the last key at its position, so documents with the same key order hit with one
// byte comparison. A miss asks the pool; keys over 64 bytes or refused by a full pool are made
// fresh and not kept. The length check also keeps keep() inside Slot::bytes.
QString KeyCache::key(std::string_view utf8, std::size_t slot) {
  Slot& last = m_keySlots[slot % kSlots];
  if (last.holds(utf8)) return last.text;
  // Documents keyed by data (identifiers as keys) would fill the pool with keys seen once.
  if (utf8.size() > kMaxKeyBytes) return fromUtf8(utf8);
  QString found = InternedStrings::keys().find(utf8);
  if (found.isNull()) return fromUtf8(utf8);
  last.keep(found, utf8);
  return found;
}

// Each slot keeps two recent texts, overwritten alternately. A hit clears the miss count and, the
// first time, swaps in the pool's string. A miss stores the fresh string only on misses 1 to 3 and
// then every 32nd: 4 to 31 are not stored, 32 is. The unsigned char counter wraps after 255, which
// restarts the first stores.
QString KeyCache::text(std::string_view utf8, std::size_t slot) {
  // Over 40 bytes, a value stays out of the slots and the pool, and never exceeds Slot::bytes.
  if (utf8.size() > kMaxTextBytes) return fromUtf8(utf8);
  slot %= kSlots;
  Slot* pair = m_textSlots[slot];
  for (int i = 0; i < 2; ++i) {
    if (pair[i].holds(utf8)) {
      m_textMisses[slot] = 0;
      // Seen twice in one place: a value documents repeat, worth a string of the pool.
      if (!pair[i].pooled) {
        if (QString pooled = InternedStrings::texts().find(utf8); !pooled.isNull()) pair[i].text = pooled;
        // Marked even when the pool is full, so a full pool is asked once per kept text rather
        // than on every hit.
        pair[i].pooled = true;
      }
      return pair[i].text;
    }
  }
  QString fresh = ownText(utf8);
  // Now and then the place tries again, in case its texts have started to repeat.
  const unsigned char misses = ++m_textMisses[slot];
  if (misses <= kMissesBeforeKeepingStops || misses % 32 == 0) {
    unsigned char& next = m_textNext[slot];
    pair[next].keep(fresh, utf8);
    next ^= 1;
  }
  return fresh;
}

// ---- Texts ----

QString ownText(std::string_view utf8) {
  // Every byte is ORed into one word; a set top bit in any byte means non-ASCII, which goes to the
  // UTF-8 decoder (é is 0xC3 0xA9, both with the top bit). For ASCII each byte becomes one UTF-16
  // unit, so the length is n.
  const auto n = static_cast<qsizetype>(utf8.size());
  // Eight bytes at a time, in loops of fixed length that the compiler turns into
  // vector code.
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  std::uint64_t high = 0;
  qsizetype i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, in + i, 8);
    high |= word;
  }
  for (; i < n; ++i) high |= in[i];
  if (high & 0x8080808080808080u) return fromUtf8(utf8);
  if (n == 0) return QStringLiteral("");  // empty, not null
  // Left unfilled because every unit is written by the loops below.
  QString out(n, Qt::Uninitialized);
  char16_t* to = reinterpret_cast<char16_t*>(out.data());
  for (i = 0; i + 8 <= n; i += 8) {
    for (int k = 0; k < 8; ++k) to[i + k] = in[i + k];
  }
  for (; i < n; ++i) to[i] = in[i];
  return out;
}

// ---- FieldSelection ----

FieldSelection::FieldSelection(const std::vector<QString>& paths) {
  for (const QString& path : paths) add(path);
}

// Walks or creates one node per dot-separated segment; duplicate paths reuse nodes. The last
// segment becomes whole and loses its children, since it takes everything under it. Example:
// add("a.b") then add("a") leaves a whole; add("a") then add("a.b") changes nothing.
void FieldSelection::add(const QString& path) {
  std::vector<Node>* level = &m_roots;
  const QStringList parts = path.split(u'.');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QByteArray name = parts[i].toUtf8();
    auto it = std::find_if(level->begin(), level->end(), [&](const Node& n) { return n.name == name; });
    if (it == level->end()) {
      level->push_back(Node{name, false, {}});
      it = level->end() - 1;
    }
    if (it->whole) return;  // an enclosing field is already selected whole
    if (i == parts.size() - 1) {
      it->whole = true;
      it->children.clear();
      return;
    }
    level = &it->children;
  }
}

// A linear byte comparison over the few names a read selects, which lets the decoder match raw key
// bytes without building a QString.
const FieldSelection::Node* FieldSelection::find(const std::vector<Node>& level, std::string_view name) {
  for (const Node& n : level) {
    if (static_cast<std::size_t>(n.name.size()) == name.size() &&
        std::memcmp(n.name.constData(), name.data(), name.size()) == 0)
      return &n;
  }
  return nullptr;
}

namespace {

// The same rules as Reader::selected over a map already built: keys are turned into UTF-8 to match
// nodes, a partly selected value that is not a map is left out, and an empty inner result drops
// its parent.
void projectInto(Map& out, const Map& from, const std::vector<FieldSelection::Node>& wanted) {
  for (std::size_t i = 0; i < from.size(); ++i) {
    const QByteArray name = from.keyAt(i).toUtf8();
    const FieldSelection::Node* node = FieldSelection::find(wanted, std::string_view(name.constData(), name.size()));
    if (!node) continue;
    if (node->whole) {
      out.append(from.keyAt(i), from.valueAt(i));
    } else if (from.valueAt(i).kind() == Value::Kind::Map) {
      Map inner;
      projectInto(inner, from.valueAt(i).toMap(), node->children);
      if (!inner.isEmpty()) out.append(from.keyAt(i), Value(std::move(inner)));
    }
  }
}

}  // namespace

// Entries are appended as they are met, so the result keeps the source map's key order.
Map FieldSelection::project(const Map& map) const {
  Map out;
  projectInto(out, map, m_roots);
  return out;
}

}  // namespace store::embedded
