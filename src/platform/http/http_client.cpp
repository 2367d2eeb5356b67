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

NetworkHttpClient::NetworkHttpClient() : NetworkHttpClient(Limits{}) {}

NetworkHttpClient::NetworkHttpClient(Limits limits)
    : m_limits(limits), m_manager(std::make_unique<QNetworkAccessManager>()) {
  // A redirect is answered as it came: following it would send the request, its
  // identity token and its body wherever the answer points.
  m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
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
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QPointer<QNetworkReply> reply;
  if (verb == "GET") {
    reply = m_manager->get(request);
  } else {
    reply = m_manager->sendCustomRequest(request, verb, body);
  }
  // Set before the request starts, so that the network layer does not take in much
  // more than the limit ahead of this thread.
  reply->setReadBufferSize(m_limits.maxResponseBytes + 1);
  enum class Stop { None, Stalled, Expired, TooLarge };
  Stop stop = Stop::None;
  // Queued: the abort resumes this coroutine, which ends the timers and the
  // connections below, so not from inside one of their own signals.
  const auto abortFor = [&stop, reply](Stop why) {
    if (stop != Stop::None) return;
    stop = why;
    if (reply) QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
  };
  // Any progress either way restarts the wait.
  QTimer stall;
  stall.setSingleShot(true);
  stall.setInterval(deadline);
  QObject::connect(&stall, &QTimer::timeout, &stall, [&abortFor] { abortFor(Stop::Stalled); });
  QObject::connect(reply.data(), &QNetworkReply::downloadProgress, &stall, qOverload<>(&QTimer::start));
  QObject::connect(reply.data(), &QNetworkReply::uploadProgress, &stall, qOverload<>(&QTimer::start));
  QTimer overall;
  overall.setSingleShot(true);
  overall.setInterval(m_limits.overallDeadline);
  QObject::connect(&overall, &QTimer::timeout, &stall, [&abortFor] { abortFor(Stop::Expired); });
  // The answer is held in memory: it is refused as soon as it is known to be too
  // large, by its announced length or by what has come in so far (after decoding).
  const qint64 maxBytes = m_limits.maxResponseBytes;
  QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, &stall, [&abortFor, reply, maxBytes] {
    bool known = false;
    const qint64 length = reply ? reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known) : 0;
    if (known && length > maxBytes) abortFor(Stop::TooLarge);
  });
  QObject::connect(reply.data(), &QNetworkReply::readyRead, &stall, [&abortFor, reply, maxBytes] {
    if (reply && reply->bytesAvailable() > maxBytes) abortFor(Stop::TooLarge);
  });
  QObject::connect(reply.data(), &QNetworkReply::downloadProgress, &stall, [&abortFor, maxBytes](qint64 received, qint64) {
    if (received > maxBytes) abortFor(Stop::TooLarge);
  });
  stall.start();
  overall.start();
  if (!reply->isFinished()) co_await qCoro(reply.data()).waitForFinished();
  stall.stop();
  overall.stop();
  if (!reply) throw HttpException(HttpException::Kind::Network, QStringLiteral("The request was cancelled."));
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(),
                                                                 [](QNetworkReply* r) { r->deleteLater(); });
  if (stop == Stop::None && reply->bytesAvailable() > maxBytes) stop = Stop::TooLarge;
  // The path only: the query may hold a key.
  const QString target =
      QString::fromLatin1(verb) + u' ' + url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
  switch (stop) {
    case Stop::Stalled:
      throw HttpException(HttpException::Kind::Timeout,
                          QStringLiteral("TimeoutException after %1 ms without progress: %2")
                              .arg(QString::number(deadline.count()), target));
    case Stop::Expired:
      throw HttpException(HttpException::Kind::Timeout, QStringLiteral("TimeoutException after %1 ms in all: %2")
                                                            .arg(QString::number(m_limits.overallDeadline.count()), target));
    case Stop::TooLarge:
      throw HttpException(HttpException::Kind::TooLarge,
                          QStringLiteral("The answer to %1 is larger than %2 bytes.").arg(target, QString::number(maxBytes)));
    case Stop::None:
      break;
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
