/*
 * Implements the store client: references, queries, write batches and transactions check their
 * arguments, build plain values (QuerySpec, Write, Read) and pass them to a shared StoreBackend,
 * which does every read and commit. Query and the references never change once made; each builder
 * method copies the object and returns the copy with one more setting. Every write path checks its
 * data with checkData and builds its Write with makeWrite, so the same rules hold however a write
 * is made. Coroutines copy the backend pointer and their inputs into locals before awaiting, so
 * the task does not rely on the object that started it.
 */
#include "platform/store/document_store.h"

#include <QCoroTimer>
#include <algorithm>
#include <chrono>

#include "platform/store/ids.h"
#include "platform/store/paths.h"

namespace store {

namespace {

// The cloud store keeps no array directly inside another and no server timestamp
// inside an array; both are refused before anything is sent.
void checkValue(const Value& value, bool insideArray) {
  // An array directly inside an array is refused, but a map resets insideArray, so [{a: [1]}]
  // passes while [1, [2]] fails.
  if (value.kind() == Value::Kind::Array) {
    if (insideArray) throw invalidArgument(QStringLiteral("Nested arrays are not supported."));
    for (const Value& item : value.toArray()) checkValue(item, true);
  } else if (value.kind() == Value::Kind::Map) {
    const Map& map = value.toMap();
    for (std::size_t i = 0; i < map.size(); ++i) {
      if (map.keyAt(i).isEmpty()) throw invalidArgument(QStringLiteral("A field name must not be empty."));
      checkValue(map.valueAt(i), false);
    }
  } else if (value.kind() == Value::Kind::ServerTimestamp && insideArray) {
    throw invalidArgument(QStringLiteral("A server timestamp cannot be used inside an array."));
  }
}

// With allowDottedKeys (update), each key is also checked as a field path; for set, a key is only
// required to be non-empty and is taken literally.
void checkData(const Map& data, bool allowDottedKeys) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data.keyAt(i).isEmpty()) throw invalidArgument(QStringLiteral("A field name must not be empty."));
    if (allowDottedKeys) paths::validateFieldPath(data.keyAt(i));
    checkValue(data.valueAt(i), false);
  }
}

}  // namespace

// ---- DocumentSnapshot ----

DocumentSnapshot::DocumentSnapshot(QString path, std::optional<Map> data)
    : m_id(paths::lastSegment(path)), m_path(std::move(path)), m_data(std::move(data)) {}

// The path is not built here; path() joins collection and id on first use.
DocumentSnapshot::DocumentSnapshot(QString collectionPath, QString id, std::optional<Map> data)
    : m_collection(std::move(collectionPath)), m_id(std::move(id)), m_data(std::move(data)) {}

const QString& DocumentSnapshot::path() const {
  // Built once and kept; a snapshot with a null id keeps a null path.
  if (m_path.isNull() && !m_id.isNull()) m_path = m_collection + u'/' + m_id;
  return m_path;
}

// A static empty map lets a missing document return a reference that stays valid.
const Map& DocumentSnapshot::data() const {
  static const Map empty;
  return m_data ? *m_data : empty;
}

// A missing document and a missing field both give a default Value.
Value DocumentSnapshot::get(const QString& field) const { return m_data ? m_data->value(field) : Value(); }

// ---- Query ----

Query::Query(std::shared_ptr<StoreBackend> backend, QString collectionPath) : m_backend(std::move(backend)) {
  m_spec.collectionPath = std::move(collectionPath);
}

// Filters pile up on the copy; a server timestamp anywhere in the value is refused, since it has
// no value to compare until written.
Query Query::whereEqualTo(const QString& field, Value value) const {
  paths::validateFieldPath(field);
  if (value.containsServerTimestamp())
    throw invalidArgument(QStringLiteral("A server timestamp cannot be used in a filter."));
  Query q = *this;
  q.m_spec.filters.push_back({field, std::move(value)});
  return q;
}

