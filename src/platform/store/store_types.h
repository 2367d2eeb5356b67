#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/store/value.h"

namespace store {

enum class Direction { Ascending, Descending };

struct SetOptions {
  // Replace only the written keys, merging nested maps key by key; an empty map
  // written with merge replaces the stored one.
  bool merge = false;
};

// An equality filter: documents whose `field` equals `value` as the store compares.
struct Filter {
  QString field;
  Value value;
};

struct OrderBy {
  QString field;
  Direction direction = Direction::Ascending;
};

struct QuerySpec {
  QString collectionPath;
  std::vector<Filter> filters;
  std::optional<OrderBy> orderBy;
  std::optional<int> limit;
  // The fields to return, as field paths; absent returns every field. A returned
  // document holds only the selected fields it has (an empty list returns none).
  std::optional<std::vector<QString>> select;
};

// One write of a batch or a transaction.
struct Write {
  enum class Op { Set, Merge, Update, Delete };
  Op op = Op::Set;
  QString path;
  Map data;
};

// A document as read: its path, whether it exists, and its fields.
class DocumentSnapshot {
 public:
  DocumentSnapshot() = default;
  DocumentSnapshot(QString path, std::optional<Map> data);
  // A document of `collectionPath`, which every snapshot of one read shares: its
  // path is built only when asked for. A snapshot is not meant to be read from two
  // threads at once.
  DocumentSnapshot(QString collectionPath, QString id, std::optional<Map> data);

  const QString& path() const;
  QString id() const { return m_id; }
  // The identifier without a copy, valid as long as the snapshot.
  QStringView idView() const { return m_id; }
  bool exists() const { return m_data.has_value(); }
  // The fields; an empty map when the document does not exist.
  const Map& data() const;
  // A field's value; null when the document or the field is missing.
  Value get(const QString& field) const;

 private:
  QString m_collection;
  QString m_id;
  mutable QString m_path;  // built on first use when the snapshot was made from its parts
  std::optional<Map> m_data;
};

// One distinct value of a read's selected fields, and how many documents hold it.
struct ProjectionCount {
  // The selected fields these documents have, as a projection returns them; empty
  // for the documents that have none of them.
  Map fields;
  std::int64_t documents = 0;
};

// Counts documents by their values at `fields`: documents whose values there are
// exactly equal (Value::exactCompare) count together, in that order of the values.
std::vector<ProjectionCount> countByFields(const std::vector<DocumentSnapshot>& docs,
                                           const std::vector<QString>& fields);
// Adds up the counts whose values at `fields` are exactly equal, in the same order.
std::vector<ProjectionCount> mergeCounts(std::vector<ProjectionCount> counts, const std::vector<QString>& fields);

// One read of a group that the store answers together (DocumentStore::getAll): a
// document by its path, or, when a query is given, the query's documents.
struct Read {
  QString documentPath;
  std::optional<QuerySpec> query;
};

// What one read of a group found: its document, or its query's documents.
struct ReadResult {
  DocumentSnapshot document;
  std::vector<DocumentSnapshot> documents;
};

// What a back end keeps for one running transaction.
class TransactionContext {
 public:
  virtual ~TransactionContext() = default;
};

}  // namespace store
