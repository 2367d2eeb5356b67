#include "platform/store/embedded/embedded_engine.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/lasting_heap.h"
#include "platform/sqlite/shared_mappings.h"
#include "platform/store/embedded/read_pool.h"
#include "platform/store/embedded/write_rules.h"
#include "platform/store/errors.h"
#include "platform/store/paths.h"

namespace store::embedded {

using platform::sqlite::SqliteError;
using platform::sqlite::Statement;

namespace {

// The largest filter value the cloud store accepts is one byte short of this.
constexpr qsizetype kMaxQueryValueBytes = 1500;

// Longer texts and byte strings are kept out of the value index; filters on them
// are checked on the documents themselves.
constexpr qsizetype kMaxIndexedBytes = 1500;
constexpr int kUnindexedRank = 100;

struct IndexEntry {
  enum class Type { Integer, Real, Text, Blob };
  int rank = 0;
  Type type = Type::Integer;
  std::int64_t integer = 0;
  double real = 0;
  QByteArray bytes;

  bool indexable() const { return rank < kUnindexedRank; }
  friend bool operator==(const IndexEntry& a, const IndexEntry& b) {
    if (a.rank != b.rank || a.type != b.type) return false;
    switch (a.type) {
      case Type::Integer: return a.integer == b.integer;
      case Type::Real: return std::memcmp(&a.real, &b.real, sizeof(double)) == 0;
      default: return a.bytes == b.bytes;
    }
  }
};

IndexEntry unindexed(int rank) { return {kUnindexedRank + rank, IndexEntry::Type::Integer, 0, 0, {}}; }

IndexEntry indexEntry(const Value& v) {
  using T = IndexEntry::Type;
  switch (v.kind()) {
    case Value::Kind::Null: return {0, T::Integer, 0, 0, {}};
    case Value::Kind::Boolean: return {1, T::Integer, v.toBool() ? 1 : 0, 0, {}};
    case Value::Kind::Integer: return {2, T::Integer, v.toInteger(), 0, {}};
    case Value::Kind::Double:
      // SQLite has no NaN; an empty blob stands for it and equals only itself.
      if (std::isnan(v.toDouble())) return {2, T::Blob, 0, 0, QByteArray()};
      return {2, T::Real, 0, v.toDouble(), {}};
    case Value::Kind::Timestamp: {
      const Timestamp& t = v.toTimestamp();
      std::int64_t nanos = 0;
      if (__builtin_mul_overflow(t.seconds, std::int64_t(1000000000), &nanos) ||
          __builtin_add_overflow(nanos, std::int64_t(t.nanoseconds), &nanos))
        return unindexed(3);
      return {3, T::Integer, nanos, 0, {}};
    }
    case Value::Kind::String: {
      QByteArray utf8 = v.toString().toUtf8();
      if (utf8.size() > kMaxIndexedBytes) return unindexed(4);
      return {4, T::Text, 0, 0, std::move(utf8)};
    }
    case Value::Kind::Bytes:
      if (v.toBytes().size() > kMaxIndexedBytes) return unindexed(5);
      return {5, T::Blob, 0, 0, v.toBytes()};
    case Value::Kind::Reference: return {6, T::Text, 0, 0, v.toReference().toUtf8()};
    case Value::Kind::GeoPoint: return unindexed(7);
    case Value::Kind::Array: return unindexed(8);
    case Value::Kind::Map: return unindexed(9);
    case Value::Kind::ServerTimestamp: break;
  }
  throw std::logic_error("server timestamps are resolved before indexing");
}

void bindEntry(Statement& s, int first, const IndexEntry& e) {
  s.bind(first, e.rank);
  switch (e.type) {
    case IndexEntry::Type::Integer: s.bind(first + 1, e.integer); break;
    case IndexEntry::Type::Real: s.bind(first + 1, e.real); break;
    case IndexEntry::Type::Text: s.bindText(first + 1, e.bytes); break;
    case IndexEntry::Type::Blob: s.bindBlob(first + 1, e.bytes); break;
  }
}

// The row identifiers of the documents that hold every one of `entries`, ascending.
// Each field's index rows come in identifier order; the lists are walked side by
// side, each skipping ahead to the largest identifier another has reached, so the
// work follows the shortest list wherever it stands among the filters. A cursor
// that is close steps forward; one that is far seeks. The caller holds one read
// snapshot around this and the reading of the documents.
std::vector<std::int64_t> docsWithEvery(platform::sqlite::Database& db, std::int64_t coll,
                                        const std::vector<std::pair<QString, IndexEntry>>& entries) {
  constexpr int kStepsBeforeSeek = 8;
  struct Cursor {
    Statement s;
    std::int64_t at;
  };
  std::vector<Cursor> cursors;
  cursors.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // One statement per cursor: the cache holds one per text.
    const std::string alias = "c" + std::to_string(i);
    Statement s = db.prepare("SELECT " + alias + ".doc FROM field_index " + alias + " WHERE " + alias +
                             ".coll = ?1 AND " + alias + ".name = ?2 AND " + alias + ".rank = ?3 AND " + alias +
                             ".value = ?4 AND " + alias + ".doc >= ?5 ORDER BY " + alias + ".doc");
    s.bind(1, coll).bind(2, entries[i].first);
    bindEntry(s, 3, entries[i].second);
    s.bind(5, std::numeric_limits<std::int64_t>::min());
    if (!s.step()) return {};
    const std::int64_t first = s.columnInt(0);
    cursors.push_back(Cursor{std::move(s), first});
  }
  // Moves a cursor to its first identifier not below `target`; false past its end.
  auto seek = [](Cursor& c, std::int64_t target) {
    for (int k = 0; k < kStepsBeforeSeek && c.at < target; ++k) {
      if (!c.s.step()) return false;
      c.at = c.s.columnInt(0);
    }
    if (c.at >= target) return true;
    c.s.rewind().bind(5, target);
    if (!c.s.step()) return false;
    c.at = c.s.columnInt(0);
    return true;
  };

  std::vector<std::int64_t> found;
  const std::size_t n = cursors.size();
  std::int64_t candidate = cursors[0].at;
  std::size_t agreeing = 1;  // cursors known to stand at `candidate`
  for (std::size_t i = 1 % n;; i = (i + 1) % n) {
    if (agreeing == n) {
      found.push_back(candidate);
      if (candidate == std::numeric_limits<std::int64_t>::max()) break;
      ++candidate;
      agreeing = 0;
    }
    Cursor& c = cursors[i];
    if (!seek(c, candidate)) break;
    if (c.at == candidate) {
      ++agreeing;
    } else {
      candidate = c.at;
      agreeing = 1;
    }
  }
  return found;
}

platform::CloudException translate(const SqliteError& e) {
  if (e.isBusy()) {
    return storeError(codes::unavailable, QStringLiteral("The local database is busy: %1").arg(QString::fromUtf8(e.what())));
  }
  return storeError(codes::internal, QStringLiteral("Local database error: %1").arg(QString::fromUtf8(e.what())));
}

platform::CloudException corrupt(const std::exception& e) {
  return storeError(QStringLiteral("data-loss"),
                    QStringLiteral("A stored document cannot be read: %1").arg(QString::fromUtf8(e.what())));
}

// Runs `work`, turning SQLite and decoding failures into store errors.
template <typename F>
auto guarded(F&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const SqliteError& e) {
    throw translate(e);
  } catch (const platform::AppException&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw corrupt(e);
  }
}