Query Query::orderBy(const QString& field, Direction direction) const {
  paths::validateFieldPath(field);
  // A second orderBy fails even on the same field.
  if (m_spec.orderBy) throw invalidArgument(QStringLiteral("A query orders by one field only."));
  Query q = *this;
  q.m_spec.orderBy = OrderBy{field, direction};
  return q;
}

// A later select replaces an earlier one; an empty list is accepted.
Query Query::select(std::vector<QString> fields) const {
  for (const QString& field : fields) paths::validateFieldPath(field);
  Query q = *this;
  q.m_spec.select = std::move(fields);
  return q;
}

Query Query::limit(int count) const {
  // Zero and negative limits fail; a later limit replaces an earlier one.
  if (count <= 0) throw invalidArgument(QStringLiteral("A query limit must be positive."));
  Query q = *this;
  q.m_spec.limit = count;
  return q;
}

QCoro::Task<std::vector<DocumentSnapshot>> Query::get() const {
  auto backend = m_backend;
  QuerySpec spec = m_spec;
  co_return co_await backend->runQuery(std::move(spec));
}

// Without select() the task fails with invalid-argument and the backend is never asked.
QCoro::Task<std::vector<ProjectionCount>> Query::countDistinct() const {
  if (!m_spec.select)
    throw invalidArgument(QStringLiteral("A count of distinct values needs the fields to count by."));
  auto backend = m_backend;
  QuerySpec counted = m_spec;
  co_return co_await backend->countDistinct(std::move(counted));
}

// The default count runs the query and groups the returned documents here; the field list is
// copied first because the query is moved into runQuery.
QCoro::Task<std::vector<ProjectionCount>> StoreBackend::countDistinct(QuerySpec query) {
  const std::vector<QString> fields = query.select.value_or(std::vector<QString>{});
  const std::vector<DocumentSnapshot> docs = co_await runQuery(std::move(query));
  co_return countByFields(docs, fields);
}

QCoro::Task<std::vector<ReadResult>> StoreBackend::getAll(std::vector<Read> reads) {
  // Every read is issued before the first is awaited. (Tasks are named locals: GCC
  // mishandles temporaries inside a co_await.)
  std::vector<std::optional<QCoro::Task<DocumentSnapshot>>> documents(reads.size());
  std::vector<std::optional<QCoro::Task<std::vector<DocumentSnapshot>>>> queries(reads.size());
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (reads[i].query) {
      // The query is moved out of the request; reads is not read again for this entry.
      queries[i].emplace(runQuery(std::move(*reads[i].query)));
    } else {
      documents[i].emplace(getDocument(std::move(reads[i].documentPath)));
    }
  }
  // Results are awaited in request order, so the first failure in that order ends the loop and
  // reaches the caller, and later tasks are left unawaited.
  std::vector<ReadResult> results(reads.size());
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (queries[i]) {
      results[i].documents = co_await *queries[i];
    } else {
      results[i].document = co_await *documents[i];
    }
  }
  co_return results;
}

// Each document becomes a count of one keyed by its data; mergeCounts then folds the equal ones
// together.
std::vector<ProjectionCount> countByFields(const std::vector<DocumentSnapshot>& docs,
                                           const std::vector<QString>& fields) {
  std::vector<ProjectionCount> counts;
  counts.reserve(docs.size());
  for (const DocumentSnapshot& doc : docs) counts.push_back(ProjectionCount{doc.data(), 1});
  return mergeCounts(std::move(counts), fields);
}

