#pragma once

// A small HTTP server on 127.0.0.1 whose answer to each request is written by the
// test: a whole response, an endless body or one that trickles in.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace testsupport {

class LoopbackHttpServer : public QObject {
 public:
  struct Request {
    QByteArray method, target, body;
    QByteArray head;  // the request line and the headers, as they came
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray header(const QByteArray& name) const {
      for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
      return {};
    }
  };
  // Answers `request` on `socket`; the socket is the server's until it disconnects.
  using Answer = std::function<void(LoopbackHttpServer& server, QTcpSocket* socket, const Request& request)>;

  explicit LoopbackHttpServer(Answer answer) : m_answer(std::move(answer)) {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++connections;
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
          const QByteArray in = socket->readAll();
          received += in.size();
          *buffer += in;
          if (*answered) return;
          if (auto request = parse(*buffer)) {
            *answered = true;
            requests.push_back(*request);
            m_answer(*this, socket, *request);
          }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  // A whole answer, then the connection closes.
  static Answer respond(int status, QByteArray body, QByteArray extraHeaders = {}) {
    return [status, body, extraHeaders](LoopbackHttpServer&, QTcpSocket* socket, const Request&) {
      socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" +
                    extraHeaders + "Content-Length: " + QByteArray::number(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body);
      socket->disconnectFromHost();
    };
  }

  // A redirect to `location`.
  static Answer redirect(int status, QString location) {
    return respond(status, "{}", "Location: " + location.toUtf8() + "\r\n");
  }

  // A chunked body of `total` bytes, 64 KB a millisecond at most (a fast line, not
  // memory speed); `sent` counts what went out before the client hung up.
  static Answer endless(qint64 total) {
    return [total](LoopbackHttpServer& server, QTcpSocket* socket, const Request&) {
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
      const QByteArray chunk(64 * 1024, 'x');
      const QByteArray framed = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
      auto* timer = new QTimer(socket);
      connect(timer, &QTimer::timeout, socket, [&server, socket, timer, total, framed, size = qint64(chunk.size())] {
        if (socket->state() != QAbstractSocket::ConnectedState) return timer->stop();
        // Keeps a little ahead of the client only, so that `sent` tells what it took.
        if (socket->bytesToWrite() > 256 * 1024) return;
        if (server.sent >= total) {
          socket->write("0\r\n\r\n");
          socket->disconnectFromHost();
          return timer->stop();
        }
        socket->write(framed);
        server.sent += size;
      });
      timer->start(1);
    };
  }

  // An answer that announces `length` bytes and sends one every `interval`.
  static Answer trickle(qint64 length, std::chrono::milliseconds interval) {
    return [length, interval](LoopbackHttpServer& server, QTcpSocket* socket, const Request&) {
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(length) + "\r\n\r\n");
      auto* timer = new QTimer(socket);
      connect(timer, &QTimer::timeout, socket, [&server, socket, timer, length] {
        if (server.sent >= length) {
          timer->stop();
          return;
        }
        socket->write(" ");
        ++server.sent;
      });
      timer->start(interval);
    };
  }

  QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

  int connections = 0;
  qint64 received = 0;  // request bytes
  qint64 sent = 0;      // body bytes of the endless and trickling answers
  std::vector<Request> requests;

 private:
  static std::optional<Request> parse(const QByteArray& data) {
    const auto end = data.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    const QList<QByteArray> lines = data.left(end).split('\n');
    Request r;
    r.head = data.left(end);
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
  Answer m_answer;
};

}  // namespace testsupport