std::pair<QString, QString> splitDocumentPath(const QString& path) {
  const auto slash = path.lastIndexOf(u'/');
  return {path.left(slash), path.mid(slash + 1)};
}

// A document's identifier as stored (UTF-8).
QString nameText(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

// Whether the value index alone decides the filter: equal index rows mean equal
// values. Numbers are checked again on the document, where 1 and 1.0 compare
// exactly however SQLite rounds.
bool decidedByIndex(const Value& v) { return v.kind() != Value::Kind::Integer && v.kind() != Value::Kind::Double; }

// The change counter, which every write moves on: two connections that read the
// same value see the same documents.
std::int64_t changeCounter(platform::sqlite::Database& db) {
  Statement s = db.prepare("SELECT value FROM meta WHERE key = 'change_seq'");
  if (!s.step()) throw storeError(codes::internal, QStringLiteral("The local database has no change counter."));
  return s.columnInt(0);
}

// The connections of a store read one shared mapping of its file (see
// shareFileMappings); opened after this, they all do.
const QString& sharingMappings(const QString& path) {
  platform::sqlite::shareFileMappings();
  return path;
}

void sizeForAClub(platform::sqlite::Database& db) {
  // Sized for a club's data: its working set stays cached, and reads come straight
  // from the mapped file instead of being copied. The mapping costs address space, not
  // memory: a large club's file (about 160 MB) is mapped whole, once for every
  // connection of the process.
  db.exec("PRAGMA cache_size=-16384");
  db.exec("PRAGMA mmap_size=1073741824");
}

}  // namespace

EmbeddedEngine::EmbeddedEngine(const QString& path, std::shared_ptr<SizeHints> hints)
    : m_db(sharingMappings(path)), m_sizeHints(std::move(hints)) {
  sizeForAClub(m_db);
}

EmbeddedEngine::~EmbeddedEngine() = default;

platform::sqlite::Database& EmbeddedEngine::helperConnection() {
  if (!m_helper) {
    m_helper = std::make_unique<platform::sqlite::Database>(m_db.path());
    sizeForAClub(*m_helper);
  }
  return *m_helper;
}

std::int64_t EmbeddedEngine::collectionId(const QString& path, bool create) {
  if (auto it = m_collections.constFind(path); it != m_collections.constEnd()) return *it;
  {
    Statement s = m_db.prepare("SELECT id FROM collections WHERE path = ?");
    s.bind(1, path);
    if (s.step()) {
      const std::int64_t id = s.columnInt(0);
      m_collections.insert(path, id);
      return id;
    }
  }
  if (!create) return 0;
  m_db.prepare("INSERT INTO collections (path) VALUES (?)").bind(1, path).run();
  // Not cached until the transaction commits: a rollback would take the row back.
  return m_db.lastInsertRowId();
}

std::optional<EmbeddedEngine::Stored> EmbeddedEngine::readStored(std::int64_t coll, const QString& name) {
  if (coll == 0) return std::nullopt;
  Statement s = m_db.prepare("SELECT id, version, data FROM documents WHERE coll = ? AND name = ?");
  s.bind(1, coll).bind(2, name);
  if (!s.step()) return std::nullopt;
  Stored stored;
  stored.rowId = s.columnInt(0);
  stored.version = s.columnInt(1);
  const std::string_view blob = s.columnView(2);
  stored.data = decodeMap(blob.data(), static_cast<qsizetype>(blob.size()), &m_keys);
  return stored;
}

DocumentSnapshot EmbeddedEngine::get(const QString& path) {
  return guarded([&] {
    const auto [parent, name] = splitDocumentPath(path);
    std::optional<Stored> stored = readStored(collectionId(parent, false), name);
    return DocumentSnapshot(path, stored ? std::optional<Map>(std::move(stored->data)) : std::nullopt);
  });
}

namespace {

// Found documents in the query's order, then by identifier, cut to its limit. Each
// document's ordering value is looked up once, not at every comparison.
void sortFound(const QuerySpec& query, std::vector<DocumentSnapshot>& result) {
  const bool descending = query.orderBy && query.orderBy->direction == Direction::Descending;
  const QString orderField = query.orderBy ? query.orderBy->field : QString();
  struct Key {
    const Value* value;
    // The identifier's first eight code units, which mostly decide: identifiers made
    // of a member's and a moment (as the journal's are) share their first four.
    std::uint64_t idPrefix;
    std::uint64_t idNext;
    std::size_t at;
  };
  // Four code units from `from` in code point order: a surrogate, which stands for a
  // code point above U+FFFF, comes after every unit of the basic plane. A shorter
  // identifier ends in zeros, so equal prefixes are compared whole.
  auto prefixOf = [](QStringView id, qsizetype from) {
    std::uint64_t prefix = 0;
    for (qsizetype i = from; i < from + 4; ++i) {
      std::uint32_t unit = i < id.size() ? id[i].unicode() : 0;
      if (unit >= 0xD800 && unit < 0xE000) {
        unit += 0x2000;
      } else if (unit >= 0xE000) {
        unit -= 0x800;
      }
      prefix = (prefix << 16) | unit;
    }
    return prefix;
  };
  std::vector<Key> keys;
  keys.reserve(result.size());
  for (std::size_t i = 0; i < result.size(); ++i)
    keys.push_back(Key{orderField.isEmpty() ? nullptr : lookupField(result[i].data(), orderField),
                       prefixOf(result[i].idView(), 0), prefixOf(result[i].idView(), 4), i});
  auto less = [&](const Key& a, const Key& b) {
    int c = 0;
    if (a.value && b.value) c = Value::compare(*a.value, *b.value);
    if (c == 0) c = a.idPrefix < b.idPrefix ? -1 : a.idPrefix > b.idPrefix ? 1 : 0;
    if (c == 0) c = a.idNext < b.idNext ? -1 : a.idNext > b.idNext ? 1 : 0;
    if (c == 0) c = compareCodePoints(result[a.at].idView(), result[b.at].idView());
    return descending ? c > 0 : c < 0;
  };
  const std::size_t keep = query.limit ? std::min<std::size_t>(result.size(), static_cast<std::size_t>(*query.limit))
                                       : result.size();
  if (keep < result.size()) {
    std::partial_sort(keys.begin(), keys.begin() + static_cast<long>(keep), keys.end(), less);
  } else {
    std::sort(keys.begin(), keys.end(), less);
  }
  std::vector<DocumentSnapshot> sorted;
  sorted.reserve(keep);
  for (std::size_t i = 0; i < keep; ++i) sorted.push_back(std::move(result[keys[i].at]));
  result = std::move(sorted);
}


// The rows of a long scan made into documents on two more threads while this one
// steps the statement: stepping takes about as long as decoding half of the rows, so
// side by side a whole journal is read in little more than the time of the stepping.
// Rows are copied and handed over in batches, to each thread in turn; the documents
// come back in the order the rows came, and the first row that could not be made
// into one, in that order, fails the read. The threads take their memory where the
// readers do.
class RowPipe {
 public:
  static constexpr std::size_t kSides = 2;
  // What one thread makes documents with: its own key cache and its own copy of the
  // collection's path (two threads counting references to one string would slow
  // each other down).
  struct Making {
    KeyCache* keys = nullptr;
    QString collection;
    std::vector<DocumentSnapshot> made;
  };
  using Take = std::function<void(std::string_view name, std::string_view data, Making& making)>;
  // Rows a scan takes itself before it hands the rest over: most reads are shorter.
  static constexpr std::size_t kRowsAlone = 2048;