std::vector<ProjectionCount> mergeCounts(std::vector<ProjectionCount> counts, const std::vector<QString>& fields) {
  // Each count's values at the fields (null where it has none), compared field by
  // field; a missing value comes before any other.
  const std::size_t width = fields.size();
  // A flat table of width entries per count: with fields [a, b], the value of b for count 2 sits
  // at 2 * 2 + 1 = 5.
  std::vector<const Value*> values(counts.size() * width);
  for (std::size_t c = 0; c < counts.size(); ++c)
    for (std::size_t f = 0; f < width; ++f) values[c * width + f] = lookupField(counts[c].fields, fields[f]);
  auto compare = [&](std::size_t a, std::size_t b) {
    for (std::size_t f = 0; f < width; ++f) {
      const Value* x = values[a * width + f];
      const Value* y = values[b * width + f];
      if (!x || !y) {
        // Exactly one missing: the missing side sorts first (-1 when x is null); both missing is a
        // tie at that field.
        if (x != y) return x ? 1 : -1;
        continue;
      }
      if (int c = Value::exactCompare(*x, *y)) return c;
    }
    return 0;
  };
  // Indexes are sorted instead of the counts, so the value table keeps pointing at the right
  // entries.
  std::vector<std::size_t> order(counts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A stable sort keeps equal counts in their input order, so the first of each group is the one
  // kept in merged.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
  std::vector<ProjectionCount> merged;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Equal counts are adjacent after sorting; for counts {a:1}, {a:2}, {a:1}, the order is 0, 2,
    // 1 and the result is {a:1} with 2 documents, then {a:2} with 1. Documents with none of the
    // fields all compare equal and merge into one entry.
    if (!merged.empty() && compare(order[i - 1], order[i]) == 0) {
      merged.back().documents += counts[order[i]].documents;
    } else {
      merged.push_back(std::move(counts[order[i]]));
    }
  }
  return merged;
}

// ---- DocumentReference ----

DocumentReference::DocumentReference(std::shared_ptr<StoreBackend> backend, QString path)
    : m_backend(std::move(backend)), m_path(std::move(path)) {}

QString DocumentReference::id() const { return paths::lastSegment(m_path); }

CollectionReference DocumentReference::parent() const {
  return CollectionReference(m_backend, paths::parentPath(m_path));
}

// The id is checked before it is appended, so a bad id fails here rather than at the backend.
CollectionReference DocumentReference::collection(const QString& id) const {
  paths::validateId(id);
  return CollectionReference(m_backend, m_path + u'/' + id);
}

QCoro::Task<DocumentSnapshot> DocumentReference::get() const {
  auto backend = m_backend;
  QString path = m_path;
  co_return co_await backend->getDocument(std::move(path));
}

// merge selects the Merge operation; keys are not read as field paths.
QCoro::Task<void> DocumentReference::set(Map data, SetOptions options) const {
  checkData(data, false);
  auto backend = m_backend;
  std::vector<Write> writes{makeWrite(options.merge ? Write::Op::Merge : Write::Op::Set, *this, std::move(data))};
  co_await backend->commit(std::move(writes));
}

QCoro::Task<void> DocumentReference::update(Map data) const {
  checkData(data, true);
  auto backend = m_backend;
  std::vector<Write> writes{makeWrite(Write::Op::Update, *this, std::move(data))};
  co_await backend->commit(std::move(writes));
}

QCoro::Task<void> DocumentReference::remove() const {
  auto backend = m_backend;
  // A delete carries an empty data map.
  std::vector<Write> writes{makeWrite(Write::Op::Delete, *this, {})};
  co_await backend->commit(std::move(writes));
}

// ---- CollectionReference ----

CollectionReference::CollectionReference(std::shared_ptr<StoreBackend> backend, QString path)
    : Query(std::move(backend), std::move(path)) {}

QString CollectionReference::id() const { return paths::lastSegment(path()); }

// No check is needed: the id comes from autoId, not from the caller.
DocumentReference CollectionReference::doc() const { return DocumentReference(m_backend, path() + u'/' + autoId()); }

DocumentReference CollectionReference::doc(const QString& id) const {
  paths::validateId(id);
  return DocumentReference(m_backend, path() + u'/' + id);
}

// The write uses default options (a full set), and the reference is returned only once the write
// has succeeded.
QCoro::Task<DocumentReference> CollectionReference::add(Map data) const {
  DocumentReference ref = doc();
  co_await ref.set(std::move(data));
  co_return ref;
}

// ---- WriteBatch ----

