/*
 * Sends HTTP calls to an in-process Route instead of the network. InProcessHttpClient first checks
 * that the URL's origin matches the one it was built with. It then hands a Request to the route's
 * handle(), or to handleInProcess() for getInProcess. A mismatched origin throws a Network
 * HttpException before the route is reached, so callers see an unreachable server.
 */
#include "platform/http/in_process_route.h"

namespace http {

QByteArray Request::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    // Names compare case-insensitively, as HTTP header names do; the first match wins, and a
    // missing header gives an empty array.
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

InProcessHttpClient::InProcessHttpClient(QString origin, std::shared_ptr<Route> route)
    : m_origin(std::move(origin)), m_route(std::move(route)) {
  while (m_origin.endsWith(u'/')) m_origin.chop(1);
}

// The deadline is not applied: the route's work cannot be cut short, and it never
// waits on anything but the local store.
QCoro::Task<Response> InProcessHttpClient::get(QUrl url, Headers headers, std::chrono::milliseconds) {
  return send({QByteArrayLiteral("GET"), std::move(url), std::move(headers), {}});
}

QCoro::Task<Response> InProcessHttpClient::post(QUrl url, Headers headers, QByteArray body, std::chrono::milliseconds) {
  return send({QByteArrayLiteral("POST"), std::move(url), std::move(headers), std::move(body)});
}

QCoro::Task<InProcessAnswer> Route::handleInProcess(Request request) {
  Response response = co_await handle(std::move(request));
  // The default route has no decoded content, so the payload stays null and callers fall back to
  // the body.
  co_return InProcessAnswer{std::move(response), nullptr};
}

void InProcessHttpClient::checkOrigin(const QUrl& url) const {
  const QString origin =
      url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
  if (origin.compare(m_origin, Qt::CaseInsensitive) != 0) {
    throw HttpException(HttpException::Kind::Network,
                        QStringLiteral("Network error: no server answers at %1").arg(origin));
  }
}

QCoro::Task<Response> InProcessHttpClient::send(Request request) {
  checkOrigin(request.url);
  co_return co_await m_route->handle(std::move(request));
}

QCoro::Task<InProcessAnswer> InProcessHttpClient::getInProcess(QUrl url, Headers headers) {
  checkOrigin(url);
  Request request{QByteArrayLiteral("GET"), std::move(url), std::move(headers), {}};
  co_return co_await m_route->handleInProcess(std::move(request));
}

}  // namespace http