  RowPipe(Take take, const QString& collection, std::array<KeyCache*, kSides> keys, std::size_t expected)
      : m_take(std::move(take)) {
    for (std::size_t i = 0; i < kSides; ++i) {
      Side& side = m_sides[i];
      side.making.keys = keys[i];
      side.making.collection = QString(collection.constData(), collection.size());
      side.making.made.reserve(expected / kSides + kRowsPerBatch);
    }
    for (Side& side : m_sides) side.thread = std::thread([this, &side] { run(side); });
  }
  ~RowPipe() { close(); }
  RowPipe(const RowPipe&) = delete;
  RowPipe& operator=(const RowPipe&) = delete;

  void add(std::string_view name, std::string_view data) {
    m_filling.sizes.emplace_back(name.size(), data.size());
    m_filling.bytes.append(name).append(data);
    if (m_filling.sizes.size() == kRowsPerBatch) handOver();
  }

  // Once every row is made: the documents appended to `result` in the rows' order,
  // or what making the first failed one threw, thrown here.
  void finish(std::vector<DocumentSnapshot>& result) {
    close();
    const Side* failed = nullptr;
    for (const Side& side : m_sides)
      if (side.failure && (!failed || side.failedBatch < failed->failedBatch)) failed = &side;
    if (failed) std::rethrow_exception(failed->failure);
    std::array<std::size_t, kSides> taken{};
    for (std::size_t batch = 0; batch < m_batches; ++batch) {
      Side& side = m_sides[batch % kSides];
      std::size_t& at = taken[batch % kSides];
      const std::size_t count = side.madeByBatch[batch / kSides];
      for (std::size_t i = 0; i < count; ++i) result.push_back(std::move(side.making.made[at + i]));
      at += count;
    }
  }

 private:
  static constexpr std::size_t kRowsPerBatch = 256;
  struct Batch {
    std::string bytes;
    std::vector<std::pair<std::size_t, std::size_t>> sizes;  // each row's name and data
  };
  struct Side {
    std::deque<Batch> full;
    std::condition_variable ready;
    Making making;
    std::vector<std::size_t> madeByBatch;  // documents made of each of its batches
    std::exception_ptr failure;
    std::size_t failedBatch = 0;
    std::thread thread;
  };

  void handOver() {
    Side& side = m_sides[m_batches % kSides];
    ++m_batches;
    {
      std::lock_guard lock(m_mutex);
      side.full.push_back(std::move(m_filling));
      m_filling = {};
      if (!m_spare.empty()) {
        m_filling = std::move(m_spare.back());
        m_spare.pop_back();
      }
    }
    side.ready.notify_one();
  }

  void close() {
    if (m_closed) return;
    if (!m_filling.sizes.empty()) handOver();
    {
      std::lock_guard lock(m_mutex);
      m_closed = true;
    }
    for (Side& side : m_sides) {
      side.ready.notify_one();
      if (side.thread.joinable()) side.thread.join();
    }
  }

  void run(Side& side) {
    platform::useLastingHeap();
    for (std::size_t number = 0;; ++number) {
      Batch batch;
      {
        std::unique_lock lock(m_mutex);
        side.ready.wait(lock, [&] { return !side.full.empty() || m_closed; });
        if (side.full.empty()) return;
        batch = std::move(side.full.front());
        side.full.pop_front();
      }
      const std::size_t before = side.making.made.size();
      // After a failure the side's remaining rows are dropped: the read fails.
      if (!side.failure) {
        try {
          const std::string_view bytes(batch.bytes);
          std::size_t at = 0;
          for (const auto& [nameSize, dataSize] : batch.sizes) {
            m_take(bytes.substr(at, nameSize), bytes.substr(at + nameSize, dataSize), side.making);
            at += nameSize + dataSize;
          }
        } catch (...) {
          side.failure = std::current_exception();
          side.failedBatch = number * kSides + static_cast<std::size_t>(&side - m_sides.data());
        }
      }
      side.madeByBatch.push_back(side.making.made.size() - before);
      batch.bytes.clear();
      batch.sizes.clear();
      std::lock_guard lock(m_mutex);
      m_spare.push_back(std::move(batch));
    }
  }

  Take m_take;
  Batch m_filling;
  std::size_t m_batches = 0;  // handed over so far
  std::mutex m_mutex;
  std::vector<Batch> m_spare;
  bool m_closed = false;
  // The threads' own, read here once they are joined.
  std::array<Side, kSides> m_sides;
};

// A field's rows of the value index, which come by value: the distinct values it
// holds, each once, and each document's value by its number. The index keeps too
// little of some values to give them back exactly (a double, a timestamp's parts, an
// unindexed kind): each of those documents has a value of its own, to be decoded.
struct IndexedValues {
  struct Known {
    Value value;
    std::int64_t doc = 0;  // the document to decode, when the index cannot tell
    bool decode = false;
    std::optional<Map> data;  // {field: value}, made once and shared by its documents
  };
  std::vector<Known> values;
  std::vector<std::pair<std::int64_t, std::uint32_t>> docs;  // row id, value number
  std::vector<std::int64_t> rows;  // read to count only: how many rows each value has, in place of docs

