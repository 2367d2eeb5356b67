/*
 * Implements the document store over the Firestore REST API: reads, queries, batched commits and
 * transactions all become JSON requests sent through call(). call() builds the URL, adds a bearer
 * token, refreshes it once after a 401, retries temporary failures of repeatable requests with
 * jittered backoff, and maps HTTP and status names into the store's error codes. encodeWrite turns
 * each write into an update with an optional mask and server-timestamp transforms. Transactions
 * hold no server state: each read records the document's update time, and the commit turns those
 * into preconditions and verify entries, reporting failures caused by a concurrent writer as
 * aborted.
 */
#include "platform/store/firestore/firestore_backend.h"

#include <QCoroTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <utility>
#include <cmath>

#include "platform/store/errors.h"
#include "platform/store/paths.h"

namespace store::firestore {

namespace {

// google.rpc.Code names as the client SDKs spell them: PERMISSION_DENIED -> permission-denied.
QString codeFromStatus(const QString& status) {
  // An error body without a status counts as internal. Example: "RESOURCE_EXHAUSTED" becomes
  // "resource-exhausted".
  if (status.isEmpty()) return codes::internal;
  return status.toLower().replace(u'_', u'-');
}

// Gives the first guess at the code; a status in the error body replaces it. Statuses without an
// entry become internal.
QString codeFromHttpStatus(int status) {
  switch (status) {
    case 400: return codes::invalidArgument;
    case 401: return codes::unauthenticated;
    case 403: return codes::permissionDenied;
    case 404: return codes::notFound;
    case 409: return codes::aborted;
    case 429: return QStringLiteral("resource-exhausted");
    case 503: return codes::unavailable;
    case 504: return codes::deadlineExceeded;
    default: return codes::internal;
  }
}

const QString resourceExhausted = QStringLiteral("resource-exhausted");

// call() retries only these codes, and only for requests marked repeatable.
bool isTemporary(const QString& code) {
  return code == codes::unavailable || code == resourceExhausted || code == codes::deadlineExceeded;
}

// A precondition on a version or on absence: a commit that carries one may have
// applied before its answer was lost, and would then fail when sent again.
bool hasVersionPrecondition(const Json& writes) {
  // Only updateTime or exists: false make a commit unrepeatable; the exists: true that encodeWrite
  // puts on every update does not.
  for (const Json& w : writes) {
    const auto current = w.find("currentDocument");
    if (current == w.end()) continue;
    if (current->contains("updateTime")) return true;
    const auto exists = current->find("exists");
    if (exists != current->end() && *exists == false) return true;
  }
  return false;
}

// A response whose shape is not the one expected is a store error.
[[noreturn]] void unreadableResponse() {
  throw storeError(codes::internal, QStringLiteral("Unreadable store response."));
}

// Parsed without exceptions, so a body that is not JSON becomes the store's internal error instead
// of a parser exception.
Json parseBody(const QByteArray& body) {
  Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
  if (parsed.is_discarded()) unreadableResponse();
  return parsed;
}

// Splits on every dot, so no segment built here can itself contain a dot.
QStringList fieldSegments(const QString& dotted) { return dotted.split(u'.'); }

// The paths that a merge writes: every leaf, where an empty map is a leaf of its own.
void collectMergeMask(const Map& map, QStringList prefix, QStringList& mask) {
  for (std::size_t i = 0; i < map.size(); ++i) {
    QStringList path = prefix;
    path << map.keyAt(i);
    const Value& v = map.valueAt(i);
    // Server-timestamp fields stay out of the mask; collectTransforms writes them as transforms
    // instead.
    if (v.kind() == Value::Kind::ServerTimestamp) continue;
    if (v.kind() == Value::Kind::Map && !v.toMap().isEmpty()) {
      collectMergeMask(v.toMap(), path, mask);
    } else {
      mask << encodeFieldPath(path);
    }
  }
}

// Each sentinel, at any depth, becomes a REQUEST_TIME transform on its whole path. Example:
// {a:{t:ServerTimestamp}} gives a transform on the encoded path of [a, t].
void collectTransforms(const Map& map, QStringList prefix, Json& transforms) {
  for (std::size_t i = 0; i < map.size(); ++i) {
    QStringList path = prefix;
    path << map.keyAt(i);
    const Value& v = map.valueAt(i);
    if (v.kind() == Value::Kind::ServerTimestamp) {
      transforms.push_back(Json{{"fieldPath", toStd(encodeFieldPath(path))}, {"setToServerValue", "REQUEST_TIME"}});
    } else if (v.kind() == Value::Kind::Map) {
      collectTransforms(v.toMap(), path, transforms);
    }
  }
}

// Turns update keys ("a.b") into nested maps.
Map nestUpdateData(const Map& data) {
  Map nested;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const QStringList parts = fieldSegments(data.keyAt(i));
    Map* node = &nested;
    // Intermediate segments get a map, replacing any value that is not one; the last segment takes
    // the value. Example: {"a.b":1, "a.c":2} becomes {a:{b:1, c:2}}.
    for (int p = 0; p + 1 < parts.size(); ++p) {
      Value* child = node->find(parts[p]);
      if (!child || child->kind() != Value::Kind::Map) {
        node->insert(parts[p], Map());
        child = node->find(parts[p]);
      }
      node = &child->toMap();
    }
    node->insert(parts.last(), data.valueAt(i));
  }
  return nested;
}

}  // namespace