Write makeWrite(Write::Op op, const DocumentReference& ref, Map data) {
  Write w;
  w.op = op;
  w.path = ref.path();
  w.data = std::move(data);
  return w;
}

WriteBatch& WriteBatch::set(const DocumentReference& ref, Map data, SetOptions options) {
  checkData(data, false);
  m_writes.push_back(makeWrite(options.merge ? Write::Op::Merge : Write::Op::Set, ref, std::move(data)));
  return *this;
}

WriteBatch& WriteBatch::update(const DocumentReference& ref, Map data) {
  checkData(data, true);
  m_writes.push_back(makeWrite(Write::Op::Update, ref, std::move(data)));
  return *this;
}

WriteBatch& WriteBatch::remove(const DocumentReference& ref) {
  m_writes.push_back(makeWrite(Write::Op::Delete, ref, {}));
  return *this;
}

QCoro::Task<void> WriteBatch::commit() {
  // m_committed is set before the await, so a second commit fails even while the first is running
  // or after it failed.
  if (m_committed) throw storeError(codes::failedPrecondition, QStringLiteral("This batch has already been committed."));
  m_committed = true;
  auto backend = m_backend;
  std::vector<Write> writes = std::move(m_writes);
  // Leaves m_writes in a defined empty state after the move.
  m_writes.clear();
  co_await backend->commit(std::move(writes));
}

// ---- Transaction ----

QCoro::Task<DocumentSnapshot> Transaction::get(const DocumentReference& ref) {
  // Once any write has been queued, a read fails: every read must come before the writes.
  if (!m_writes.empty())
    throw invalidArgument(QStringLiteral("Every read of a transaction must come before its writes."));
  co_return co_await m_backend.transactionGet(m_context, ref.path());
}

Transaction& Transaction::set(const DocumentReference& ref, Map data, SetOptions options) {
  checkData(data, false);
  m_writes.push_back(makeWrite(options.merge ? Write::Op::Merge : Write::Op::Set, ref, std::move(data)));
  return *this;
}

Transaction& Transaction::update(const DocumentReference& ref, Map data) {
  checkData(data, true);
  m_writes.push_back(makeWrite(Write::Op::Update, ref, std::move(data)));
  return *this;
}

Transaction& Transaction::remove(const DocumentReference& ref) {
  m_writes.push_back(makeWrite(Write::Op::Delete, ref, {}));
  return *this;
}

// ---- DocumentStore ----

DocumentStore::DocumentStore(std::shared_ptr<StoreBackend> backend) : m_backend(std::move(backend)) {}

QCoro::Task<std::vector<ReadResult>> DocumentStore::getAll(std::vector<Read> reads) const {
  auto backend = m_backend;
  co_return co_await backend->getAll(std::move(reads));
}

Read readOf(const DocumentReference& ref) { return Read{ref.path(), std::nullopt}; }

// A query read has an empty path; the spec is copied through friend access to m_spec.
Read readOf(const Query& query) { return Read{QString(), query.m_spec}; }

CollectionReference DocumentStore::collection(const QString& path) const {
  // The path shape is checked here, so a reference never holds a malformed path.
  paths::validateCollectionPath(path);
  return CollectionReference(m_backend, path);
}

DocumentReference DocumentStore::doc(const QString& path) const {
  paths::validateDocumentPath(path);
  return DocumentReference(m_backend, path);
}

WriteBatch DocumentStore::batch() const { return WriteBatch(m_backend); }

QCoro::Task<void> DocumentStore::backoff(int attempt) const {
  // Short randomised waits keep two contending writers from retrying in lockstep.
  const int base = 10 << std::min(attempt, 5);
  // Adds 0 to 9 ms taken from a fresh identifier's first character, so attempt 3 waits 80 to 89
  // ms.
  const int jitter = static_cast<int>(autoId().at(0).unicode() % 10);
  co_await QCoro::sleepFor(std::chrono::milliseconds(base + jitter));
}

}  // namespace store