  void read(platform::sqlite::Database& db, std::int64_t coll, const QString& field, std::size_t expected,
            bool countOnly = false) {
    values.clear();
    docs.clear();
    rows.clear();
    // A count needs no list of documents: a collection's worth of them, made and
    // freed at each count, was most of the memory a count touched.
    if (!countOnly) docs.reserve(expected);
    m_last = Last{};
    if (countOnly) {
      count(db, coll, field);
      return;
    }
    Statement s = db.prepare("SELECT doc, rank, value FROM field_index WHERE coll = ? AND name = ?");
    s.bind(1, coll).bind(2, field);
    while (s.step()) take(s, false);
  }

 private:
  // Whether the rows of a rank hold values of one SQLite type that the index gives
  // back exactly, which SQLite compares exactly: null, booleans, texts, bytes and
  // references. Numbers are not (an integer and a double may be equal), nor the
  // kinds the index keeps too little of.
  static bool exactRank(std::int64_t rank) { return rank == 0 || rank == 1 || rank == 4 || rank == 5 || rank == 6; }

  // A value as the index holds it (an integer, bytes or a text), copied out of its row.
  struct Held {
    int type = SQLITE_INTEGER;
    std::int64_t integer = 0;
    QByteArray bytes;
    static Held at(Statement& s, int column) {
      Held held{s.columnType(column), 0, {}};
      if (held.type == SQLITE_INTEGER) {
        held.integer = s.columnInt(column);
      } else {
        const std::string_view raw = s.columnView(column);
        held.bytes = QByteArray(raw.data(), static_cast<qsizetype>(raw.size()));
      }
      return held;
    }
    void bindTo(Statement& s, int at) const {
      if (type == SQLITE_INTEGER) {
        s.bind(at, integer);
      } else if (type == SQLITE_BLOB) {
        s.bindBlob(at, bytes);
      } else {
        s.bindText(at, bytes);
      }
    }
  };

  // Counts the field's documents by value. Of a rank whose values are exact, each
  // value's rows are counted by SQLite, which steps over them without handing each
  // one over (most of the time of a count of a large collection's few values);
  // then the next value is sought. Other ranks' rows are taken one by one.
  void count(platform::sqlite::Database& db, std::int64_t coll, const QString& field) {
    Statement firstOfRank = db.prepare(
        "SELECT rank, value FROM field_index WHERE coll = ? AND name = ? AND rank >= ? ORDER BY rank, value LIMIT 1");
    Statement nextInRank = db.prepare(
        "SELECT value FROM field_index WHERE coll = ? AND name = ? AND rank = ? AND value > ? ORDER BY value LIMIT 1");
    Statement rowsOfValue =
        db.prepare("SELECT count(*) FROM field_index WHERE coll = ? AND name = ? AND rank = ? AND value = ?");
    Statement rowsOfRank = db.prepare("SELECT doc, rank, value FROM field_index WHERE coll = ? AND name = ? AND rank = ?");
    for (std::int64_t from = 0;;) {
      firstOfRank.rewind().bind(1, coll).bind(2, field).bind(3, from);
      if (!firstOfRank.step()) return;
      const std::int64_t rank = firstOfRank.columnInt(0);
      from = rank + 1;
      if (!exactRank(rank)) {
        rowsOfRank.rewind().bind(1, coll).bind(2, field).bind(3, rank);
        while (rowsOfRank.step()) take(rowsOfRank, true);
        continue;
      }
      for (Held value = Held::at(firstOfRank, 1);;) {
        rowsOfValue.rewind().bind(1, coll).bind(2, field).bind(3, rank);
        value.bindTo(rowsOfValue, 4);
        const std::int64_t n = rowsOfValue.step() ? rowsOfValue.columnInt(0) : 0;
        const std::string_view raw(value.bytes.constData(), static_cast<std::size_t>(value.bytes.size()));
        values.push_back(Known{exactValue(rank, value.integer, raw), 0, false, std::nullopt});
        rows.push_back(n);
        nextInRank.rewind().bind(1, coll).bind(2, field).bind(3, rank);
        value.bindTo(nextInRank, 4);
        if (!nextInRank.step()) break;
        value = Held::at(nextInRank, 0);
      }
    }
  }

  // A value of a rank the index gives back exactly (see `take`).
  static Value exactValue(std::int64_t rank, std::int64_t integer, std::string_view raw) {
    switch (rank) {
      case 1: return Value(integer != 0);
      case 2: return Value(integer);
      case 4: return Value(nameText(raw));
      case 5: return Value::bytes(QByteArray(raw.data(), static_cast<qsizetype>(raw.size())));
      case 6: return Value::reference(nameText(raw));
      default: return Value();
    }
  }

  // One row (doc, rank, value): a new value when it differs from the last row's, or
  // one of its own to decode when the index cannot give it back exactly.
  void take(Statement& s, bool countOnly) {
    const std::int64_t doc = s.columnInt(0);
    const std::int64_t rank = s.columnInt(1);
    const int type = s.columnType(2);
    const bool exact = exactRank(rank) || (rank == 2 && type == SQLITE_INTEGER);
    if (!exact) {
      values.push_back(Known{Value(), doc, true, std::nullopt});
      m_last.rank = -1;
    } else {
      const bool integral = type == SQLITE_INTEGER;
      const std::string_view raw = integral ? std::string_view() : s.columnView(2);
      const std::int64_t integer = integral ? s.columnInt(2) : 0;
      const Held& last = m_last.value;
      const bool same = rank == m_last.rank && type == last.type &&
                        (integral ? integer == last.integer
                                  : last.bytes.size() == static_cast<qsizetype>(raw.size()) &&
                                        std::memcmp(last.bytes.constData(), raw.data(), raw.size()) == 0);
      if (!same) {
        values.push_back(Known{exactValue(rank, integer, raw), 0, false, std::nullopt});
        m_last = Last{rank, Held{type, integer, QByteArray(raw.data(), static_cast<qsizetype>(raw.size()))}};
      }
    }
    if (countOnly) {
      rows.resize(values.size());
      ++rows.back();
    } else {
      docs.emplace_back(doc, static_cast<std::uint32_t>(values.size() - 1));
    }
  }

  // The last row's value, which the next row is compared with.
  struct Last {
    std::int64_t rank = -1;
    Held value;
  };
  Last m_last;
};

}  // namespace

// From this many documents (as last read) a read splits its scans over two connections.
constexpr std::size_t kScanBesideFrom = 20000;

// No value: the document does not have the field.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

