// The REST value encoding of the Firestore back end, and the HTTP client's deadline.
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>
#include <QTcpSocket>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#ifdef Q_OS_UNIX
#include <time.h>
#endif

#include "fake_http_client.h"
#include "platform/http/http_client.h"
#include "platform/store/errors.h"
#include "platform/store/firestore/firestore_backend.h"
#include "platform/store/firestore/rest_values.h"
#include "services/backup_rest_service.h"
#include "support/wait.h"

namespace {

using store::Value;
using store::firestore::Json;

// Builds a QString from UTF-8 bytes, so test text with accented letters, such as the field path
// "Élève", keeps its characters.
QString S(const char* text) { return QString::fromUtf8(text); }
// The database root passed to every encode and decode call. References are written out under its
// "/documents/" path and read back relative to it, so "clubs/c1" and ".../documents/clubs/c1" are
// the same reference.
const QString kDb = S("projects/p/databases/(default)");

TEST(RestValues, EncodeAsTheRestInterfaceSpellsThem) {
  // Each pair is a value and the exact compact JSON it must dump to. Integers go out as decimal
  // strings, so even the 64-bit minimum is kept exactly. NaN and the infinities go out as strings.
  // An empty array or map has no "values" or "fields" key at all. A server-timestamp sentinel
  // inside a map leaves no entry in the fields, so only "b" remains.
  const std::vector<std::pair<Value, const char*>> cases = {
      {Value(), R"({"nullValue":null})"},
      {Value(false), R"({"booleanValue":false})"},
      {Value(std::numeric_limits<std::int64_t>::min()), R"({"integerValue":"-9223372036854775808"})"},
      {Value(5.0), R"({"doubleValue":5.0})"},
      {Value(std::numeric_limits<double>::quiet_NaN()), R"({"doubleValue":"NaN"})"},
      {Value(-std::numeric_limits<double>::infinity()), R"({"doubleValue":"-Infinity"})"},
      {Value(store::Timestamp{0, 5}), R"({"timestampValue":"1970-01-01T00:00:00.000000005Z"})"},
      {Value::bytes(QByteArray("\xff\x00", 2)), R"({"bytesValue":"/wA="})"},
      {Value::reference(S("clubs/c1")), R"({"referenceValue":"projects/p/databases/(default)/documents/clubs/c1"})"},
      {Value(store::Array{}), R"({"arrayValue":{}})"},
      {Value(store::Map{}), R"({"mapValue":{}})"},
      {Value(store::Map{{S("b"), 1}, {S("a"), Value::serverTimestamp()}}),
       R"({"mapValue":{"fields":{"b":{"integerValue":"1"}}}})"},
  };
  for (const auto& [value, json] : cases) {
    // The dumped text is compared whole, so key order and number spelling count too: 5.0 must
    // print as "5.0", not "5".
    EXPECT_EQ(store::firestore::encodeValue(value, kDb).dump(), json);
  }
}

TEST(RestValues, DecodeWhatTheServerSends) {
  struct Case {
    const char* json;
    Value expected;
  };
  // Decoding accepts looser forms the server may send. A double can arrive as a JSON integer (3
  // reads as 3.0). A timestamp can come with or without fractional seconds (.126 gives 126000000
  // ns). A geo point with a coordinate missing reads that coordinate as 0.
  const std::vector<Case> cases = {
      {R"({"integerValue":"42"})", Value(42)},
      {R"({"doubleValue":3})", Value(3.0)},
      {R"({"doubleValue":"Infinity"})", Value(std::numeric_limits<double>::infinity())},
      {R"({"timestampValue":"2026-12-15T18:07:11.126Z"})", Value(store::Timestamp{1797358031, 126000000})},
      {R"({"timestampValue":"2026-12-15T18:07:11Z"})", Value(store::Timestamp{1797358031, 0})},
      {R"({"geoPointValue":{"latitude":5.3}})", Value(store::GeoPoint{5.3, 0})},
      {R"({"geoPointValue":{}})", Value(store::GeoPoint{0, 0})},
      {R"({"referenceValue":"projects/p/databases/(default)/documents/users/u1"})", Value::reference(S("users/u1"))},
      {R"({"arrayValue":{"values":[{"stringValue":"x"},{"nullValue":null}]}})", Value(store::Array{S("x"), Value()})},
      {R"({"mapValue":{"fields":{"z":{"booleanValue":true},"a":{"integerValue":"1"}}}})",
       Value(store::Map{{S("z"), true}, {S("a"), 1}})},
  };
  for (const auto& c : cases) {
    const Value got = store::firestore::decodeValue(Json::parse(c.json), kDb);
    // Compared with Value's operator==. NaN is checked apart below, because NaN never compares
    // equal to itself.
    EXPECT_TRUE(got == c.expected) << c.json;
  }
  const Value nan = store::firestore::decodeValue(Json::parse(R"({"doubleValue":"NaN"})"), kDb);
  EXPECT_TRUE(std::isnan(nan.toDouble()));
  // Map fields are sent as "z" then "a". Decoding must keep that order, not sort the keys.
  const Value ordered =
      store::firestore::decodeValue(Json::parse(R"({"mapValue":{"fields":{"z":{"nullValue":null},"a":{"nullValue":null}}}})"), kDb);
  EXPECT_EQ(ordered.toMap().keys(), (std::vector<QString>{S("z"), S("a")})) << "the server's field order is kept";
}

// Sets the process's time zone for the life of the object.
class LocalZone {
 public:
  // Records whether TZ was set, and its old value, before overwriting it. This lets the destructor
  // tell an unset variable from one that was set to an empty string.
  explicit LocalZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ")) {
    qputenv("TZ", zone);
    // The new zone only takes effect for local-time conversions once the C library rereads TZ.
    apply();
  }
  ~LocalZone() {
    // Restores TZ exactly as it was found, either putting back the old value or removing the
    // variable again.
    if (m_had) {
      qputenv("TZ", m_before);
    } else {
      qunsetenv("TZ");
    }
    // Rereads the restored zone, so tests that run later in the process see the original local
    // time.
    apply();
  }

