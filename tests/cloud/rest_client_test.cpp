// The Firestore back end and the Identity Toolkit client on answers that the emulators
// never give: temporary failures, malformed bodies, many callers at once.
#include <gtest/gtest.h>

#include <deque>

#include "fake_http_client.h"
#include "platform/auth/identity_toolkit_auth_client.h"
#include "platform/store/errors.h"
#include "platform/store/firestore/firestore_backend.h"
#include "support/wait.h"

namespace {

using store::firestore::FirestoreBackend;
using testsupport::FakeHttpClient;

QString S(const char* text) { return QString::fromUtf8(text); }

// Returns the code of a thrown CloudException, or "ok" when the action finishes. Any other
// exception passes through.
QString codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::CloudException& e) {
    return e.code();
  }
  return S("ok");
}

// A document in the Firestore REST form, with one integer field n = 1; the REST form carries
// integers as strings.
const std::string kDocument =
    R"({"name":"projects/p/databases/(default)/documents/users/u1","fields":{"n":{"integerValue":"1"}},)"
    R"("updateTime":"2026-03-05T10:00:00.000000Z"})";

// Retry waits of 1 to 4 ms keep the retry cases fast. The endpoint host is never contacted,
// because every test here passes a FakeHttpClient.
store::firestore::FirestoreConfig fastConfig() {
  store::firestore::FirestoreConfig config;
  config.endpoint = S("http://store.test");
  config.projectId = S("p");
  config.retry.initialDelay = std::chrono::milliseconds(1);
  config.retry.maxDelay = std::chrono::milliseconds(4);
  return config;
}

// One scripted answer: an HTTP status, or no answer at all.
enum : int { kTimeout = -1, kNoNetwork = -2 };

// Timeouts and network failures are thrown the way the HTTP client throws them. Statuses other
// than 200, 503 and 429 get a body that is not JSON, so the outcome for 403, 400, 500 or 504 must
// come from the status code alone.
http::Response scripted(int status, const std::string& okBody) {
  if (status == kTimeout) throw http::HttpException(http::HttpException::Kind::Timeout, S("stalled"));
  if (status == kNoNetwork) throw http::HttpException(http::HttpException::Kind::Network, S("no route"));
  if (status == 200) return FakeHttpClient::answer(200, okBody);
  if (status == 503)
    return FakeHttpClient::answer(503, R"({"error":{"code":503,"status":"UNAVAILABLE","message":"busy"}})");
  if (status == 429)
    return FakeHttpClient::answer(429, R"({"error":{"code":429,"status":"RESOURCE_EXHAUSTED","message":"quota"}})");
  return FakeHttpClient::answer(status, "not json");
}

TEST(FirestoreRetries, ReadsOutlastTemporaryFailures) {
  struct Case {
    std::vector<int> answers;
    const char* outcome;
    int requests;
  };
  // At most five requests are sent. Six 503s stop at the fifth, so the final 200 is never reached.
  // 503, 429, 504 and lost networks are retried; timeouts, 403, 400 and 500 are not.
  const std::vector<Case> cases = {
      {{200}, "ok", 1},
      {{503, 200}, "ok", 2},
      {{429, 429, 200}, "ok", 3},
      {{504, 200}, "ok", 2},
      {{kNoNetwork, 503, 200}, "ok", 3},
      // A stalled request waited its whole deadline already.
      {{kTimeout, 200}, "deadline-exceeded", 1},
      {{503, 503, 503, 503, 503, 200}, "unavailable", 5},
      {{429, 429, 429, 429, 429}, "resource-exhausted", 5},
      {{403, 200}, "permission-denied", 1},
      {{400, 200}, "invalid-argument", 1},
      {{500, 200}, "internal", 1},
  };
  // Every kind of read: a document, a query, a read inside a transaction.
  const std::vector<std::pair<const char*, std::string>> reads = {
      {"get", kDocument}, {"query", "[{\"document\":" + kDocument + "}]"}, {"transaction", "[{\"found\":" + kDocument + "}]"}};
  for (const auto& [read, okBody] : reads) {
    for (const Case& c : cases) {
      // Shared with the fake's handler, which takes one scripted answer per request.
      auto answers = std::make_shared<std::deque<int>>(c.answers.begin(), c.answers.end());
      const std::string body = okBody;
      auto http = std::make_shared<FakeHttpClient>([answers, body](const FakeHttpClient::Request&) {
        const int status = answers->front();
        answers->pop_front();
        return scripted(status, body);
      });
      FirestoreBackend backend(fastConfig(), http);
      // The equality checks inside run only when no exception was thrown; otherwise the code is
      // compared below.
      const QString got = codeOf([&] {
        if (S(read) == u"get") {
          EXPECT_EQ(testsupport::wait(backend.getDocument(S("users/u1"))).get(S("n")), store::Value(1));
        } else if (S(read) == u"query") {
          store::QuerySpec query;
          query.collectionPath = S("users");
          EXPECT_EQ(testsupport::wait(backend.runQuery(query)).size(), 1u);
        } else {
          auto tx = testsupport::wait(backend.beginTransaction());
          EXPECT_TRUE(testsupport::wait(backend.transactionGet(*tx, S("users/u1"))).exists());
        }
      });
      EXPECT_EQ(got, S(c.outcome)) << read << " after " << c.answers.size() << " answers";
      EXPECT_EQ(static_cast<int>(http->requests().size()), c.requests) << read;
    }
  }
}