bool EmbeddedEngine::scanBeside(const std::function<void(platform::sqlite::Database&)>& beside,
                                const std::function<void()>& here) {
  // Both connections read in a transaction; the second one's rows count only when
  // both saw the same state (the change counter, which every write moves on).
  std::int64_t besideState = -1;
  std::exception_ptr besideError;
  const std::int64_t state = changeCounter(m_db);
  {
    std::jthread helper([&] {
      try {
        platform::sqlite::Database& db = helperConnection();
        db.readTransaction([&] {
          besideState = changeCounter(db);
          beside(db);
        });
      } catch (...) {
        besideError = std::current_exception();
      }
    });
    here();
  }
  return !besideError && besideState == state;
}

std::optional<std::vector<DocumentSnapshot>> EmbeddedEngine::projectFromIndex(const QuerySpec& query,
                                                                              std::int64_t coll) {
  // One top-level field, every document of the collection (or those that have the
  // field, in its order): the value index holds each document's value of it.
  if (!query.select || query.select->size() != 1 || !query.filters.empty()) return std::nullopt;
  const QString& field = query.select->front();
  if (field.contains(u'.')) return std::nullopt;
  if (query.orderBy && query.orderBy->field != field) return std::nullopt;

  // Documents that hold one value share it: each document points at its value, and
  // the values, few, stay in the cache while the documents are looked up at random.
  IndexedValues indexed;
  auto& values = indexed.values;
  auto& docs = indexed.docs;
  const std::size_t expected = std::min<std::size_t>(m_sizeHints->get(coll), 1u << 20);
  auto readIndexRows = [&](platform::sqlite::Database& db) { indexed.read(db, coll, field, expected); };

  // The documents' names from the (coll, name) index alone, in identifier order,
  // as the cloud store returns a collection.
  const bool everyDocument = !query.orderBy;
  const bool cut = everyDocument && query.limit;
  std::vector<std::pair<std::int64_t, QString>> named;
  auto readNames = [&] {
    named.reserve(expected);
    Statement s = m_db.prepare("SELECT id, name FROM documents WHERE coll = ? ORDER BY name");
    s.bind(1, coll);
    while (s.step()) {
      if (cut && named.size() >= static_cast<std::size_t>(*query.limit)) break;
      named.emplace_back(s.columnInt(0), ownText(s.columnView(1)));
    }
  };

  // A large collection reads its index rows on a second connection while this one
  // reads the names: each scan takes about as long as the other.
  auto readRows = [&] {
    if (expected < kScanBesideFrom) {
      readIndexRows(m_db);
      readNames();
    } else if (!scanBeside(readIndexRows, readNames)) {
      readIndexRows(m_db);
    }
  };

  std::vector<DocumentSnapshot> result;
  auto readAll = [&] {
    readRows();
    const FieldSelection selection(*query.select);
    auto valueOf = [&](std::uint32_t number) -> const Map* {
      IndexedValues::Known& k = values[number];
      if (k.data) return &*k.data;
      if (!k.decode) {
        k.data.emplace();
        k.data->append(field, std::move(k.value));
        return &*k.data;
      }
      Statement blobOf = m_db.prepare("SELECT data FROM documents WHERE id = ?");
      blobOf.bind(1, k.doc);
      if (!blobOf.step()) return nullptr;
      const std::string_view blob = blobOf.columnView(0);
      Map m = decodeFields(blob.data(), static_cast<qsizetype>(blob.size()), selection, &m_keys);
      if (m.isEmpty()) return nullptr;
      k.data = std::move(m);
      return &*k.data;
    };

    // Row identifiers of one collection are mostly close together: a table indexed
    // by them finds each document's value, else a sorted list does.
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    std::int64_t highest = std::numeric_limits<std::int64_t>::min();
    for (const auto& d : docs) {
      lowest = std::min(lowest, d.first);
      highest = std::max(highest, d.first);
    }
    const bool dense = !docs.empty() && static_cast<std::uint64_t>(highest - lowest) < 4 * docs.size() + 1024;
    // Documents are looked up in name order, at random in the table: with few values
    // (the usual case) a byte per document keeps the table within the processor's cache.
    const bool fewValues = values.size() < 255;
    std::vector<std::uint8_t> smallPositions;
    std::vector<std::uint32_t> positions;
    if (dense) {
      const std::size_t span = static_cast<std::size_t>(highest - lowest) + 1;
      if (fewValues) {
        smallPositions.assign(span, 0);
        for (const auto& [doc, number] : docs)
          smallPositions[static_cast<std::size_t>(doc - lowest)] = static_cast<std::uint8_t>(number + 1);
      } else {
        positions.assign(span, 0);
        for (const auto& [doc, number] : docs) positions[static_cast<std::size_t>(doc - lowest)] = number + 1;
      }
    } else {
      std::sort(docs.begin(), docs.end());
    }
    auto lookup = [&](std::int64_t doc) -> const Map* {
      if (docs.empty() || doc < lowest || doc > highest) return nullptr;
      if (dense) {
        const std::size_t slot = static_cast<std::size_t>(doc - lowest);
        const std::uint32_t at = fewValues ? smallPositions[slot] : positions[slot];
        return at ? valueOf(at - 1) : nullptr;
      }
      auto it = std::lower_bound(docs.begin(), docs.end(), std::make_pair(doc, std::uint32_t(0)));
      return it != docs.end() && it->first == doc ? valueOf(it->second) : nullptr;
    };

    result.reserve(named.size());
    for (auto& [doc, name] : named) {
      const Map* data = lookup(doc);
      if (!data && !everyDocument) continue;
      result.emplace_back(query.collectionPath, std::move(name), std::optional<Map>(data ? *data : Map()));
    }
    named = {};
  };
  // One snapshot of the collection for every statement, the documents decoded too.
  if (m_db.inTransaction()) {
    readAll();
  } else {
    m_db.readTransaction(readAll);
  }
  if (everyDocument && !query.limit) m_sizeHints->set(coll, result.size());
  if (query.orderBy) sortFound(query, result);
  return result;
}