 private:
  static void apply() {
#ifdef Q_OS_UNIX
    // tzset makes the C library reread TZ. Without it, local-time functions keep the zone they
    // loaded earlier. Only Unix builds call it.
    tzset();
#endif
  }
  // True when TZ existed before the constructor ran.
  bool m_had;
  QByteArray m_before;
};

TEST(RestValues, TimestampsAreUtcWhateverTheLocalZone) {
  // In Paris, 02:30 on 29 March 2026 does not exist locally and 02:30 on 25 October
  // happens twice; neither matters to a UTC moment.
  LocalZone paris("Europe/Paris");
  // Each text is paired with its expected seconds and nanoseconds. The list includes a local time
  // the zone skips and one it repeats, a moment one second before the epoch (seconds -1), and a
  // leap day. Fractions scale to nanoseconds: ".5" gives 500000000 and ".000001" gives 1000.
  const std::vector<std::pair<const char*, store::Timestamp>> moments = {
      {"2026-03-29T02:30:00Z", {1774751400, 0}},
      {"2026-03-29T01:00:00.5Z", {1774746000, 500000000}},
      {"2026-10-25T02:30:00.000001Z", {1792895400, 1000}},
      {"1970-01-01T00:00:00Z", {0, 0}},
      {"1969-12-31T23:59:59Z", {-1, 0}},
      {"2024-02-29T12:00:00Z", {1709208000, 0}},
  };
  for (const auto& [text, expected] : moments) {
    const store::Timestamp got = store::firestore::parseTimestamp(S(text));
    EXPECT_EQ(got.seconds, expected.seconds) << text;
    EXPECT_EQ(got.nanoseconds, expected.nanoseconds) << text;
    // Formatting the parsed timestamp and parsing the result again must land on the same second,
    // so the two functions agree with each other.
    EXPECT_EQ(store::firestore::parseTimestamp(store::firestore::formatTimestamp(got)).seconds, expected.seconds) << text;
  }
  // The member counter as the store stamps it reads back.
  const store::Map counter = store::firestore::decodeFields(
      Json::parse(R"({"lastNumber":{"integerValue":"12"},"updatedAt":{"timestampValue":"2026-03-29T02:30:00Z"}})"), kDb);
  EXPECT_EQ(counter.value(S("updatedAt")).toTimestamp().seconds, 1774751400);

  // None of these may parse, and each must throw: the 29th day of a month that has 28 days that
  // year, month 13, hour 24, minute 60, a time with no zone suffix, and an offset other than "Z".
  for (const char* invalid : {"2026-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-03-29T24:00:00Z",
                              "2026-03-29T02:60:00Z", "2026-03-29T02:30:00", "2026-03-29T02:30:00+01:00"}) {
    EXPECT_THROW(store::firestore::parseTimestamp(S(invalid)), platform::CloudException) << invalid;
  }
}

