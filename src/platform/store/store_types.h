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

  const QString& path() const { return m_path; }
  QString id() const;
  bool exists() const { return m_data.has_value(); }
  // The fields; an empty map when the document does not exist.
  const Map& data() const;
  // A field's value; null when the document or the field is missing.
  Value get(const QString& field) const;

 private:
  QString m_path;
  std::optional<Map> m_data;
};

// What a back end keeps for one running transaction.
class TransactionContext {
 public:
  virtual ~TransactionContext() = default;
};

}  // namespace store
