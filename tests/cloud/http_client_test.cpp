// The HTTP client, and the cloud clients built on it, against loopback servers that
// redirect, send too much or send too slowly.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <future>
#include <functional>
#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "support/loopback_http_server.h"
#include "platform/auth/identity_toolkit_auth_client.h"
#include "platform/filestorage/file_storage.h"
#include "platform/http/http_client.h"
#include "platform/store/document_store.h"
#include "platform/store/firestore/firestore_backend.h"
#include "services/backup_rest_service.h"
#include "support/wait.h"

namespace {

using testsupport::LoopbackHttpServer;
using testsupport::wait;

QString S(const char* text) { return QString::fromUtf8(text); }

// Signed in as u1 with a fixed token.
class SignedInAuth : public auth::AuthClient {
 public:
  // Publishes user u1 on construction, so callers that need a current user find one without
  // signing in. The other methods do nothing.
  SignedInAuth() { publish({auth::AuthUser{S("u1"), S("u1@club.test")}, std::nullopt}); }
  QCoro::Task<auth::UserCredential> signInWithEmailAndPassword(QString, QString) override { co_return {}; }
  QCoro::Task<auth::UserCredential> createUserWithEmailAndPassword(QString, QString) override { co_return {}; }
  QCoro::Task<void> signOut() override { co_return; }
  // Every token request yields the same value, whether or not a refresh is forced.
  QCoro::Task<std::optional<QString>> getIdToken(bool) override { co_return S("secret-token"); }
  QCoro::Task<void> updatePassword(QString) override { co_return; }
  QCoro::Task<void> deleteCurrentUser() override { co_return; }
};

QCoro::Task<std::optional<QString>> storageToken() { co_return S("secret-token"); }
QCoro::Task<std::optional<QString>> storeToken(bool) { co_return S("secret-token"); }

// The club A of u1, empty, as the store's REST interface lists it.
LoopbackHttpServer::Answer emptyClub() {
  // Routes on the path alone, without the query string: u1's user document, club A, a 404 for the
  // students counter, and an empty JSON object for anything else.
  return [](LoopbackHttpServer& server, QTcpSocket* socket, const LoopbackHttpServer::Request& r) {
    const QByteArray path = r.target.split('?').constFirst();
    LoopbackHttpServer::Answer answer;
    if (path.endsWith("/documents/users/u1")) {
      answer = LoopbackHttpServer::respond(
          200, R"({"name":"projects/p/databases/(default)/documents/users/u1","fields":{)"
               R"("clubId":{"stringValue":"A"},"active":{"booleanValue":true},"role":{"stringValue":"president"}}})");
    } else if (path.endsWith("/documents/clubs/A")) {
      answer = LoopbackHttpServer::respond(
          200, R"({"name":"projects/p/databases/(default)/documents/clubs/A","fields":{"name":{"stringValue":"A"}}})");
    } else if (path.endsWith("/counters/students")) {
      answer = LoopbackHttpServer::respond(404, "{}");
    } else {
      answer = LoopbackHttpServer::respond(200, "{}");
    }
    // The chosen answer is applied to the same socket and request, so this wrapper only routes.
    answer(server, socket, r);
  };
}

TEST(HttpClientRedirects, NoRedirectIsFollowedAndNothingReachesItsTarget) {
  const struct {
    const char* verb;
    int status;
  } cases[] = {{"GET", 301}, {"GET", 302}, {"GET", 303}, {"GET", 307}, {"GET", 308}, {"POST", 302}, {"POST", 307}};
  for (const auto& c : cases) {
    // A new pair of servers for each case keeps each case's connection count separate.
    LoopbackHttpServer elsewhere(LoopbackHttpServer::respond(200, R"({"taken":true})"));
    LoopbackHttpServer origin(LoopbackHttpServer::redirect(c.status, elsewhere.endpoint() + S("/collect")));
    http::NetworkHttpClient client;
    const QUrl url(origin.endpoint() + S("/v1/doc"));
    const http::Headers headers{{"Authorization", "Bearer secret-token"}};
    // The client must return the redirect itself as the response, with its 3xx status.
    const http::Response response = QByteArray(c.verb) == "GET" ? wait(client.get(url, headers))
                                                                : wait(client.post(url, headers, "payload"));
    EXPECT_EQ(response.status, c.status) << c.verb << " " << c.status;
    EXPECT_FALSE(response.isSuccess()) << c.status;
    EXPECT_EQ(origin.requests.size(), 1u) << c.status;
    // Counting connections rather than requests checks that the client does not even open a socket
    // to the redirect target.
    EXPECT_EQ(elsewhere.connections, 0) << c.verb << " " << c.status << " was followed";
  }
}

// Each client of the program on a redirect: the call fails and the redirect's target
// hears nothing.
TEST(HttpClientRedirects, EveryCloudClientFailsOnARedirect) {
  using Run = std::function<void(const QString& endpoint, std::shared_ptr<http::HttpClient> http)>;
  auto store = [](const QString& endpoint, std::shared_ptr<http::HttpClient> http) {
    store::firestore::FirestoreConfig config;
    config.endpoint = endpoint;
    config.projectId = S("p");
    config.deadline = std::chrono::seconds(5);
    // A single attempt keeps the store from retrying the redirected request.
    config.retry.maxAttempts = 1;
    config.tokens = storeToken;
    return store::DocumentStore(std::make_shared<store::firestore::FirestoreBackend>(config, std::move(http)));
  };
  auto storage = [](const QString& endpoint, std::shared_ptr<http::HttpClient> http) {
    filestorage::FirebaseStorageConfig config;
    config.endpoint = endpoint;
    config.bucket = S("b");
    config.deadline = std::chrono::seconds(5);
    config.tokens = storageToken;
    return std::make_shared<filestorage::FirebaseStorageClient>(config, std::move(http));
  };
  filestorage::UploadMetadata gzip;
  gzip.contentType = S("application/gzip");
  const struct {
    const char* what;
    int status;
    Run run;
  } cases[] = {
      {"a document read", 307,
       [&](const QString& e, auto http) { wait(store(e, http).doc(S("clubs/A")).get()); }},
      {"a query", 307, [&](const QString& e, auto http) { wait(store(e, http).collection(S("clubs/A/students")).get()); }},
      {"a commit", 307,
       [&](const QString& e, auto http) { wait(store(e, http).doc(S("clubs/A/students/s1")).set(store::Map{})); }},
      {"a sign-in", 307,
       [&](const QString& e, auto http) {
         auth::IdentityToolkitConfig config;
         config.apiKey = S("key");
         // Both endpoints point at the redirecting origin, so whichever one the sign-in calls
         // meets the redirect.
         config.authEndpoint = e;
         config.secureTokenEndpoint = e;
         config.deadline = std::chrono::seconds(5);
         auth::IdentityToolkitAuthClient client(config, std::move(http));
         wait(client.signInWithEmailAndPassword(S("a@club.test"), S("secret1")));
       }},
      {"a backup upload", 302,
       [&](const QString& e, auto http) { wait(storage(e, http)->putData(S("clubs/A/backups/x"), "x", gzip)); }},
      {"a backup read", 307,
       [&](const QString& e, auto http) {
         SignedInAuth user;
         // The backup service gets the redirecting endpoint for its REST reads and no storage
         // client.
         services::BackupRestService backup(user, {e, S("p"), http}, nullptr);
         wait(backup.buildBackupData(S("A")));
       }},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer elsewhere(LoopbackHttpServer::respond(200, R"({"name":"x"})"));
    LoopbackHttpServer origin(LoopbackHttpServer::redirect(c.status, elsewhere.endpoint() + S("/collect")));
    auto http = std::make_shared<http::NetworkHttpClient>();
    bool failed = false;
    try {
      c.run(origin.endpoint(), http);
    } catch (const platform::AppException& e) {
      failed = true;
      // A store error says its status in its detail; the user reads a French sentence.
      QString said = e.text();
      // For cloud errors the status may appear only in the detail, so the detail is appended
      // before searching. A 307 passes when either text contains "307".
      if (const auto* cloud = dynamic_cast<const platform::CloudException*>(&e)) said += cloud->detail();
      EXPECT_TRUE(said.contains(QString::number(c.status))) << c.what << ": " << said.toStdString();
    }
    EXPECT_TRUE(failed) << c.what << " took a " << c.status << " for a success";
    // At least one request shows that the origin was reached and the redirect was actually met.
    EXPECT_GE(origin.requests.size(), 1u) << c.what;
    EXPECT_EQ(elsewhere.connections, 0) << c.what << " followed the redirect";
  }
}

// The upload of a backup whose storage answers 302: the backup is not reported as
// uploaded.
TEST(HttpClientRedirects, ABackupUploadRedirectedElsewhereFails) {
  // Serves the club reads that the backup needs, while the bucket answers the upload with a
  // redirect.
  LoopbackHttpServer rest(emptyClub());
  LoopbackHttpServer elsewhere(LoopbackHttpServer::respond(200, R"({"name":"x"})"));
  LoopbackHttpServer bucket(LoopbackHttpServer::redirect(302, elsewhere.endpoint() + S("/v0/b/other/o")));
  auto http = std::make_shared<http::NetworkHttpClient>();
  filestorage::FirebaseStorageConfig config;
  config.endpoint = bucket.endpoint();
  config.bucket = S("b");
  config.deadline = std::chrono::seconds(5);
  config.tokens = storageToken;
  SignedInAuth user;
  services::BackupRestService backup(user, {rest.endpoint(), S("p"), http},
                                     std::make_shared<filestorage::FirebaseStorageClient>(config, http));
  try {
    const services::SavedBackup saved = wait(backup.uploadCloudBackup(S("A")));
    ADD_FAILURE() << "reported as uploaded to " << saved.location.toStdString();
  } catch (const platform::CloudException& e) {
    EXPECT_EQ(e.service(), S("storage"));
    EXPECT_EQ(e.message(), S("The file storage answered 302."));
  }
  ASSERT_EQ(bucket.requests.size(), 1u) << "the whole club was read, then the upload tried once";
  EXPECT_EQ(bucket.requests[0].method, "POST");
  EXPECT_EQ(elsewhere.connections, 0);
}

// A loopback server on a thread of its own, as a real server is, so that it keeps
// sending while this thread takes the answer in.
class ThreadedHttpServer {
 public:
  explicit ThreadedHttpServer(LoopbackHttpServer::Answer answer) {
    // The promise carries the endpoint back once the server is listening, so the constructor
    // returns only when requests can be sent.
    std::promise<QString> ready;
    std::future<QString> endpoint = ready.get_future();
    // ready is captured by reference; the constructor blocks on the future until set_value, so it
    // stays alive long enough.
    m_thread.reset(QThread::create([this, answer, &ready] {
      LoopbackHttpServer server(answer);
      QEventLoop loop;
      // m_loop is set before the promise is fulfilled, so stop() on the caller's thread finds it
      // set.
      m_loop = &loop;
      ready.set_value(server.endpoint());
      loop.exec();
      // The byte count is copied out after the loop ends, while the server still exists.
      m_sent = server.sent;
    }));
    m_thread->start();
    m_endpoint = endpoint.get();
  }
  ~ThreadedHttpServer() { stop(); }

