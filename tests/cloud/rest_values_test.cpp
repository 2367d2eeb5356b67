// The REST value encoding of the Firestore back end, and the HTTP client's deadline.
#include <QTcpServer>
#include <QTcpSocket>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "platform/http/http_client.h"
#include "platform/store/errors.h"
#include "platform/store/firestore/firestore_backend.h"
#include "platform/store/firestore/rest_values.h"
#include "support/wait.h"

namespace {

using store::Value;
using store::firestore::Json;

QString S(const char* text) { return QString::fromUtf8(text); }
const QString kDb = S("projects/p/databases/(default)");

TEST(RestValues, EncodeAsTheRestInterfaceSpellsThem) {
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
    EXPECT_EQ(store::firestore::encodeValue(value, kDb).dump(), json);
  }
}

TEST(RestValues, DecodeWhatTheServerSends) {
  struct Case {
    const char* json;
    Value expected;
  };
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
    EXPECT_TRUE(got == c.expected) << c.json;
  }
  const Value nan = store::firestore::decodeValue(Json::parse(R"({"doubleValue":"NaN"})"), kDb);
  EXPECT_TRUE(std::isnan(nan.toDouble()));
  const Value ordered =
      store::firestore::decodeValue(Json::parse(R"({"mapValue":{"fields":{"z":{"nullValue":null},"a":{"nullValue":null}}}})"), kDb);
  EXPECT_EQ(ordered.toMap().keys(), (std::vector<QString>{S("z"), S("a")})) << "the server's field order is kept";
}

TEST(RestValues, FieldPathsQuoteWhatIsNotAnIdentifier) {
  EXPECT_EQ(store::firestore::encodeFieldPath({S("fees"), S("Jaune")}), S("fees.Jaune"));
  EXPECT_EQ(store::firestore::encodeFieldPath({S("2026-03-05")}), S("`2026-03-05`"));
  EXPECT_EQ(store::firestore::encodeFieldPath({S("a`b\\c")}), S("`a\\`b\\\\c`"));
  EXPECT_EQ(store::firestore::encodeFieldPath({S("Élève")}), S("`Élève`"));
}

// A server that takes connections and never answers.
class SilentServer {
 public:
  SilentServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = m_server.nextPendingConnection()) m_sockets.push_back(s);
    });
  }
  QString endpoint() const { return S("http://127.0.0.1:%1").arg(m_server.serverPort()); }

 private:
  QTcpServer m_server;
  std::vector<QTcpSocket*> m_sockets;
};

TEST(HttpDeadline, ARequestWithoutAnswerEndsAtItsDeadline) {
  SilentServer server;
  http::NetworkHttpClient client;
  try {
    testsupport::wait(client.get(QUrl(server.endpoint() + S("/x?key=secret")), {}, std::chrono::milliseconds(300)));
    ADD_FAILURE() << "no answer, no response";
  } catch (const http::HttpException& e) {
    EXPECT_EQ(e.kind(), http::HttpException::Kind::Timeout);
    EXPECT_FALSE(e.text().contains(S("secret"))) << "the query stays out of the message";
  }

  store::firestore::FirestoreConfig config;
  config.endpoint = server.endpoint();
  config.projectId = S("p");
  config.deadline = std::chrono::milliseconds(300);
  config.retry.initialDelay = std::chrono::milliseconds(1);
  store::firestore::FirestoreBackend backend(config, std::make_shared<http::NetworkHttpClient>());
  try {
    testsupport::wait(backend.getDocument(S("users/u1")));
    ADD_FAILURE() << "no answer, no document";
  } catch (const platform::CloudException& e) {
    EXPECT_EQ(e.code(), store::codes::deadlineExceeded);
  }
}

}  // namespace
