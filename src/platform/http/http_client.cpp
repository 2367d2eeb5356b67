#include "platform/http/http_client.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QCoroNetworkReply>

namespace http {

QByteArray Response::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

QString Response::text() const {
  static const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
  const auto match = charsetPattern.match(QString::fromLatin1(header("Content-Type")));
  if (match.hasMatch()) {
    QStringDecoder decoder(match.captured(1).toUtf8().constData());
    if (decoder.isValid()) return decoder.decode(body);
  }
  return QString::fromUtf8(body);
}

HttpException::HttpException(Kind kind, const QString& message) : platform::AppException(message), m_kind(kind) {}

NetworkHttpClient::NetworkHttpClient() : m_manager(std::make_unique<QNetworkAccessManager>()) {
  m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetworkHttpClient::~NetworkHttpClient() = default;

QCoro::Task<Response> NetworkHttpClient::get(QUrl url, Headers headers, std::chrono::milliseconds deadline) {
  return send(QByteArrayLiteral("GET"), std::move(url), std::move(headers), {}, deadline);
}

QCoro::Task<Response> NetworkHttpClient::post(QUrl url, Headers headers, QByteArray body,
                                              std::chrono::milliseconds deadline) {
  return send(QByteArrayLiteral("POST"), std::move(url), std::move(headers), std::move(body), deadline);
}

QCoro::Task<Response> NetworkHttpClient::send(QByteArray verb, QUrl url, Headers headers, QByteArray body,
                                              std::chrono::milliseconds deadline) {
  QNetworkRequest request(url);
  for (const auto& [key, value] : headers) request.setRawHeader(key, value);
  QPointer<QNetworkReply> reply;
  if (verb == "GET") {
    reply = m_manager->get(request);
  } else {
    reply = m_manager->sendCustomRequest(request, verb, body);
  }
  // Any progress either way restarts the wait.
  bool stalled = false;
  QTimer stall;
  stall.setSingleShot(true);
  stall.setInterval(deadline);
  QObject::connect(&stall, &QTimer::timeout, reply.data(), [&stalled, reply] {
    stalled = true;
    // Queued: the abort resumes this coroutine, which ends the timer, so not from
    // inside the timer's own signal.
    if (reply) QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
  });
  QObject::connect(reply.data(), &QNetworkReply::downloadProgress, &stall, qOverload<>(&QTimer::start));
  QObject::connect(reply.data(), &QNetworkReply::uploadProgress, &stall, qOverload<>(&QTimer::start));
  stall.start();
  if (!reply->isFinished()) co_await qCoro(reply.data()).waitForFinished();
  stall.stop();
  if (!reply) throw HttpException(HttpException::Kind::Network, QStringLiteral("The request was cancelled."));
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(),
                                                                 [](QNetworkReply* r) { r->deleteLater(); });
  if (stalled) {
    // The path only: the query may hold a key.
    throw HttpException(HttpException::Kind::Timeout,
                        QStringLiteral("TimeoutException after %1 ms without progress: %2 %3")
                            .arg(deadline.count())
                            .arg(QString::fromLatin1(verb), url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    throw HttpException(HttpException::Kind::Network,
                        QStringLiteral("Network error: %1").arg(reply->errorString()));
  }
  Response response;
  response.status = status.toInt();
  response.body = reply->readAll();
  for (const auto& pair : reply->rawHeaderPairs()) response.headers.append(pair);
  co_return response;
}

}  // namespace http