  QString endpoint() const { return m_endpoint; }
  // What went out of the answer's body before the client hung up.
  qint64 sent() {
    // Stopping first makes m_sent final, because it is written only after the thread's loop
    // returns.
    stop();
    return m_sent;
  }

 private:
  void stop() {
    if (!m_thread->isFinished()) {
      // Queued so that quit runs in the server thread's own loop; wait then joins the thread.
      QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
      m_thread->wait();
    }
  }

  std::unique_ptr<QThread> m_thread;
  QEventLoop* m_loop = nullptr;
  QString m_endpoint;
  qint64 m_sent = 0;
};

// Runs a call expected to throw an HttpException and returns its kind, and optionally its text. A
// call that succeeds is a test failure and returns Network.
http::HttpException::Kind failureOf(const std::function<void()>& call, QString* message = nullptr) {
  try {
    call();
  } catch (const http::HttpException& e) {
    if (message) *message = e.text();
    return e.kind();
  }
  ADD_FAILURE() << "the request succeeded";
  return http::HttpException::Kind::Network;
}

TEST(HttpClientLimits, AnAnswerLargerThanTheLimitIsRefusedWhileItArrives) {
  // 1 << 20 is 1048576 bytes, the figure the error message quotes.
  constexpr qint64 kLimit = 1 << 20;
  http::NetworkHttpClient client(http::NetworkHttpClient::Limits{kLimit, std::chrono::seconds(60)});

  // Announced as too large: refused before its body.
  LoopbackHttpServer announced(LoopbackHttpServer::respond(200, QByteArray(kLimit + 1, 'x')));
  QString message;
  EXPECT_EQ(failureOf([&] { wait(client.get(QUrl(announced.endpoint() + S("/big?key=k")), {})); }, &message),
            http::HttpException::Kind::TooLarge);
  // The message keeps the path but leaves out the query string key=k.
  EXPECT_EQ(message, S("The answer to GET %1/big is larger than 1048576 bytes.").arg(announced.endpoint()));

  // Of no announced length: cut off once past the limit, long before its end.
  constexpr qint64 kEndless = qint64(512) << 20;
  ThreadedHttpServer endless(LoopbackHttpServer::endless(kEndless));
  EXPECT_EQ(failureOf([&] { wait(client.post(QUrl(endless.endpoint() + S("/query")), {}, "{}")); }),
            http::HttpException::Kind::TooLarge);
  // Allowing 16 times the limit (16 MiB) covers socket buffers filled before the client hung up.
  EXPECT_LT(endless.sent(), 16 * kLimit) << "the answer was taken in far past the limit";

  // Up to the limit is an answer.
  LoopbackHttpServer full(LoopbackHttpServer::respond(200, QByteArray(kLimit, 'x')));
  // Exactly kLimit bytes is accepted, so the limit is inclusive.
  EXPECT_EQ(wait(client.get(QUrl(full.endpoint() + S("/full")), {})).body.size(), kLimit);
}

TEST(HttpClientLimits, AnAnswerThatTricklesInIsGivenUpAtTheOverallDeadline) {
  // The overall deadline is 400 ms. The 5 s passed to the call below is the inactivity deadline,
  // which the trickle keeps resetting.
  http::NetworkHttpClient client(http::NetworkHttpClient::Limits{1 << 20, std::chrono::milliseconds(400)});
  // A byte every 20 ms keeps the inactivity deadline from ever running out.
  LoopbackHttpServer slow(LoopbackHttpServer::trickle(100000, std::chrono::milliseconds(20)));
  QString message;
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(failureOf([&] { wait(client.get(QUrl(slow.endpoint() + S("/doc")), {}, std::chrono::seconds(5))); },
                      &message),
            http::HttpException::Kind::Timeout);
  // The message names the overall 400 ms, not the 5 s passed to the call.
  EXPECT_EQ(message, S("TimeoutException after 400 ms in all: GET %1/doc").arg(slow.endpoint()));
  EXPECT_GT(slow.sent, 0) << "the server was trickling";
  // Not all 100000 bytes arrived; at one byte every 20 ms they would take 2000 s.
  EXPECT_LT(slow.sent, 100000);

  // The inactivity deadline still holds on its own.
  http::NetworkHttpClient patient;
  // Default limits and a 200 ms inactivity deadline, against a server that waits an hour between
  // bytes.
  LoopbackHttpServer silent(LoopbackHttpServer::trickle(10, std::chrono::hours(1)));
  EXPECT_EQ(failureOf([&] { wait(patient.get(QUrl(silent.endpoint() + S("/doc")), {}, std::chrono::milliseconds(200))); },
                      &message),
            http::HttpException::Kind::Timeout);
  EXPECT_EQ(message, S("TimeoutException after 200 ms without progress: GET %1/doc").arg(silent.endpoint()));
}

// The store gives up on such answers with its own errors, and sends a request that
// met a limit only once.
TEST(HttpClientLimits, TheStoreReportsAnAnswerTooLargeOrTooSlow) {
  const struct {
    const char* what;
    LoopbackHttpServer::Answer answer;
    std::chrono::milliseconds overall;
    const char* code;
  } cases[] = {
      {"too large", LoopbackHttpServer::endless(qint64(512) << 20), std::chrono::seconds(60), "resource-exhausted"},
      {"too slow", LoopbackHttpServer::trickle(100000, std::chrono::milliseconds(20)), std::chrono::milliseconds(400),
       "deadline-exceeded"},
  };
  for (const auto& c : cases) {
    // Counted on the server thread and read only after sent() has joined that thread.
    int requests = 0;
    ThreadedHttpServer server([&requests, answer = c.answer](LoopbackHttpServer& s, QTcpSocket* socket,
                                                             const LoopbackHttpServer::Request& r) {
      ++requests;
      answer(s, socket, r);
    });
    store::firestore::FirestoreConfig config;
    config.endpoint = server.endpoint();
    config.projectId = S("p");
    config.deadline = std::chrono::seconds(5);
    // Any retry would follow after 1 ms, so the test stays quick while the request count shows
    // whether the store repeated the request.
    config.retry.initialDelay = config.retry.maxDelay = std::chrono::milliseconds(1);
    store::DocumentStore db(std::make_shared<store::firestore::FirestoreBackend>(
        config, std::make_shared<http::NetworkHttpClient>(
                    http::NetworkHttpClient::Limits{1 << 20, c.overall})));
    try {
      wait(db.collection(S("clubs/A/attendance")).get());
      ADD_FAILURE() << c.what << ": taken";
    } catch (const platform::CloudException& e) {
      // The size overflow maps to resource-exhausted and the overall timeout to deadline-exceeded.
      EXPECT_EQ(e.code(), S(c.code)) << c.what << ": " << e.text().toStdString();
    }
    // Joins the server thread so the request count is final before it is checked.
    server.sent();
    EXPECT_EQ(requests, 1) << c.what;
  }
}

}  // namespace