// Batch reads always succeed outside the script, so only commit requests take the scripted
// answers.
TEST(FirestoreRetries, CommitsAreSentAgainOnlyWhenRepeatingCannotChangeTheirOutcome) {
  struct Case {
    const char* what;
    bool inTransaction;
    bool readFirst;  // the transaction read the document (found), which puts a version on the commit
    std::vector<int> answers;
    const char* outcome;
    int commits;
  };
  const std::vector<Case> cases = {
      {"a batch", false, false, {503, 200}, "ok", 2},
      {"a batch", false, false, {kNoNetwork, 429, 504, 200}, "ok", 4},
      {"a batch", false, false, {403}, "permission-denied", 1},
      {"a transaction without reads", true, false, {503, 200}, "ok", 2},
      // A version precondition: a first commit that applied unseen would fail when repeated.
      {"a transaction over a document read", true, true, {503, 200}, "unavailable", 1},
      {"a transaction over a document read", true, true, {429, 200}, "resource-exhausted", 1},
  };
  for (const Case& c : cases) {
    auto answers = std::make_shared<std::deque<int>>(c.answers.begin(), c.answers.end());
    auto http = std::make_shared<FakeHttpClient>([answers](const FakeHttpClient::Request& r) {
      if (r.url.path().endsWith(u":batchGet")) return FakeHttpClient::answer(200, "[{\"found\":" + kDocument + "}]");
      const int status = answers->front();
      answers->pop_front();
      return scripted(status, R"({"writeResults":[{}]})");
    });
    FirestoreBackend backend(fastConfig(), http);
    std::vector<store::Write> writes{{store::Write::Op::Set, S("users/u1"), store::Map{{S("n"), 2}}}};
    const QString got = codeOf([&] {
      if (!c.inTransaction) {
        testsupport::wait(backend.commit(writes));
        return;
      }
      auto tx = testsupport::wait(backend.beginTransaction());
      if (c.readFirst) testsupport::wait(backend.transactionGet(*tx, S("users/u1")));
      testsupport::wait(backend.commitTransaction(*tx, writes));
    });
    EXPECT_EQ(got, S(c.outcome)) << c.what;
    EXPECT_EQ(http->count(S(":commit")), c.commits) << c.what;
  }
}