TEST(RestValues, MalformedValuesAreStoreErrors) {
  // Each entry is wrong in one way: the tag holds the wrong JSON type, a string cannot be read as
  // the tag's kind, the tag is unknown, the object has no tag, or the top level is not an object.
  const std::vector<const char*> malformed = {
      R"({"booleanValue":"yes"})",
      R"({"booleanValue":1})",
      R"({"integerValue":true})",
      R"({"integerValue":"12x"})",
      R"({"integerValue":1.5})",
      R"({"doubleValue":"many"})",
      R"({"doubleValue":null})",
      R"({"timestampValue":5})",
      R"({"timestampValue":"yesterday"})",
      R"({"stringValue":7})",
      R"({"stringValue":null})",
      R"({"bytesValue":"!!!"})",
      R"({"bytesValue":3})",
      R"({"referenceValue":{}})",
      R"({"geoPointValue":"5,3"})",
      R"({"geoPointValue":{"latitude":"north"}})",
      R"({"arrayValue":[]})",
      R"({"arrayValue":{"values":{}}})",
      R"({"arrayValue":{"values":[{"booleanValue":"no"}]}})",
      R"({"mapValue":"x"})",
      R"({"mapValue":{"fields":[]}})",
      R"({"mapValue":{"fields":{"a":{"integerValue":{}}}}})",
      R"({"somethingValue":1})",
      R"({})",
      R"([])",
      R"("text")",
  };
  // Passing requires a CloudException with code internal. A successful decode fails the case. So
  // does any other std::exception, such as a type error from the JSON library escaping
  // unconverted.
  for (const char* json : malformed) {
    try {
      store::firestore::decodeValue(Json::parse(json), kDb);
      ADD_FAILURE() << json << " decoded";
    } catch (const platform::CloudException& e) {
      EXPECT_EQ(e.code(), store::codes::internal) << json;
    } catch (const std::exception& e) {
      ADD_FAILURE() << json << " escaped as " << e.what();
    }
  }
}

// A value nested `levels` deep: maps, arrays or both by turns, around one null.
std::string nestedValue(int levels, const char* kinds) {
  // Openers are appended outermost first. Each closer is prepended, so the closers end up
  // innermost first and match the openers.
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    // "maps" (first letter 'm') nests maps only. "both" ('b') uses a map at even levels and an
    // array at odd ones. Anything else, such as "arrays", nests arrays. For example,
    // nestedValue(2, "both") gives
    // {"mapValue":{"fields":{"a":{"arrayValue":{"values":[{"nullValue":null}]}}}}}.
    const bool map = kinds[0] == 'm' || (kinds[0] == 'b' && i % 2 == 0);
    open += map ? R"({"mapValue":{"fields":{"a":)" : R"({"arrayValue":{"values":[)";
    close = (map ? "}}}" : "]}}") + close;
  }
  return open + R"({"nullValue":null})" + close;
}