std::optional<std::vector<ProjectionCount>> EmbeddedEngine::countFromIndex(const QuerySpec& query,
                                                                           std::int64_t coll) {
  // Up to four top-level fields over the whole collection: the value index holds
  // every document's values of them, so no document is read, nor its name.
  constexpr std::size_t kMaxFields = 4;
  const std::vector<QString>& fields = *query.select;
  if (!query.filters.empty() || query.orderBy || query.limit || fields.empty() || fields.size() > kMaxFields)
    return std::nullopt;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].contains(u'.') || std::find(fields.begin(), fields.begin() + static_cast<long>(i), fields[i]) !=
                                        fields.begin() + static_cast<long>(i))
      return std::nullopt;
  }

  std::vector<ProjectionCount> counts;
  auto countAll = [&] {
    std::int64_t total = 0;
    auto countDocuments = [&](platform::sqlite::Database& db) {
      Statement s = db.prepare("SELECT count(*) FROM documents WHERE coll = ?");
      s.bind(1, coll);
      total = s.step() ? s.columnInt(0) : 0;
    };
    const std::size_t expected = std::min<std::size_t>(m_sizeHints->get(coll), 1u << 20);
    std::vector<IndexedValues> indexed(fields.size());
    auto readIndexRows = [&] {
      for (std::size_t i = 0; i < fields.size(); ++i)
        indexed[i].read(m_db, coll, fields[i], expected, fields.size() == 1);
    };
    // A large collection is counted on a second connection while this one reads the
    // index rows.
    if (expected < kScanBesideFrom) {
      countDocuments(m_db);
      readIndexRows();
    } else if (!scanBeside(countDocuments, readIndexRows)) {
      countDocuments(m_db);
    }

    // The values the index cannot give back exactly are decoded from their documents.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const FieldSelection selection({fields[i]});
      for (IndexedValues::Known& k : indexed[i].values) {
        if (!k.decode) continue;
        Statement blobOf = m_db.prepare("SELECT data FROM documents WHERE id = ?");
        blobOf.bind(1, k.doc);
        if (!blobOf.step()) continue;
        const std::string_view blob = blobOf.columnView(0);
        const Map m = decodeFields(blob.data(), static_cast<qsizetype>(blob.size()), selection, &m_keys);
        if (const Value* v = m.find(fields[i])) k.value = *v;
      }
    }

    auto fieldsOf = [&](const std::array<std::uint32_t, kMaxFields>& numbers) {
      Map m;
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (numbers[i] != kNone) m.append(fields[i], indexed[i].values[numbers[i]].value);
      return m;
    };
    std::int64_t withSome = 0;
    if (fields.size() == 1) {
      const std::vector<std::int64_t>& perValue = indexed[0].rows;
      for (std::uint32_t n = 0; n < perValue.size(); ++n) {
        if (perValue[n] == 0) continue;
        counts.push_back(ProjectionCount{fieldsOf({n}), perValue[n]});
        withSome += perValue[n];
      }
    } else {
      // Each document's values, gathered by document.
      struct Entry {
        std::int64_t doc;
        std::uint32_t field;
        std::uint32_t number;
      };
      std::vector<Entry> entries;
      for (std::size_t i = 0; i < fields.size(); ++i)
        for (const auto& [doc, number] : indexed[i].docs)
          entries.push_back(Entry{doc, static_cast<std::uint32_t>(i), number});
      std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.doc < b.doc; });
      std::map<std::array<std::uint32_t, kMaxFields>, std::int64_t> perCombination;
      for (std::size_t at = 0; at < entries.size();) {
        std::array<std::uint32_t, kMaxFields> numbers;
        numbers.fill(kNone);
        const std::int64_t doc = entries[at].doc;
        for (; at < entries.size() && entries[at].doc == doc; ++at) numbers[entries[at].field] = entries[at].number;
        ++perCombination[numbers];
        ++withSome;
      }
      for (const auto& [numbers, n] : perCombination) counts.push_back(ProjectionCount{fieldsOf(numbers), n});
    }
    if (total > withSome) counts.push_back(ProjectionCount{Map(), total - withSome});
    m_sizeHints->set(coll, static_cast<std::size_t>(total));
  };
  // One snapshot of the collection for every statement.
  if (m_db.inTransaction()) {
    countAll();
  } else {
    m_db.readTransaction(countAll);
  }
  // Decoded values may equal each other.
  return mergeCounts(std::move(counts), fields);
}

std::vector<ProjectionCount> EmbeddedEngine::countDistinct(const QuerySpec& counted) {
  // The query names its fields (Query::countDistinct checks it).
  std::optional<std::vector<ProjectionCount>> fromIndex = guarded([&] {
    const std::int64_t coll = collectionId(counted.collectionPath, false);
    if (coll == 0) return std::optional<std::vector<ProjectionCount>>(std::vector<ProjectionCount>{});
    return countFromIndex(counted, coll);
  });
  if (fromIndex) return std::move(*fromIndex);
  return countByFields(query(counted), *counted.select);
}