// Doubles initialDelay once per earlier attempt, stopping at maxDelay so large attempt numbers
// cannot overflow, then picks a random delay between half and all of it. Example: 100 ms, cap 2000
// ms, attempt 3 gives 400 ms, returned in [200, 400].
std::chrono::milliseconds retryDelay(const RetryPolicy& policy, int attempt) {
  const qint64 cap = policy.maxDelay.count();
  qint64 delay = policy.initialDelay.count();
  for (int i = 1; i < attempt && delay < cap; ++i) delay *= 2;
  delay = std::min(delay, cap);
  const qint64 half = delay / 2;
  return std::chrono::milliseconds(half + (half > 0 ? QRandomGenerator::global()->bounded(half + 1) : 0));
}

// The static casts in the transaction methods require the context to come from this backend's
// beginTransaction.
struct FirestoreBackend::Transaction : TransactionContext {
  // The update time of each document read, or an empty text when it was missing.
  QMap<QString, QString> readVersions;
};

FirestoreBackend::FirestoreBackend(FirestoreConfig config, std::shared_ptr<http::HttpClient> http)
    : m_config(std::move(config)), m_http(std::move(http)) {
  // Trailing slashes are removed so that appending "/v1/" leaves exactly one separator.
  m_databaseName = QStringLiteral("projects/%1/databases/%2").arg(m_config.projectId, m_config.databaseId);
  while (m_config.endpoint.endsWith(u'/')) m_config.endpoint.chop(1);
}

QString FirestoreBackend::documentName(const QString& path) const {
  return m_databaseName + QStringLiteral("/documents/") + path;
}

QCoro::Task<Json> FirestoreBackend::call(QString method, QString resource, std::optional<Json> body,
                                         bool repeatable) {
  // Path segments are percent-encoded one by one; the resource's own "/" stay.
  QStringList encoded;
  for (const QString& segment : resource.split(u'/')) {
    // Apart from unreserved characters, only '(' and ')' are left unescaped.
    encoded << QString::fromLatin1(QUrl::toPercentEncoding(segment, "()"));
  }
  QString target = m_config.endpoint + QStringLiteral("/v1/") + encoded.join(u'/');
  // Custom methods are addressed with a ':' suffix, as in documents:runQuery.
  if (!method.isEmpty()) target += u':' + method;
  // StrictMode makes QUrl reject malformed input instead of repairing it.
  const QUrl url(target, QUrl::StrictMode);
  const QByteArray payload = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
  // At least one attempt is made, even when the configured maximum is zero or negative.
  const int maxAttempts = std::max(1, m_config.retry.maxAttempts);

  bool refreshed = false;
  bool forceRefresh = false;
  for (int attempt = 1;; ++attempt) {
    http::Headers headers{{"Accept", "application/json"}};
    if (body) headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    if (m_config.tokens) {
      // std::exchange hands over a pending refresh request once and clears it, so only the retry
      // right after a 401 forces a new token.
      const std::optional<QString> token = co_await m_config.tokens(std::exchange(forceRefresh, false));
      if (token && !token->isEmpty()) headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token->toUtf8()));
    }
    QString code;
    QString message;
    try {
      http::Response response;
      if (body) {
        response = co_await m_http->post(url, headers, payload, m_config.deadline);
      } else {
        response = co_await m_http->get(url, headers, m_config.deadline);
      }
      // A success whose body is not JSON throws internal, which is never retried.
      if (response.isSuccess()) co_return parseBody(response.body);
      // An expired token is refused once; a fresh one is asked for before giving up.
      if (response.status == 401 && !refreshed && m_config.tokens) {
        refreshed = forceRefresh = true;
        // The retry with a fresh token does not count as an attempt; refreshed limits it to one
        // per call.
        --attempt;
        continue;
      }
      // The HTTP status gives a first code and message; a JSON error object with status or message
      // strings replaces them.
      code = codeFromHttpStatus(response.status);
      message = QStringLiteral("HTTP %1").arg(response.status);
      const Json error = Json::parse(response.body.constBegin(), response.body.constEnd(), nullptr, false);
      if (error.is_object() && error.contains("error") && error["error"].is_object()) {
        const Json& e = error["error"];
        if (e.contains("status") && e["status"].is_string()) code = codeFromStatus(toQString(e["status"]));
        if (e.contains("message") && e["message"].is_string()) message = toQString(e["message"]);
      }
    } catch (const http::HttpException& e) {
      // A request that stalled already waited its whole deadline: it is not sent again,
      // so that a silent server costs one deadline, not one per attempt. An answer too
      // large to take would be as large again.
      if (e.kind() == http::HttpException::Kind::Timeout) throw storeError(codes::deadlineExceeded, e.text());
      if (e.kind() == http::HttpException::Kind::TooLarge) throw storeError(resourceExhausted, e.text());
      // Other transport failures count as unavailable and so may be retried.
      code = codes::unavailable;
      message = e.text();
    }
    // Unrepeatable requests and lasting codes throw at once; a temporary failure on the last
    // attempt throws as it is.
    if (repeatable && isTemporary(code) && attempt < maxAttempts) {
      co_await QCoro::sleepFor(retryDelay(m_config.retry, attempt));
      continue;
    }
    throw storeError(code, message);
  }
}

