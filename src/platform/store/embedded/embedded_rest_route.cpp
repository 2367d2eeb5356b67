/*
 * Serves read-only GET requests for documents of the embedded store in the REST JSON shape of the
 * firestore namespace's values. answer() rejects other verbs, strips and checks the fixed project
 * prefix, checks the path's shape and the bearer header, and reads paging options for listings. It
 * then runs one job on a store reader, which verifies the token on that engine's connection, reads
 * the caller's profile, applies the access rule, and fetches one document or one page. The job
 * fills the shared answer and payload, which are moved out after the co_await; handle() always
 * renders text, while handleInProcess() hands listings over unrendered.
 */
#include "platform/store/embedded/embedded_rest_route.h"

#include <QDateTime>
#include <cmath>
#include <cstdio>
#include <QStringList>
#include <optional>

#include "platform/auth/embedded_auth_client.h"
#include "platform/store/embedded/embedded_engine.h"
#include "platform/store/embedded/embedded_store.h"
#include "platform/store/firestore/rest_values.h"

namespace store::embedded {

using firestore::Json;

namespace {

http::Response jsonAnswer(int status, const Json& body) {
  http::Response response;
  response.status = status;
  response.body = QByteArray::fromStdString(body.dump());
  response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=UTF-8")});
  return response;
}

// The body has the form {"error":{"code":status,"message":...,"status":statusName}}.
http::Response errorAnswer(int status, const char* statusName, const QString& message) {
  return jsonAnswer(status, Json{{"error", {{"code", status}, {"message", message.toStdString()}, {"status", statusName}}}});
}

http::Response unauthenticated() {
  return errorAnswer(401, "UNAUTHENTICATED",
                     QStringLiteral("Request is missing required authentication credential."));
}

http::Response permissionDenied() {
  return errorAnswer(403, "PERMISSION_DENIED", QStringLiteral("Missing or insufficient permissions."));
}

// Query items as a server reads them: "+" is a blank, then percent-decoding.
std::optional<QString> queryItem(const QUrl& url, const QString& name) {
  // The still-encoded query is split, so an encoded "&" or "=" inside a name or value stays in
  // place; the first pair whose name matches wins, and a pair with no "=" yields an empty string
  // rather than nothing.
  const QStringList pairs = url.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts);
  for (const QString& pair : pairs) {
    const qsizetype eq = pair.indexOf(u'=');
    const QString key = pair.left(eq < 0 ? pair.size() : eq);
    // "+" becomes a blank before percent-decoding, so an encoded "%2B" still decodes to a literal
    // plus.
    if (QUrl::fromPercentEncoding(QString(key).replace(u'+', u' ').toLatin1()) != name) continue;
    QString value = eq < 0 ? QString() : pair.mid(eq + 1);
    return QUrl::fromPercentEncoding(value.replace(u'+', u' ').toLatin1());
  }
  return std::nullopt;
}

// A page token names the last identifier of the page before; standard base64, as
// opaque to the client as the cloud's own.
QString pageTokenAfter(const QString& lastId) {
  // For example, the identifier "abc" becomes the base64 of the bytes "after:abc".
  return QString::fromLatin1(("after:" + lastId.toUtf8()).toBase64());
}

std::optional<QString> idAfterToken(const QString& token) {
  // Text that is not valid base64, or that lacks the "after:" prefix, gives nothing; 6 is the
  // prefix's length.
  auto decoded = QByteArray::fromBase64Encoding(token.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || !decoded.decoded.startsWith("after:")) return std::nullopt;
  return QString::fromUtf8(decoded.decoded.mid(6));
}

// Whether `segments` is a path the cloud's rules serve at all: the profiles (each one,
// or their listing, which is refused), the clubs' listing (refused as well), a club,
// and its collections and their documents. Deeper paths, other roots and "." or ".."
// are not documents of this program.
bool servedPath(const QStringList& segments) {
  // An empty segment comes from a trailing or doubled slash, e.g. ".../documents/clubs/" ends in
  // "", and is refused.
  for (const QString& segment : segments) {
    if (segment.isEmpty() || segment == u"." || segment == u"..") return false;
  }
  if (segments.isEmpty()) return false;
  if (segments[0] == u"users") return segments.size() <= 2;
  if (segments[0] == u"clubs") return segments.size() <= 4;
  return false;
}

// Whether the profile `profile` may read `segments`: its own profile, or its own club
// and below while it is active.
bool mayRead(const QString& uid, const DocumentSnapshot& profile, const QStringList& segments) {
  // A profile path is readable only by its own uid; the one-segment listings of users or clubs
  // fail the size test on the next line.
  if (segments.size() == 2 && segments[0] == u"users") return segments[1] == uid;
  if (segments.size() < 2 || segments[0] != u"clubs" || !profile.exists()) return false;
  const Value active = profile.get(QStringLiteral("active"));
  const Value clubId = profile.get(QStringLiteral("clubId"));
  // The kinds are strict: an "active" stored as 1, or a numeric clubId, denies access just as a
  // missing field does.
  return active.kind() == Value::Kind::Boolean && active.toBool() && clubId.kind() == Value::Kind::String &&
         clubId.toString() == segments[1];
}

// The REST form of documents is written as text directly: a listing of a thousand
// documents is built and dropped for every page, and building JSON values first
// would cost more than the read itself.
void writeString(std::string& out, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  out += '"';
  for (const char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void writeDouble(std::string& out, double d) {
  // JSON numbers cannot hold NaN or the infinities, so these are written as the strings "NaN",
  // "Infinity" and "-Infinity"; finite values use the Json library's number text.
  if (std::isnan(d)) {
    out += "\"NaN\"";
  } else if (std::isinf(d)) {
    out += d > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  } else {
    out += Json(d).dump();
  }
}

void writeFields(std::string& out, const Map& map, const QString& databaseName);

// Each value is an object with one key named for its kind. Integers are written as decimal
// strings, bytes as base64, and references get the full database name in front.
void writeValue(std::string& out, const Value& value, const QString& databaseName) {
  switch (value.kind()) {
    case Value::Kind::Null: out += "{\"nullValue\":null}"; return;
    case Value::Kind::Boolean: out += value.toBool() ? "{\"booleanValue\":true}" : "{\"booleanValue\":false}"; return;
    case Value::Kind::Integer:
      out += "{\"integerValue\":\"" + std::to_string(value.toInteger()) + "\"}";
      return;
    case Value::Kind::Double:
      out += "{\"doubleValue\":";
      writeDouble(out, value.toDouble());
      out += '}';
      return;
    case Value::Kind::Timestamp:
      out += "{\"timestampValue\":";
      writeString(out, firestore::formatTimestamp(value.toTimestamp()));
      out += '}';
      return;
    case Value::Kind::String:
      out += "{\"stringValue\":";
      writeString(out, value.toString());
      out += '}';
      return;
    case Value::Kind::Bytes:
      out += "{\"bytesValue\":\"" + value.toBytes().toBase64().toStdString() + "\"}";
      return;
    case Value::Kind::Reference:
      out += "{\"referenceValue\":";
      writeString(out, databaseName + QStringLiteral("/documents/") + value.toReference());
      out += '}';
      return;
    case Value::Kind::GeoPoint:
      out += "{\"geoPointValue\":{\"latitude\":";
      writeDouble(out, value.toGeoPoint().latitude);
      out += ",\"longitude\":";
      writeDouble(out, value.toGeoPoint().longitude);
      out += "}}";
      return;
    case Value::Kind::Array: {
      const Array& items = value.toArray();
      out += "{\"arrayValue\":{";
      // An empty array is written as {"arrayValue":{}} with no "values" key, just as an empty map
      // gets no "fields" key.
      if (!items.empty()) {
        out += "\"values\":[";
        for (std::size_t i = 0; i < items.size(); ++i) {
          if (i > 0) out += ',';
          writeValue(out, items[i], databaseName);
        }
        out += ']';
      }
      out += "}}";
      return;
    }
    case Value::Kind::Map:
      out += "{\"mapValue\":{";
      if (!value.toMap().isEmpty()) {
        out += "\"fields\":";
        writeFields(out, value.toMap(), databaseName);
      }
      out += "}}";
      return;
    case Value::Kind::ServerTimestamp:
      // Never stored: the store writes its time in place of the sentinel.
      out += "{\"nullValue\":null}";
      return;
  }
}

void writeFields(std::string& out, const Map& map, const QString& databaseName) {
  out += '{';
  // Fields are written in the map's own order, keyAt(0) first.
  for (std::size_t i = 0; i < map.size(); ++i) {
    if (i > 0) out += ',';
    writeString(out, map.keyAt(i));
    out += ':';
    writeValue(out, map.valueAt(i), databaseName);
  }
  out += '}';
}

void writeDocument(std::string& out, const QString& databaseName, const DocumentSnapshot& snapshot) {
  out += "{\"name\":";
  writeString(out, databaseName + QStringLiteral("/documents/") + snapshot.path());
  out += ",\"fields\":";
  writeFields(out, snapshot.data(), databaseName);
  out += '}';
}

// Always status 200; it is used only for successful reads.
http::Response textAnswer(std::string body) {
  http::Response response;
  response.status = 200;
  response.body = QByteArray::fromStdString(body);
  response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=UTF-8")});
  return response;
}

}  // namespace

EmbeddedRestRoute::EmbeddedRestRoute(std::shared_ptr<EmbeddedStore> store, QString projectId,
                                     std::function<qint64()> clockMicros)
    : m_store(std::move(store)), m_projectId(std::move(projectId)), m_clock(std::move(clockMicros)) {
  // The default clock is in milliseconds scaled to microseconds, so its values are whole
  // thousands.
  if (!m_clock) m_clock = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
}

QCoro::Task<http::Response> EmbeddedRestRoute::handle(http::Request request) {
  // Text is forced here because a network client needs bytes; handleInProcess() passes false.
  http::InProcessAnswer answered = co_await answer(std::move(request), true);
  co_return std::move(answered.response);
}

QCoro::Task<http::InProcessAnswer> EmbeddedRestRoute::handleInProcess(http::Request request) {
  co_return co_await answer(std::move(request), false);
}

QCoro::Task<http::InProcessAnswer> EmbeddedRestRoute::answer(http::Request request, bool textBody) {
  using http::InProcessAnswer;
  // Every verb but GET is refused before the path is even looked at.
  if (request.verb != "GET") co_return InProcessAnswer{errorAnswer(405, "INVALID_ARGUMENT", QStringLiteral("Only reads are served here.")), nullptr};

  // Segments are split before decoding, so that an encoded "/" stays inside its segment.
  const QStringList raw = request.url.path(QUrl::FullyEncoded).split(u'/');
  const QString databaseName = QStringLiteral("projects/") + m_projectId + QStringLiteral("/databases/(default)");
  const QStringList prefix{QString(), QStringLiteral("v1"), QStringLiteral("projects"), m_projectId,
                           QStringLiteral("databases"), QStringLiteral("(default)"), QStringLiteral("documents")};
  QStringList segments;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QString decoded = QUrl::fromPercentEncoding(raw[i].toLatin1());
    // A path that stops inside the prefix, such as "/v1/projects", leaves no segments and is
    // refused as an invalid path, not as not found.
    if (i < prefix.size()) {
      if (decoded != prefix[i]) co_return InProcessAnswer{errorAnswer(404, "NOT_FOUND", QStringLiteral("No such resource.")), nullptr};
      continue;
    }
    segments << decoded;
  }
  if (!servedPath(segments)) co_return InProcessAnswer{errorAnswer(400, "INVALID_ARGUMENT", QStringLiteral("Invalid document path.")), nullptr};

  const QByteArray authorization = request.header("Authorization");
  // Only the header's form is checked here; the token itself is verified on the reader.
  if (!authorization.startsWith("Bearer ")) co_return InProcessAnswer{unauthenticated(), nullptr};
  const QString token = QString::fromLatin1(authorization.mid(7));

  // An odd count names a collection to list ("users", "clubs", "clubs/<id>/<col>"); an even count
  // names one document.
  const bool listing = segments.size() % 2 == 1;
  int pageSize = kMaxPageSize;
  QString after;
  if (listing) {
    if (const auto size = queryItem(request.url, QStringLiteral("pageSize"))) {
      bool ok = false;
      pageSize = size->toInt(&ok);
      if (!ok || pageSize < 0) co_return InProcessAnswer{errorAnswer(400, "INVALID_ARGUMENT", QStringLiteral("Invalid page size.")), nullptr};
      // Zero and any size above kMaxPageSize both become kMaxPageSize, while a negative or
      // non-numeric value is refused.
      if (pageSize == 0 || pageSize > kMaxPageSize) pageSize = kMaxPageSize;
    }
    // An empty token counts the same as none, so a listing starts from the beginning.
    if (const auto pageToken = queryItem(request.url, QStringLiteral("pageToken")); pageToken && !pageToken->isEmpty()) {
      const auto id = idAfterToken(*pageToken);
      if (!id) co_return InProcessAnswer{errorAnswer(400, "INVALID_ARGUMENT", QStringLiteral("Invalid page token.")), nullptr};
      after = *id;
    }
  }

  // Both results live on the heap because the job runs on a reader's thread and fills them there,
  // and they are read only after the co_await; each lambda holds its own copies of these pointers.
  auto answer = std::make_shared<http::Response>();
  auto payload = std::make_shared<std::shared_ptr<const http::Payload>>();
  // The time is taken before the job is queued, so the token's expiry is judged against the moment
  // the request arrived.
  const qint64 now = m_clock();
  const QString path = segments.join(u'/');
  auto serve = [=](EmbeddedEngine& engine) {
    // Verification uses the reader's own connection, so the token check and the reads that follow
    // share the same engine.
    const std::optional<auth::AuthUser> user = auth::EmbeddedAuthClient::verifyIdToken(engine.connection(), token, now);
    if (!user) {
      *answer = unauthenticated();
      return;
    }
    // The profile is always read, since mayRead() needs it for club paths too.
    const DocumentSnapshot profile = engine.get(QStringLiteral("users/") + user->uid);
    if (!mayRead(user->uid, profile, segments)) {
      *answer = permissionDenied();
      return;
    }
    if (!listing) {
      // A caller reading its own profile reuses the snapshot already read instead of reading it a
      // second time.
      const DocumentSnapshot snapshot = user->uid == segments.value(1) && segments[0] == u"users" ? profile : engine.get(path);
      if (!snapshot.exists()) {
        *answer = errorAnswer(404, "NOT_FOUND",
                              QStringLiteral("Document \"%1/documents/%2\" not found.").arg(databaseName, path));
        return;
      }
      std::string body;
      writeDocument(body, databaseName, snapshot);
      *answer = textAnswer(std::move(body));
      return;
    }
    std::vector<DocumentSnapshot> page = engine.listDocuments(path, pageSize, after);
    // A full page may have a next one; the last page carries no token.
    const QString nextToken = static_cast<int>(page.size()) == pageSize ? pageTokenAfter(page.back().id()) : QString();
    if (!textBody) {
      // Handed over as read: the caller would only parse the text back.
      auto handed = std::make_shared<RestListing>();
      handed->databaseName = databaseName;
      handed->documents = std::move(page);
      handed->nextPageToken = nextToken;
      *payload = std::move(handed);
      answer->status = 200;
      return;
    }
    // An empty listing with no next page is just "{}"; the comma goes before "nextPageToken" only
    // when documents precede it.
    std::string body = "{";
    if (!page.empty()) {
      body += "\"documents\":[";
      for (std::size_t i = 0; i < page.size(); ++i) {
        if (i > 0) body += ',';
        writeDocument(body, databaseName, page[i]);
      }
      body += ']';
    }
    if (!nextToken.isEmpty()) {
      body += page.empty() ? "" : ",";
      body += "\"nextPageToken\":";
      writeString(body, nextToken);
    }
    body += '}';
    *answer = textAnswer(std::move(body));
  };
  // Named: GCC 12 may destroy the temporaries of a co_await expression twice.
  std::function<void(EmbeddedEngine&)> job = [serve, answer, payload](EmbeddedEngine& engine) {
    try {
      serve(engine);
    } catch (const platform::AppException& error) {
      // The payload is cleared so that an error answer never carries a listing alongside it.
      payload->reset();
      *answer = errorAnswer(500, "INTERNAL", error.text());
    }
  };
  // Only reads: on one of the store's readers, which need not wait behind its writes.
  QCoro::Task<void> work = m_store->runOnReader(std::move(job));
  co_await work;
  // Both results are moved out of their shared holders now that the reader has finished with them.
  co_return InProcessAnswer{std::move(*answer), std::move(*payload)};
}

}  // namespace store::embedded