std::vector<DocumentSnapshot> EmbeddedEngine::query(const QuerySpec& query) {
  // The cloud store refuses a filter on a text or bytes too long to index.
  for (const Filter& f : query.filters) {
    const qsizetype size = f.value.kind() == Value::Kind::String ? f.value.toString().toUtf8().size()
                           : f.value.kind() == Value::Kind::Bytes ? f.value.toBytes().size()
                                                                 : 0;
    if (size >= kMaxQueryValueBytes)
      throw invalidArgument(QStringLiteral("value for %1 is too large to be used in a query").arg(f.field));
  }
  return guarded([&] {
    std::vector<DocumentSnapshot> result;
    const std::int64_t coll = collectionId(query.collectionPath, false);
    if (coll == 0) return result;
    if (auto projected = projectFromIndex(query, coll)) return std::move(*projected);

    // The value index answers the equality filters on top-level fields: the rows of
    // one filter name the documents to read; those of several are intersected
    // first, so only documents that pass every one of them are read. Without such a
    // filter the query reads the documents that have the filtered or ordered field,
    // else the whole collection. Filters the index cannot decide alone are checked
    // on each candidate, reading only their fields.
    constexpr std::size_t kMaxIntersected = 4;
    std::vector<std::pair<QString, IndexEntry>> indexed;
    std::vector<const Filter*> toCheck;
    for (const Filter& f : query.filters) {
      if (indexed.size() < kMaxIntersected && !f.field.contains(u'.')) {
        IndexEntry e = indexEntry(f.value);
        if (e.indexable()) {
          indexed.emplace_back(f.field, std::move(e));
          if (decidedByIndex(f.value)) continue;
        }
      }
      toCheck.push_back(&f);
    }
    QString presenceField;
    if (indexed.empty()) {
      if (!query.filters.empty()) {
        presenceField = query.filters.front().field.section(u'.', 0, 0);
      } else if (query.orderBy) {
        presenceField = query.orderBy->field.section(u'.', 0, 0);
      }
    }

    // Found documents come in identifier order after the ordering, as the cloud
    // store returns them. A whole collection read without an ordering or a limit
    // comes in storage order instead, which reads the table sequentially and needs
    // no sort.
    const bool plainScan = indexed.empty() && presenceField.isEmpty();
    const bool byName = !query.orderBy && query.limit;
    const bool intersected = indexed.size() > 1;
    std::string sql;
    if (intersected) {
      // The intersection's few documents, each looked up by its row.
      sql = "SELECT name, data FROM documents WHERE id = ?1";
    } else if (!indexed.empty()) {
      sql = "SELECT d.name, d.data FROM field_index f JOIN documents d ON d.id = f.doc "
            "WHERE f.coll = ?1 AND f.name = ?2 AND f.rank = ?3 AND f.value = ?4";
    } else if (!presenceField.isEmpty()) {
      sql = "SELECT d.name, d.data FROM field_index f0 JOIN documents d ON d.id = f0.doc "
            "WHERE f0.coll = ?1 AND f0.name = ?2";
    } else if (byName) {
      // Identifiers compare as UTF-8 bytes, which is code point order.
      sql = "SELECT name, data FROM documents WHERE coll = ?1 ORDER BY name LIMIT " + std::to_string(*query.limit);
    } else {
      sql = "SELECT name, data FROM documents INDEXED BY documents_by_coll WHERE coll = ?1";
    }

    // A projection decodes only its fields, plus the one the ordering looks at.
    std::optional<FieldSelection> wanted;
    std::optional<FieldSelection> decoded;
    if (query.select) {
      wanted.emplace(*query.select);
      decoded = wanted;
      bool extra = false;
      if (query.orderBy) {
        decoded->add(query.orderBy->field);
        extra = true;
      }
      if (!extra) wanted.reset();
    }

    std::optional<FieldSelection> checked;
    if (!toCheck.empty()) {
      checked.emplace(std::vector<QString>{});
      for (const Filter* f : toCheck) checked->add(f->field);
    }

    // The last size of a whole collection read: the next one reserves it at once.
    if (plainScan && !byName) result.reserve(std::min<std::size_t>(m_sizeHints->get(coll), 1u << 20));

    auto readFound = [&] {
      Statement s = m_db.prepare(sql);
      // Reads only what stays the same during the read: the pipe's threads run it too.
      auto make = [&](std::string_view name, std::string_view blob, RowPipe::Making& making) {
        if (checked) {
          // Most candidates fail a filter: look at the filtered fields alone first.
          const Map probe = decodeFields(blob.data(), static_cast<qsizetype>(blob.size()), *checked, making.keys);
          const bool pass = std::all_of(toCheck.begin(), toCheck.end(), [&](const Filter* f) {
            const Value* v = lookupField(probe, f->field);
            return v && Value::storeEquals(*v, f->value);
          });
          if (!pass) return;
        }
        Map data = decoded ? decodeFields(blob.data(), static_cast<qsizetype>(blob.size()), *decoded, making.keys)
                           : decodeMap(blob.data(), static_cast<qsizetype>(blob.size()), making.keys);
        if (query.orderBy && !lookupField(data, query.orderBy->field)) return;
        making.made.emplace_back(making.collection, ownText(name), std::optional<Map>(std::move(data)));
      };
      RowPipe::Making here{&m_keys, query.collectionPath, std::move(result)};
      auto take = [&](std::string_view name, std::string_view blob) { make(name, blob, here); };
      if (intersected) {
        for (const std::int64_t id : docsWithEvery(m_db, coll, indexed)) {
          s.rewind().bind(1, id);
          if (s.step()) take(s.columnView(0), s.columnView(1));
        }
        result = std::move(here.made);
        return;
      }
      s.bind(1, coll);
      if (!indexed.empty()) {
        s.bind(2, indexed.front().first);
        bindEntry(s, 3, indexed.front().second);
      } else if (!presenceField.isEmpty()) {
        s.bind(2, presenceField);
      }
      // A long read without filters to check hands its rows over to the pipe's
      // threads, which alone use the key caches until they are done.
      std::size_t rows = 0;
      while (s.step()) {
        if (checked || rows < RowPipe::kRowsAlone) {
          take(s.columnView(0), s.columnView(1));
          ++rows;
          continue;
        }
        RowPipe pipe(make, query.collectionPath, {&m_keys, &m_sideKeys}, here.made.capacity());
        do {
          pipe.add(s.columnView(0), s.columnView(1));
        } while (s.step());
        pipe.finish(here.made);
        break;
      }
      result = std::move(here.made);
    };
    // The intersection and the documents it names come from one snapshot.
    if (intersected && !m_db.inTransaction()) {
      m_db.readTransaction(readFound);
    } else {
      readFound();
    }

    if (plainScan && !byName) m_sizeHints->set(coll, result.size());
    if (!plainScan) sortFound(query, result);

    if (wanted) {
      for (DocumentSnapshot& snap : result)
        snap = DocumentSnapshot(query.collectionPath, snap.id(), wanted->project(snap.data()));
    }
    return result;
  });
}

std::vector<ReadResult> EmbeddedEngine::getAll(const std::vector<Read>& reads) {
  std::vector<ReadResult> results(reads.size());
  auto readEach = [&] {
    for (std::size_t i = 0; i < reads.size(); ++i) {
      if (reads[i].query) {
        results[i].documents = query(*reads[i].query);
      } else {
        results[i].document = get(reads[i].documentPath);
      }
    }
  };
  // One state for all of them (inside a caller's transaction, the caller's).
  guarded([&] { m_db.readTransaction(readEach); });
  return results;
}

std::vector<DocumentSnapshot> EmbeddedEngine::listDocuments(const QString& collectionPath, int pageSize,
                                                            const QString& after) {
  return guarded([&] {
    std::vector<DocumentSnapshot> result;
    const std::int64_t coll = collectionId(collectionPath, false);
    if (coll == 0) return result;
    Statement s = m_db.prepare("SELECT name, data FROM documents WHERE coll = ? AND name > ? ORDER BY name LIMIT ?");
    s.bind(1, coll).bind(2, after).bind(3, pageSize);
      while (s.step()) {
      const std::string_view blob = s.columnView(1);
      result.emplace_back(collectionPath, ownText(s.columnView(0)),
                          std::optional<Map>(decodeMap(blob.data(), static_cast<qsizetype>(blob.size()), &m_keys)));
    }
    return result;
  });
}