// A document without a fields member exists but is empty; anything other than an object is
// unreadable.
DocumentSnapshot FirestoreBackend::snapshotFrom(const QString& path, const Json& document) const {
  if (!document.is_object()) unreadableResponse();
  const auto fields = document.find("fields");
  return DocumentSnapshot(path, fields != document.end() ? decodeFields(*fields, m_databaseName) : Map());
}

// Only not-found becomes a missing snapshot; every other error propagates.
QCoro::Task<DocumentSnapshot> FirestoreBackend::getDocument(QString path) {
  const QString name = documentName(path);
  try {
    const Json document = co_await call(QString(), name, std::nullopt, true);
    co_return snapshotFrom(path, document);
  } catch (const platform::CloudException& e) {
    if (e.code() != codes::notFound) throw;
  }
  co_return DocumentSnapshot(path, std::nullopt);
}

// A query is addressed to the collection's parent, the documents root for a top-level collection,
// with the last segment as collectionId. Example: users/u1/orders gives parent
// …/documents/users/u1 and collectionId orders.
QCoro::Task<std::vector<DocumentSnapshot>> FirestoreBackend::runQuery(QuerySpec query) {
  const QString parentPath = paths::parentPath(query.collectionPath);
  const QString parent = parentPath.isEmpty() ? m_databaseName + QStringLiteral("/documents") : documentName(parentPath);
  Json structured = Json::object();
  if (query.select) {
    // The server returns each document with only these fields; none at all is
    // asked for as the document's name alone.
    Json fields = Json::array();
    for (const QString& field : *query.select) {
      fields.push_back(Json{{"fieldPath", toStd(encodeFieldPath(fieldSegments(field)))}});
    }
    if (fields.empty()) fields.push_back(Json{{"fieldPath", "__name__"}});
    structured["select"] = Json{{"fields", std::move(fields)}};
  }
  structured["from"] = Json::array({Json{{"collectionId", toStd(paths::lastSegment(query.collectionPath))}}});
  Json filters = Json::array();
  for (const Filter& f : query.filters) {
    const Json field{{"fieldPath", toStd(encodeFieldPath(fieldSegments(f.field)))}};
    // Null and NaN use the unary IS_NULL and IS_NAN operators; every other value is matched with
    // EQUAL, the only comparison built here.
    if (f.value.isNull()) {
      filters.push_back(Json{{"unaryFilter", Json{{"op", "IS_NULL"}, {"field", field}}}});
    } else if (f.value.kind() == Value::Kind::Double && std::isnan(f.value.toDouble())) {
      filters.push_back(Json{{"unaryFilter", Json{{"op", "IS_NAN"}, {"field", field}}}});
    } else {
      filters.push_back(Json{{"fieldFilter", Json{{"field", field}, {"op", "EQUAL"},
                                                  {"value", encodeValue(f.value, m_databaseName)}}}});
    }
  }
  // One filter is sent bare; two or more are joined with AND; none leaves out where.
  if (filters.size() == 1) {
    structured["where"] = filters[0];
  } else if (filters.size() > 1) {
    structured["where"] = Json{{"compositeFilter", Json{{"op", "AND"}, {"filters", filters}}}};
  }
  if (query.orderBy) {
    structured["orderBy"] = Json::array(
        {Json{{"field", Json{{"fieldPath", toStd(encodeFieldPath(fieldSegments(query.orderBy->field)))}}},
              {"direction", query.orderBy->direction == Direction::Descending ? "DESCENDING" : "ASCENDING"}}});
  }
  if (query.limit) structured["limit"] = *query.limit;
  Json body = Json::object();
  body["structuredQuery"] = std::move(structured);

  // A query changes nothing, so it is always sent as repeatable.
  const Json results = co_await call(QStringLiteral("runQuery"), parent, std::move(body), true);
  if (!results.is_array()) unreadableResponse();
  std::vector<DocumentSnapshot> out;
  out.reserve(results.size());
  // Results carry full resource names; the prefix is cut off to get the store path, and a name
  // outside this database is unreadable.
  const QString prefix = m_databaseName + QStringLiteral("/documents/");
  for (const Json& item : results) {
    // Items without a document report progress only.
    if (!item.is_object()) unreadableResponse();
    const auto document = item.find("document");
    if (document == item.end()) continue;
    if (!document->is_object()) unreadableResponse();
    const auto name = document->find("name");
    if (name == document->end() || !name->is_string()) unreadableResponse();
    const QString fullName = toQString(*name);
    if (!fullName.startsWith(prefix)) unreadableResponse();
    out.push_back(snapshotFrom(fullName.mid(prefix.size()), *document));
  }
  co_return out;
}