// Attempt n may wait up to 100 × 2^(n−1) ms, capped at 1000: attempt 4 allows 800, and attempt 5
// would allow 1600 but gets 1000. Across 200 draws, each wait must be at least half its ceiling,
// and the draws must not all be equal.
TEST(FirestoreRetries, WaitsDoubleUpToTheirCapAndVary) {
  store::firestore::RetryPolicy policy;
  policy.initialDelay = std::chrono::milliseconds(100);
  policy.maxDelay = std::chrono::milliseconds(1000);
  const std::vector<std::pair<int, qint64>> ceilings = {{1, 100}, {2, 200}, {3, 400}, {4, 800}, {5, 1000}, {9, 1000}};
  for (const auto& [attempt, ceiling] : ceilings) {
    qint64 least = ceiling, most = 0;
    for (int i = 0; i < 200; ++i) {
      const qint64 d = store::firestore::retryDelay(policy, attempt).count();
      least = std::min(least, d);
      most = std::max(most, d);
    }
    EXPECT_GE(least, ceiling / 2) << attempt;
    EXPECT_LE(most, ceiling) << attempt;
    EXPECT_LT(least, most) << "attempt " << attempt << " waits a random time";
  }
}

// Each case answers 200 with a body of the wrong shape, and each must surface as a CloudException
// with code "internal".
TEST(FirestoreAnswers, MalformedAnswersAreStoreErrors) {
  const std::string prefix = R"({"name":"projects/p/databases/(default)/documents/users/u1","fields":)";
  struct Case {
    const char* what;
    const char* read;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"a boolean spelt as text", "get", prefix + R"({"b":{"booleanValue":"yes"}}})"},
      {"an integer that is not one", "get", prefix + R"({"b":{"integerValue":true}}})"},
      {"fields that are a list", "get", prefix + R"([]})"},
      {"a body that is not JSON", "get", "<html>"},
      {"a document that is a text", "get", R"("users/u1")"},
      {"query results that are no list", "query", R"({"document":{}})"},
      {"a query result without a name", "query", R"([{"document":{"fields":{}}}])"},
      {"a query result named by a number", "query", R"([{"document":{"name":5}}])"},
      {"a query result of another database", "query", R"([{"document":{"name":"projects/q/databases/(default)/documents/users/u1"}}])"},
      {"a query result that is a number", "query", R"([5])"},
      {"a malformed value in a query result", "query", "[{\"document\":" + prefix + R"({"b":{"stringValue":7}}}}])"},
      {"a transaction read without version", "transaction", R"([{"found":{"name":"x","fields":{}}}])"},
      {"a transaction read that is a text", "transaction", R"([{"found":"users/u1"}])"},
  };
  for (const Case& c : cases) {
    const std::string body = c.body;
    auto http = std::make_shared<FakeHttpClient>(
        [body](const FakeHttpClient::Request&) { return FakeHttpClient::answer(200, body); });
    FirestoreBackend backend(fastConfig(), http);
    const QString got = codeOf([&] {
      // A CloudException is rethrown for codeOf to read. Any other exception is reported as a
      // failure and then also leaves codeOf returning "ok".
      try {
        if (S(c.read) == u"get") {
          testsupport::wait(backend.getDocument(S("users/u1")));
        } else if (S(c.read) == u"query") {
          store::QuerySpec query;
          query.collectionPath = S("users");
          testsupport::wait(backend.runQuery(query));
        } else {
          auto tx = testsupport::wait(backend.beginTransaction());
          testsupport::wait(backend.transactionGet(*tx, S("users/u1")));
        }
      } catch (const platform::CloudException&) {
        throw;
      } catch (const std::exception& e) {
        ADD_FAILURE() << c.what << " escaped as " << e.what();
      }
    });
    EXPECT_EQ(got, S("internal")) << c.what;
  }
}