TEST(RestValues, AValueNestedWithoutEndIsAStoreErrorNotACrash) {
  for (const char* kinds : {"maps", "arrays", "both"}) {
    SCOPED_TRACE(kinds);
    // As deep as the store keeps, and more, decodes.
    const Value shallow = store::firestore::decodeValue(Json::parse(nestedValue(40, kinds)), kDb);
    EXPECT_NE(shallow.kind(), Value::Kind::Null);
    try {
      // Twenty thousand levels must stop with a store error naming the 100-level limit, whichever
      // of the three shapes is used.
      store::firestore::decodeValue(Json::parse(nestedValue(20000, kinds)), kDb);
      ADD_FAILURE() << "decoded";
    } catch (const platform::CloudException& e) {
      EXPECT_EQ(e.code(), store::codes::internal);
      EXPECT_EQ(e.detail(), S("Unreadable value in a store response: nested more than 100 levels deep."));
    }
  }

  // The backup's own reading of the same values.
  for (const char* kinds : {"maps", "arrays", "both"}) {
    SCOPED_TRACE(kinds);
    // BackupRestService has its own decoder. It returns JSON, so success here means a structured
    // (object or array) result.
    EXPECT_TRUE(services::BackupRestService::decodeValue(Json::parse(nestedValue(40, kinds))).is_structured());
    try {
      services::BackupRestService::decodeValue(Json::parse(nestedValue(20000, kinds)));
      ADD_FAILURE() << "decoded";
    } catch (const platform::GeneralException& e) {
      // The backup decoder reports the same depth problem as a GeneralException with its own
      // French message, not as a CloudException.
      EXPECT_EQ(e.message(), S("Réponse Firestore invalide."));
    }
  }

  // A document read so.
  const std::string document = R"({"name":"projects/p/databases/(default)/documents/clubs/A","fields":{"a":)" +
                               nestedValue(20000, "maps") + "}}";
  // The fake client's lambda answers every request with status 200 and the deeply nested document,
  // so the depth check is reached through getDocument.
  auto http = std::make_shared<testsupport::FakeHttpClient>(
      [document](const auto&) { return testsupport::FakeHttpClient::answer(200, document); });
  store::firestore::FirestoreConfig config;
  // Port 1 on the loopback address. The endpoint only has to be a well-formed URL, because the
  // fake client supplies the answer.
  config.endpoint = S("http://127.0.0.1:1");
  config.projectId = S("p");
  store::firestore::FirestoreBackend backend(config, http);
  try {
    testsupport::wait(backend.getDocument(S("clubs/A")));
    ADD_FAILURE() << "read";
  } catch (const platform::CloudException& e) {
    // The depth error from the decoder reaches the caller of getDocument with the code internal.
    EXPECT_EQ(e.code(), store::codes::internal);
  }
}

TEST(RestValues, FieldPathsQuoteWhatIsNotAnIdentifier) {
  // Segments that are plain identifiers are joined with dots. A segment that starts with a digit,
  // contains '-', or has non-ASCII letters is wrapped in backquotes. Inside the quotes, a
  // backquote or a backslash is escaped with a backslash.
  EXPECT_EQ(store::firestore::encodeFieldPath({S("fees"), S("Jaune")}), S("fees.Jaune"));
  EXPECT_EQ(store::firestore::encodeFieldPath({S("2026-03-05")}), S("`2026-03-05`"));
  EXPECT_EQ(store::firestore::encodeFieldPath({S("a`b\\c")}), S("`a\\`b\\\\c`"));
  EXPECT_EQ(store::firestore::encodeFieldPath({S("Élève")}), S("`Élève`"));
}

// A server that takes connections and never answers.
class SilentServer {
 public:
  SilentServer() {
    // Port 0 lets the system pick a free port, and endpoint() reads the chosen port back.
    m_server.listen(QHostAddress::LocalHost, 0);
    // Each accepted socket is kept open and never read or written, so the client waits until its
    // deadline. Qt makes pending connections children of the server, so they are freed along with
    // it.
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = m_server.nextPendingConnection()) m_sockets.push_back(s);
    });
  }
  QString endpoint() const { return S("http://127.0.0.1:%1").arg(m_server.serverPort()); }
  // The number of TCP connections accepted so far. A retried request would open another one.
  std::size_t connections() const { return m_sockets.size(); }

 private:
  QTcpServer m_server;
  std::vector<QTcpSocket*> m_sockets;
};