// Set sends the data with no mask, so the whole document is replaced; merge masks every leaf of
// the data; update nests its dotted keys for the fields, masks each key as given and requires the
// document to exist. Every server-timestamp sentinel becomes an updateTransforms entry.
Json FirestoreBackend::encodeWrite(const Write& write) const {
  const QString name = documentName(write.path);
  if (write.op == Write::Op::Delete) return Json{{"delete", toStd(name)}};

  Map data = write.op == Write::Op::Update ? nestUpdateData(write.data) : write.data;
  Json document = Json::object();
  document["name"] = toStd(name);
  document["fields"] = encodeFields(data, m_databaseName);
  Json out = Json::object();
  out["update"] = std::move(document);

  if (write.op == Write::Op::Merge || write.op == Write::Op::Update) {
    QStringList mask;
    if (write.op == Write::Op::Merge) {
      collectMergeMask(write.data, {}, mask);
    } else {
      for (std::size_t i = 0; i < write.data.size(); ++i) {
        if (write.data.valueAt(i).kind() != Value::Kind::ServerTimestamp)
          mask << encodeFieldPath(fieldSegments(write.data.keyAt(i)));
      }
    }
    Json fieldPaths = Json::array();
    for (const QString& p : mask) fieldPaths.push_back(toStd(p));
    out["updateMask"] = Json{{"fieldPaths", fieldPaths}};
  }
  Json transforms = Json::array();
  if (write.op == Write::Op::Update) {
    // Update keys are field paths already.
    for (std::size_t i = 0; i < write.data.size(); ++i) {
      const Value& v = write.data.valueAt(i);
      const QStringList base = fieldSegments(write.data.keyAt(i));
      // A map under an update key is searched for nested sentinels, with the key's segments as the
      // path prefix.
      if (v.kind() == Value::Kind::ServerTimestamp) {
        transforms.push_back(Json{{"fieldPath", toStd(encodeFieldPath(base))}, {"setToServerValue", "REQUEST_TIME"}});
      } else if (v.kind() == Value::Kind::Map) {
        collectTransforms(v.toMap(), base, transforms);
      }
    }
    // An update needs an existing document; without one the server refuses the commit.
    out["currentDocument"] = Json{{"exists", true}};
  } else {
    collectTransforms(write.data, {}, transforms);
  }
  if (!transforms.empty()) out["updateTransforms"] = std::move(transforms);
  return out;
}

QCoro::Task<void> FirestoreBackend::commit(std::vector<Write> writes) {
  // An empty batch sends no request.
  if (writes.empty()) co_return;
  Json encoded = Json::array();
  for (const Write& w : writes) encoded.push_back(encodeWrite(w));
  Json body = Json::object();
  body["writes"] = std::move(encoded);
  // Writes without version preconditions land the same way however often they are sent.
  const bool repeatable = !hasVersionPrecondition(body["writes"]);
  co_await call(QStringLiteral("commit"), m_databaseName + QStringLiteral("/documents"), std::move(body), repeatable);
}

