// The file storage upload against a small loopback HTTP server that checks the request.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "platform/filestorage/file_storage.h"
#include "support/wait.h"

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

// Answers every request with a fixed status and keeps what it received.
class LoopbackServer : public QObject {
 public:
  struct Request {
    QByteArray method, target, body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray header(const QByteArray& name) const {
      for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
      return {};
    }
  };

  LoopbackServer(int status, QByteArray reply) : m_status(status), m_reply(std::move(reply)) {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
          *buffer += socket->readAll();
          if (auto request = parse(*buffer)) {
            requests.push_back(*request);
            const QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) +
                                        " X\r\nContent-Type: application/json\r\nContent-Length: " +
                                        QByteArray::number(m_reply.size()) + "\r\nConnection: close\r\n\r\n" + m_reply;
            socket->write(response);
            socket->disconnectFromHost();
          }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QString endpoint() const { return S("http://127.0.0.1:%1").arg(m_server.serverPort()); }
  std::vector<Request> requests;

 private:
  static std::optional<Request> parse(const QByteArray& data) {
    const auto end = data.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    const QList<QByteArray> lines = data.left(end).split('\n');
    Request r;
    const QList<QByteArray> first = lines[0].trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const auto colon = lines[i].indexOf(':');
      if (colon < 0) continue;
      const QByteArray key = lines[i].left(colon).trimmed(), value = lines[i].mid(colon + 1).trimmed();
      r.headers.append({key, value});
      if (key.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
    }
    if (data.size() < end + 4 + length) return std::nullopt;
    r.body = data.mid(end + 4, length);
    return r;
  }

  QTcpServer m_server;
  int m_status;
  QByteArray m_reply;
};

QCoro::Task<std::optional<QString>> token() { co_return S("id-token-123"); }

filestorage::FirebaseStorageClient clientFor(const LoopbackServer& server) {
  filestorage::FirebaseStorageConfig config;
  config.endpoint = server.endpoint();
  config.bucket = S("demo-velmaron.appspot.com");
  config.deadline = std::chrono::seconds(5);
  config.tokens = token;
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
  LoopbackServer server(200, R"({"name":"x"})");
  auto client = clientFor(server);
  // Bytes that look like the multipart framing must come through untouched.
  const QByteArray bytes("\x1f\x8b\x08\0\r\n--\r\n\xff", 10);
  const QString path = S("clubs/c1/backups/Velmaron_Sauvegarde_1767225600000.vmrbackup");
  testsupport::wait(client.putData(path, bytes, backupMetadata()));

  ASSERT_EQ(server.requests.size(), 1u);
  const auto& r = server.requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/v0/b/demo-velmaron.appspot.com/o?name=clubs%2Fc1%2Fbackups%2FVelmaron_Sauvegarde_1767225600000.vmrbackup");
  EXPECT_EQ(r.header("Authorization"), "Firebase id-token-123");
  EXPECT_EQ(r.header("X-Goog-Upload-Protocol"), "multipart");
  const QByteArray contentType = r.header("Content-Type");
  ASSERT_TRUE(contentType.startsWith("multipart/related; boundary="));
  const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);

  ASSERT_TRUE(r.body.startsWith("--" + boundary + "\r\n"));
  ASSERT_TRUE(r.body.endsWith("\r\n--" + boundary + "--"));
  const QByteArray separator = "\r\n--" + boundary + "\r\n";
  const auto split = r.body.indexOf(separator);
  ASSERT_GT(split, 0);
  const QByteArray metaPart = r.body.mid(2 + boundary.size() + 2, split - (2 + boundary.size() + 2));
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
  EXPECT_EQ(dataPart, "Content-Type: application/gzip\r\n\r\n" + bytes);
}

TEST(FileStorageUpload, RefusalsCarryTheStorageCodes) {
  const std::vector<std::tuple<int, QByteArray, const char*, const char*>> cases = {
      {403, R"({"error":{"code":403,"message":"Permission denied."}})", "unauthorized", "Permission denied."},
      {401, "", "unauthenticated", "The file storage answered 401."},
      {404, "not json", "bucket-not-found", "The file storage answered 404."},
      {500, "{}", "unknown", "The file storage answered 500."},
  };
  for (const auto& [status, reply, code, message] : cases) {
    LoopbackServer server(status, reply);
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