// An account signed in through a fake Identity Toolkit whose token answers come late.
class SharedRefreshTest : public ::testing::Test {
 protected:
  // Sign-in gives token t0, valid for 3600 s. Each refresh issues t1, t2 and so on, numbered by
  // m_issued, unless m_refreshFails makes it answer 503. Every other request gets kDocument.
  void SetUp() override {
    m_http = std::make_shared<FakeHttpClient>([this](const FakeHttpClient::Request& r) {
      const QString path = r.url.path();
      if (path.endsWith(u"accounts:signInWithPassword"))
        return FakeHttpClient::answer(
            200, R"({"localId":"u1","email":"a@club.test","idToken":"t0","refreshToken":"r0","expiresIn":"3600"})");
      if (path.endsWith(u"/v1/token")) {
        if (m_refreshFails) return FakeHttpClient::answer(503, R"({"error":{"message":"UNAVAILABLE"}})");
        ++m_issued;
        return FakeHttpClient::answer(200, QStringLiteral(R"({"id_token":"t%1","refresh_token":"r%1","expires_in":"3600"})")
                                               .arg(m_issued)
                                               .toStdString());
      }
      return FakeHttpClient::answer(200, kDocument);
    });
    auth::IdentityToolkitConfig config;
    config.apiKey = S("key");
    config.authEndpoint = S("http://auth.test");
    config.secureTokenEndpoint = S("http://token.test");
    // Token expiry is judged by m_now, so the tests move time forward without waiting.
    config.clock = [this] { return m_now; };
    m_client = std::make_unique<auth::IdentityToolkitAuthClient>(config, m_http);
    m_client->start();
    testsupport::wait(m_client->signInWithEmailAndPassword(S("a@club.test"), S("secret1")));
    // Latency is added only after sign-in, so that concurrent callers overlap while a refresh is
    // in flight.
    m_http->setLatency(std::chrono::milliseconds(20));
  }

  // Moves the clock two hours ahead in milliseconds, past the token's one-hour lifetime.
  void expire() { m_now += 2 * 3600 * 1000; }

  qint64 m_now = 1'800'000'000'000;
  int m_issued = 0;
  bool m_refreshFails = false;
  std::shared_ptr<FakeHttpClient> m_http;
  std::unique_ptr<auth::IdentityToolkitAuthClient> m_client;
};

// Five concurrent calls, the fourth of them forced, all receive t1 from a single refresh request.
TEST_F(SharedRefreshTest, CallersOnAnExpiredTokenShareOneRefresh) {
  expire();
  std::vector<QCoro::Task<std::optional<QString>>> calls;
  for (int i = 0; i < 5; ++i) calls.push_back(m_client->getIdToken(i == 3));
  for (auto& call : calls) EXPECT_EQ(testsupport::wait(std::move(call)), std::optional<QString>(S("t1")));
  EXPECT_EQ(m_http->count(S("/v1/token")), 1);

  // Five store requests at once on the next expiry: one refresh, and all carry its token.
  expire();
  store::firestore::FirestoreConfig config = fastConfig();
  auth::IdentityToolkitAuthClient* client = m_client.get();
  config.tokens = [client](bool force) { return client->getIdToken(force); };
  FirestoreBackend backend(config, m_http);
  std::vector<QCoro::Task<store::DocumentSnapshot>> reads;
  for (int i = 0; i < 5; ++i) reads.push_back(backend.getDocument(S("users/u1")));
  for (auto& read : reads) EXPECT_TRUE(testsupport::wait(std::move(read)).exists());
  EXPECT_EQ(m_http->count(S("/v1/token")), 2);
  for (const auto& r : m_http->requests()) {
    if (r.url.host() == u"store.test") {
      EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer t2"));
    }
  }
}

// Every caller waiting on the failed refresh gets "internal-error" from that one request, and the
// user stays signed in.
TEST_F(SharedRefreshTest, AFailedRefreshFailsEveryCallerAndTheNextCallTriesAgain) {
  expire();
  m_refreshFails = true;
  std::vector<QCoro::Task<std::optional<QString>>> calls;
  for (int i = 0; i < 5; ++i) calls.push_back(m_client->getIdToken());
  for (auto& call : calls) {
    EXPECT_EQ(codeOf([&] { testsupport::wait(std::move(call)); }), S("internal-error"));
  }
  EXPECT_EQ(m_http->count(S("/v1/token")), 1);
  EXPECT_TRUE(m_client->currentUser()) << "a service that failed ends no session";

  m_refreshFails = false;
  // A failed refresh did not advance m_issued, so the retry receives t1 from a second token
  // request.
  EXPECT_EQ(testsupport::wait(m_client->getIdToken()), std::optional<QString>(S("t1")));
  EXPECT_EQ(m_http->count(S("/v1/token")), 2);
}

}  // namespace