QCoro::Task<std::unique_ptr<TransactionContext>> FirestoreBackend::beginTransaction() {
  // No server transaction is opened; the context only collects the versions read.
  co_return std::make_unique<Transaction>();
}

// batchGet returns the document's updateTime, recorded in readVersions; a document absent from the
// result is recorded as an empty text, meaning missing. Reading the same path again overwrites the
// recorded version.
QCoro::Task<DocumentSnapshot> FirestoreBackend::transactionGet(TransactionContext& context, QString path) {
  auto& tx = static_cast<Transaction&>(context);
  Json body = Json::object();
  body["documents"] = Json::array({toStd(documentName(path))});
  const Json results = co_await call(QStringLiteral("batchGet"), m_databaseName + QStringLiteral("/documents"),
                                     std::move(body), true);
  if (!results.is_array()) unreadableResponse();
  for (const Json& item : results) {
    if (!item.is_object()) unreadableResponse();
    const auto found = item.find("found");
    // Items without found report the document as missing and lead to the case below.
    if (found == item.end()) continue;
    if (!found->is_object()) unreadableResponse();
    const auto updateTime = found->find("updateTime");
    if (updateTime == found->end() || !updateTime->is_string()) unreadableResponse();
    tx.readVersions.insert(path, toQString(*updateTime));
    co_return snapshotFrom(path, *found);
  }
  tx.readVersions.insert(path, QString());
  co_return DocumentSnapshot(path, std::nullopt);
}

QCoro::Task<void> FirestoreBackend::commitTransaction(TransactionContext& context, std::vector<Write> writes) {
  auto& tx = static_cast<Transaction&>(context);
  Json encoded = Json::array();
  QSet<QString> written;
  bool updatesUnread = false;
  // Only the first write to a read path gets a precondition: updateTime if it was found, exists:
  // false if it was missing. Later writes to the same path get none, since the first one already
  // changes its version within the batch.
  for (const Write& w : writes) {
    Json write = encodeWrite(w);
    const auto read = tx.readVersions.constFind(w.path);
    if (read != tx.readVersions.constEnd() && !written.contains(w.path)) {
      // Updating what the transaction saw missing fails as it would in any
      // transaction: at once, and not as a race to run again.
      if (read->isEmpty() && w.op == Write::Op::Update)
        throw storeError(codes::notFound, QStringLiteral("No document to update: %1").arg(w.path));
      if (!read->isEmpty()) {
        write["currentDocument"] = Json{{"updateTime", toStd(*read)}};
      } else if (w.op != Write::Op::Update) {
        write["currentDocument"] = Json{{"exists", false}};
      }
    } else if (w.op == Write::Op::Update) {
      // An update of a document never read can fail not-found on its own account, which must not
      // be taken for contention below.
      updatesUnread = true;
    }
    written.insert(w.path);
    encoded.push_back(std::move(write));
  }
  // Documents read and not written must still be unchanged when the writes apply.
  for (auto it = tx.readVersions.constBegin(); it != tx.readVersions.constEnd(); ++it) {
    if (written.contains(it.key())) continue;
    Json verify = Json::object();
    verify["verify"] = toStd(documentName(it.key()));
    verify["currentDocument"] = it->isEmpty() ? Json{{"exists", false}} : Json{{"updateTime", toStd(*it)}};
    encoded.push_back(std::move(verify));
  }
  // Nothing was written or read, so there is nothing to commit.
  if (encoded.empty()) co_return;
  Json body = Json::object();
  body["writes"] = std::move(encoded);
  try {
    // Every recorded read adds a version precondition, so a transaction that read anything commits
    // with a single attempt.
    const bool repeatable = !hasVersionPrecondition(body["writes"]);
    co_await call(QStringLiteral("commit"), m_databaseName + QStringLiteral("/documents"), std::move(body),
                  repeatable);
  } catch (const platform::CloudException& e) {
    // A failed version precondition means another writer came first.
    const bool contention = e.code() == codes::failedPrecondition || e.code() == codes::alreadyExists ||
                            (e.code() == codes::notFound && !updatesUnread && !tx.readVersions.isEmpty());
    if (!contention) throw;
    throw storeError(codes::aborted, QStringLiteral("A document read in the transaction changed meanwhile."));
  }
}

QCoro::Task<void> FirestoreBackend::rollback(TransactionContext& context) {
  // Nothing was locked on the server; forgetting the versions read is enough.
  static_cast<Transaction&>(context).readVersions.clear();
  co_return;
}

}  // namespace store::firestore
