#pragma once

#include <QHash>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/sqlite/sqlite_db.h"
#include "platform/store/embedded/value_codec.h"
#include "platform/store/store_types.h"

namespace store::embedded {

// How many documents each collection held when last read or counted whole: the next read
// reserves as much at once, and a large one reads in parallel. Shared by the engines
// of one store, whichever thread runs them.
class SizeHints {
 public:
  std::size_t get(std::int64_t collection) const {
    std::lock_guard lock(m_mutex);
    return m_sizes.value(collection);
  }
  void set(std::int64_t collection, std::size_t size) {
    std::lock_guard lock(m_mutex);
    m_sizes.insert(collection, size);
  }

 private:
  mutable std::mutex m_mutex;
  QHash<std::int64_t, std::size_t> m_sizes;
};

// The embedded store's SQL on one connection of its own. Not thread-safe: one
// thread at a time (the store's writer, or the reader that owns it) uses it.
class EmbeddedEngine {
 public:
  // Opens a connection to the database file, whose schema is already up to date.
  explicit EmbeddedEngine(const QString& path, std::shared_ptr<SizeHints> hints = std::make_shared<SizeHints>());
  ~EmbeddedEngine();

  DocumentSnapshot get(const QString& path);
  std::vector<DocumentSnapshot> query(const QuerySpec& query);
  // The query's documents counted by the values of its selected fields.
  std::vector<ProjectionCount> countDistinct(const QuerySpec& query);
  // Each read in turn, from one state of the database.
  std::vector<ReadResult> getAll(const std::vector<Read>& reads);
  // Applies every write or none, in one SQLite transaction.
  void commit(const std::vector<Write>& writes);
  std::vector<DocumentSnapshot> listDocuments(const QString& collectionPath, int pageSize, const QString& after);

  // The engine's connection, for work that runs on the store's worker beside it.
  platform::sqlite::Database& connection() { return m_db; }

  // Reads of a transaction record the version they saw (0: the document did not
  // exist); the commit applies its writes only if every version is unchanged.
  DocumentSnapshot transactionGet(QHash<QString, std::int64_t>& readVersions, const QString& path);
  void commitTransaction(const QHash<QString, std::int64_t>& readVersions, const std::vector<Write>& writes);

 private:
  struct Stored {
    std::int64_t rowId = 0;
    std::int64_t version = 0;
    Map data;
  };

  std::int64_t collectionId(const QString& path, bool create);
  // A one-field projection served from the value index, without reading the
  // documents; nothing when the query is not of that shape.
  std::optional<std::vector<DocumentSnapshot>> projectFromIndex(const QuerySpec& query, std::int64_t coll);
  // Counts from the value index alone, without reading the documents; nothing when
  // the query is not of that shape.
  std::optional<std::vector<ProjectionCount>> countFromIndex(const QuerySpec& query, std::int64_t coll);
  // A second connection, for a scan that runs beside one of this connection's.
  platform::sqlite::Database& helperConnection();
  // Runs `beside` on the second connection while `here` runs on this one, which is
  // in a read transaction; false when `beside` failed or read another state, and
  // must be run here again.
  bool scanBeside(const std::function<void(platform::sqlite::Database&)>& beside, const std::function<void()>& here);
  std::optional<Stored> readStored(std::int64_t coll, const QString& name);
  void applyWrites(const std::vector<Write>& writes);

  platform::sqlite::Database m_db;
  std::unique_ptr<platform::sqlite::Database> m_helper;
  QHash<QString, std::int64_t> m_collections;
  std::shared_ptr<SizeHints> m_sizeHints;
  KeyCache m_keys;
  // The second thread's of a long read that decodes beside this one's (see query()).
  KeyCache m_sideKeys;
};

}  // namespace store::embedded