TEST(HttpDeadline, ARequestWithoutAnswerEndsAtItsDeadline) {
  SilentServer server;
  http::NetworkHttpClient client;
  try {
    // A 300 ms deadline with no byte ever answered must end the request as a Timeout. The URL's
    // query carries a value that must not show up in the error text.
    testsupport::wait(client.get(QUrl(server.endpoint() + S("/x?key=secret")), {}, std::chrono::milliseconds(300)));
    ADD_FAILURE() << "no answer, no response";
  } catch (const http::HttpException& e) {
    EXPECT_EQ(e.kind(), http::HttpException::Kind::Timeout);
    EXPECT_FALSE(e.text().contains(S("secret"))) << "the query stays out of the message";
  }

  store::firestore::FirestoreConfig config;
  config.endpoint = server.endpoint();
  config.projectId = S("p");
  // The backend turns the client's Timeout into the store code deadlineExceeded.
  config.deadline = std::chrono::milliseconds(300);
  store::firestore::FirestoreBackend backend(config, std::make_shared<http::NetworkHttpClient>());
  try {
    testsupport::wait(backend.getDocument(S("users/u1")));
    ADD_FAILURE() << "no answer, no document";
  } catch (const platform::CloudException& e) {
    EXPECT_EQ(e.code(), store::codes::deadlineExceeded);
  }
  // Two connections: one from the bare client and one from the backend. A third would mean the
  // backend sent its timed-out request again.
  EXPECT_EQ(server.connections(), 2u) << "a stalled request is not sent again";
}


// A server that answers every request slowly: the headers, then one part of the body
// every `gap` until `parts` have gone out.
class TrickleServer {
 public:
  TrickleServer(int parts, std::chrono::milliseconds gap) : m_parts(parts) {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this, gap] {
      while (QTcpSocket* s = m_server.nextPendingConnection()) {
        // readyRead can fire more than once for one request. The "answered" property on the socket
        // makes sure the headers and the timer start only once per connection.
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, gap] {
          s->readAll();
          if (s->property("answered").toBool()) return;
          s->setProperty("answered", true);
          // The body is "[" plus parts × 10 spaces plus "]", which is an empty JSON array. With 8
          // parts, the Content-Length is 8 × 10 + 2 = 82.
          s->write(QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ") +
                   QByteArray::number(m_parts * 10 + 2) + "\r\n\r\n[");
          // The timer is parented to the socket, so it is destroyed with it. The shared counter is
          // the same one for every call of the timeout lambda.
          auto* timer = new QTimer(s);
          auto sent = std::make_shared<int>(0);
          QObject::connect(timer, &QTimer::timeout, s, [this, s, timer, sent] {
            s->write(QByteArray(10, ' '));
            // After the last part, the closing bracket completes the body and the timer stops.
            if (++*sent == m_parts) {
              s->write("]");
              timer->stop();
            }
          });
          timer->start(gap);
        });
      }
    });
  }
  QString endpoint() const { return S("http://127.0.0.1:%1").arg(m_server.serverPort()); }

 private:
  QTcpServer m_server;
  // The number of 10-space parts sent after the headers.
  int m_parts;
};

TEST(HttpDeadline, ALongAnswerThatKeepsComingIsNeverCutOff) {
  // Eight parts 100 ms apart: 800 ms in all, against a deadline of 300 ms.
  TrickleServer server(8, std::chrono::milliseconds(100));
  http::NetworkHttpClient client;
  QElapsedTimer timer;
  timer.start();
  const http::Response response =
      testsupport::wait(client.get(QUrl(server.endpoint() + S("/slow")), {}, std::chrono::milliseconds(300)));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body.size(), 8 * 10 + 2);
  // Eight gaps of 100 ms give about 800 ms in total. The threshold of 700 leaves room for timer
  // jitter.
  EXPECT_GE(timer.elapsed(), 700) << "the answer really took longer than the deadline";

  // The same answer through the store: no deadline error, and the (empty) results.
  store::firestore::FirestoreConfig config;
  config.endpoint = server.endpoint();
  config.projectId = S("p");
  config.deadline = std::chrono::milliseconds(300);
  // With a single attempt, a deadline error cannot be hidden by a retry that succeeds.
  config.retry.maxAttempts = 1;
  store::firestore::FirestoreBackend backend(config, std::make_shared<http::NetworkHttpClient>());
  store::QuerySpec query;
  query.collectionPath = S("clubs/c1/attendance");
  // The trickled body is an empty array, which runQuery reads as no documents.
  EXPECT_TRUE(testsupport::wait(backend.runQuery(query)).empty());
}

}  // namespace