namespace {

// One value-index row a commit adds (+1) or takes away (-1).
struct IndexChange {
  std::int64_t coll;
  QByteArray field;  // UTF-8
  IndexEntry entry;
  std::int64_t doc;
  int delta;
};

// Orders rows as the index's key mostly does, so that a commit's rows reach the
// index's pages in order; equal rows come together and their changes add up.
bool indexRowLess(const IndexChange& a, const IndexChange& b) {
  if (a.coll != b.coll) return a.coll < b.coll;
  if (const int c = a.field.compare(b.field)) return c < 0;
  if (a.entry.rank != b.entry.rank) return a.entry.rank < b.entry.rank;
  if (a.entry.type != b.entry.type) return a.entry.type < b.entry.type;
  switch (a.entry.type) {
    case IndexEntry::Type::Integer:
      if (a.entry.integer != b.entry.integer) return a.entry.integer < b.entry.integer;
      break;
    case IndexEntry::Type::Real:
      // Equal bits are one row (as the index's equality has it); any order otherwise.
      if (const int c = std::memcmp(&a.entry.real, &b.entry.real, sizeof(double))) return c < 0;
      break;
    default:
      if (const int c = a.entry.bytes.compare(b.entry.bytes)) return c < 0;
      break;
  }
  return a.doc < b.doc;
}

bool sameIndexRow(const IndexChange& a, const IndexChange& b) {
  return a.coll == b.coll && a.doc == b.doc && a.field == b.field && a.entry == b.entry;
}

// Notes the value-index rows that change from `before` to `after`.
void noteIndexChanges(std::vector<IndexChange>& changes, std::int64_t coll, std::int64_t doc, const Map* before,
                      const Map* after) {
  // Only the rows that change are written: a merge that rewrites the same values
  // leaves the index alone.
  auto entryOf = [](const Map* m, const QString& key) -> std::optional<IndexEntry> {
    if (!m) return std::nullopt;
    const Value* v = m->find(key);
    if (!v) return std::nullopt;
    return indexEntry(*v);
  };
  if (before) {
    for (std::size_t i = 0; i < before->size(); ++i) {
      const QString& key = before->keyAt(i);
      IndexEntry old = indexEntry(before->valueAt(i));
      if (entryOf(after, key) == old) continue;
      changes.push_back(IndexChange{coll, key.toUtf8(), std::move(old), doc, -1});
    }
  }
  if (after) {
    for (std::size_t i = 0; i < after->size(); ++i) {
      const QString& key = after->keyAt(i);
      IndexEntry fresh = indexEntry(after->valueAt(i));
      if (entryOf(before, key) == fresh) continue;
      changes.push_back(IndexChange{coll, key.toUtf8(), std::move(fresh), doc, +1});
    }
  }
}

// Writes the noted rows.
void writeIndexChanges(platform::sqlite::Database& db, std::vector<IndexChange>& changes) {
  // A commit's index rows are written together at its end, in the index's order:
  // each row's page is then at hand for the next, instead of one seek across the
  // whole index per row. Rows that a later write of the same commit takes back (a
  // document written twice, or removed and made again) cancel out.
  std::sort(changes.begin(), changes.end(), indexRowLess);
  Statement insert = db.prepare("INSERT INTO field_index (coll, name, rank, value, doc) VALUES (?, ?, ?, ?, ?)");
  Statement remove =
      db.prepare("DELETE FROM field_index WHERE coll = ? AND name = ? AND rank = ? AND value = ? AND doc = ?");
  for (std::size_t at = 0; at < changes.size();) {
    const IndexChange& row = changes[at];
    int delta = 0;
    std::size_t next = at;
    for (; next < changes.size() && sameIndexRow(changes[next], row); ++next) delta += changes[next].delta;
    if (delta != 0) {
      Statement& s = delta > 0 ? insert : remove;
      s.rewind();
      s.bind(1, row.coll).bindText(2, row.field);
      bindEntry(s, 3, row.entry);
      s.bind(5, row.doc);
      s.run();
    }
    at = next;
  }
}

}  // namespace

void EmbeddedEngine::applyWrites(const std::vector<Write>& writes) {
  Statement seq = m_db.prepare("UPDATE meta SET value = value + 1 WHERE key = 'change_seq' RETURNING value");
  if (!seq.step()) throw storeError(codes::internal, QStringLiteral("The local database has no change counter."));
  const std::int64_t version = seq.columnInt(0);
  seq.run();
  const Timestamp now = Timestamp::now();
  const std::int64_t nowUs = now.toMicroseconds();
  std::vector<IndexChange> indexChanges;
  indexChanges.reserve(writes.size() * 10);

  for (const Write& w : writes) {
    const auto [parent, name] = splitDocumentPath(w.path);
    const bool removing = w.op == Write::Op::Delete;
    const std::int64_t coll = collectionId(parent, !removing);
    std::optional<Stored> stored = readStored(coll, name);
    std::optional<Map> after = applyWrite(w, stored ? std::optional<Map>(stored->data) : std::nullopt, now);

    if (!after) {
      if (!stored) continue;
      noteIndexChanges(indexChanges, coll, stored->rowId, &stored->data, nullptr);
      m_db.prepare("DELETE FROM documents WHERE id = ?").bind(1, stored->rowId).run();
      continue;
    }
    const QByteArray blob = encodeMap(*after);
    if (stored) {
      m_db.prepare("UPDATE documents SET data = ?, version = ?, updated_us = ? WHERE id = ?")
          .bindBlob(1, blob)
          .bind(2, version)
          .bind(3, nowUs)
          .bind(4, stored->rowId)
          .run();
      noteIndexChanges(indexChanges, coll, stored->rowId, &stored->data, &*after);
    } else {
      m_db.prepare(
              "INSERT INTO documents (coll, name, data, version, created_us, updated_us) VALUES (?, ?, ?, ?, ?, ?)")
          .bind(1, coll)
          .bind(2, name)
          .bindBlob(3, blob)
          .bind(4, version)
          .bind(5, nowUs)
          .bind(6, nowUs)
          .run();
      noteIndexChanges(indexChanges, coll, m_db.lastInsertRowId(), nullptr, &*after);
    }
  }
  writeIndexChanges(m_db, indexChanges);
}

void EmbeddedEngine::commit(const std::vector<Write>& writes) {
  if (writes.empty()) return;
  guarded([&] {
    try {
      m_db.writeTransaction([&] { applyWrites(writes); });
    } catch (...) {
      m_collections.clear();
      throw;
    }
  });
}

DocumentSnapshot EmbeddedEngine::transactionGet(QHash<QString, std::int64_t>& readVersions, const QString& path) {
  return guarded([&] {
    const auto [parent, name] = splitDocumentPath(path);
    std::optional<Stored> stored = readStored(collectionId(parent, false), name);
    readVersions.insert(path, stored ? stored->version : 0);
    return DocumentSnapshot(path, stored ? std::optional<Map>(std::move(stored->data)) : std::nullopt);
  });
}

void EmbeddedEngine::commitTransaction(const QHash<QString, std::int64_t>& readVersions,
                                       const std::vector<Write>& writes) {
  guarded([&] {
    try {
      m_db.writeTransaction([&] {
        // Under the write lock: every document read must still be as it was read.
        for (auto it = readVersions.cbegin(); it != readVersions.cend(); ++it) {
          const auto [parent, name] = splitDocumentPath(it.key());
          const std::optional<Stored> now = readStored(collectionId(parent, false), name);
          if ((now ? now->version : 0) != it.value()) {
            throw storeError(codes::aborted, QStringLiteral("Transaction contention on %1.").arg(it.key()));
          }
        }
        if (!writes.empty()) applyWrites(writes);
      });
    } catch (...) {
      m_collections.clear();
      throw;
    }
  });
}

}  // namespace store::embedded
