// The file storage upload against a small loopback HTTP server that checks the request.
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "platform/filestorage/file_storage.h"
#include "support/loopback_http_server.h"
#include "support/wait.h"

namespace {

// Shorthand for a QString built from a UTF-8 literal.
QString S(const char* text) { return QString::fromUtf8(text); }

using testsupport::LoopbackHttpServer;

// Token source for the client. It yields the same id token every time, and the test expects that
// token back in the Authorization header.
QCoro::Task<std::optional<QString>> token() { co_return S("id-token-123"); }

filestorage::FirebaseStorageClient clientFor(const LoopbackHttpServer& server) {
  filestorage::FirebaseStorageConfig config;
  config.endpoint = server.endpoint();
  config.bucket = S("demo-velmaron.appspot.com");
  config.deadline = std::chrono::seconds(5);
  config.tokens = token;
  // A real network client aimed at the loopback server, so the request is encoded and sent exactly
  // as in production.
  return filestorage::FirebaseStorageClient(config, std::make_shared<http::NetworkHttpClient>());
}

filestorage::UploadMetadata backupMetadata() {
  filestorage::UploadMetadata m;
  m.contentType = S("application/gzip");
  m.customMetadata = {{S("clubId"), S("c1")}, {S("userId"), S("u1")}, {S("format"), S("Velmaron Backup")},
                      {S("formatVersion"), S("1")}};
  return m;
}

TEST(FileStorageUpload, SendsOneMultipartRequestWithMetadataBytesAndToken) {
  // Every request gets 200 with a small JSON body, and the server records each request for
  // inspection.
  LoopbackHttpServer server(LoopbackHttpServer::respond(200, R"({"name":"x"})"));
  auto client = clientFor(server);
  // Bytes that look like the multipart framing must come through untouched.
  const QByteArray bytes("\x1f\x8b\x08\0\r\n--\r\n\xff", 10);
  const QString path = S("clubs/c1/backups/Velmaron_Sauvegarde_1767225600000.vmrbackup");
  testsupport::wait(client.putData(path, bytes, backupMetadata()));

  ASSERT_EQ(server.requests.size(), 1u);
  const auto& r = server.requests[0];
  EXPECT_EQ(r.method, "POST");
  // The object path is percent-encoded into the name parameter, with each slash becoming %2F.
  EXPECT_EQ(r.target, "/v0/b/demo-velmaron.appspot.com/o?name=clubs%2Fc1%2Fbackups%2FVelmaron_Sauvegarde_1767225600000.vmrbackup");
  EXPECT_EQ(r.header("Authorization"), "Firebase id-token-123");
  EXPECT_EQ(r.header("X-Goog-Upload-Protocol"), "multipart");
  const QByteArray contentType = r.header("Content-Type");
  ASSERT_TRUE(contentType.startsWith("multipart/related; boundary="));
  // The boundary is everything after the first '=' of the Content-Type.
  const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);

  ASSERT_TRUE(r.body.startsWith("--" + boundary + "\r\n"));
  ASSERT_TRUE(r.body.endsWith("\r\n--" + boundary + "--"));
  const QByteArray separator = "\r\n--" + boundary + "\r\n";
  const auto split = r.body.indexOf(separator);
  ASSERT_GT(split, 0);
  // The metadata part starts after "--", the boundary and CRLF (2 + boundary + 2 bytes) and runs
  // up to the separator.
  const QByteArray metaPart = r.body.mid(2 + boundary.size() + 2, split - (2 + boundary.size() + 2));
  // The data part ends before the closing CRLF, "--", boundary and "--", which is boundary + 6
  // bytes. With a 16-byte boundary, the last 22 bytes are dropped.
  const QByteArray dataPart = r.body.mid(split + separator.size(),
                                         r.body.size() - (split + separator.size()) - (boundary.size() + 6));
  ASSERT_TRUE(metaPart.startsWith("Content-Type: application/json; charset=utf-8\r\n\r\n"));
  const QJsonObject meta = QJsonDocument::fromJson(metaPart.mid(metaPart.indexOf("\r\n\r\n") + 4)).object();
  EXPECT_EQ(meta.value(S("name")).toString(), path);
  EXPECT_EQ(meta.value(S("contentType")).toString(), S("application/gzip"));
  const QJsonObject custom = meta.value(S("metadata")).toObject();
  EXPECT_EQ(custom.value(S("clubId")).toString(), S("c1"));
  EXPECT_EQ(custom.value(S("userId")).toString(), S("u1"));
  EXPECT_EQ(custom.value(S("format")).toString(), S("Velmaron Backup"));
  EXPECT_EQ(custom.value(S("formatVersion")).toString(), S("1"));
  // An exact byte comparison shows that the data's own CRLF and dashes were neither escaped nor
  // trimmed.
  EXPECT_EQ(dataPart, "Content-Type: application/gzip\r\n\r\n" + bytes);
}

TEST(FileStorageUpload, RefusalsCarryTheStorageCodes) {
  // Each case gives the status, reply body, expected code and expected message. Only a JSON error
  // body supplies its own message; otherwise the status is quoted.
  const std::vector<std::tuple<int, QByteArray, const char*, const char*>> cases = {
      {403, R"({"error":{"code":403,"message":"Permission denied."}})", "unauthorized", "Permission denied."},
      {401, "", "unauthenticated", "The file storage answered 401."},
      {404, "not json", "bucket-not-found", "The file storage answered 404."},
      {500, "{}", "unknown", "The file storage answered 500."},
  };
  // A fresh server for each case, so each client sees only its own status.
  for (const auto& [status, reply, code, message] : cases) {
    LoopbackHttpServer server(LoopbackHttpServer::respond(status, reply));
    auto client = clientFor(server);
    try {
      testsupport::wait(client.putData(S("clubs/c1/backups/x"), "x", backupMetadata()));
      ADD_FAILURE() << "status " << status << " was taken for a success";
    } catch (const platform::CloudException& e) {
      EXPECT_EQ(e.service(), S("storage"));
      EXPECT_EQ(e.code(), S(code)) << status;
      EXPECT_EQ(e.message(), S(message)) << status;
    }
  }
}

TEST(FileStorageUpload, AServerThatIsNotThereIsAnError) {
  filestorage::FirebaseStorageConfig config;
  // Nothing listens on port 1 here, so the connection fails and the failure is reported with the
  // unknown code.
  config.endpoint = S("http://127.0.0.1:1");
  config.bucket = S("b");
  config.deadline = std::chrono::seconds(5);
  filestorage::FirebaseStorageClient client(config, std::make_shared<http::NetworkHttpClient>());
  try {
    testsupport::wait(client.putData(S("a"), "x", {}));
    ADD_FAILURE() << "no server, no success";
  } catch (const platform::CloudException& e) {
    EXPECT_EQ(e.code(), S("unknown"));
  }
}

}  // namespace
