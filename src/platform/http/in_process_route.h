#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "platform/http/http_client.h"

namespace http {

// A request as an in-process route receives it.
struct Request {
  QByteArray verb;
  QUrl url;
  Headers headers;
  QByteArray body;

  QByteArray header(const QByteArray& name) const;
};

// Something that answers HTTP requests inside the program (the embedded store's
// REST interface), so that its callers speak to it as they would to a server.
class Route {
 public:
  virtual ~Route() = default;
  virtual QCoro::Task<Response> handle(Request request) = 0;
};

// An HttpClient whose requests under `origin` ("http://host") go to `route`; any
// other address has no server and fails as an unreachable one would.
class InProcessHttpClient : public HttpClient {
 public:
  InProcessHttpClient(QString origin, std::shared_ptr<Route> route);

  QCoro::Task<Response> get(QUrl url, Headers headers, std::chrono::milliseconds deadline = kDefaultDeadline) override;
  QCoro::Task<Response> post(QUrl url, Headers headers, QByteArray body,
                             std::chrono::milliseconds deadline = kDefaultDeadline) override;

  const QString& origin() const { return m_origin; }

 private:
  QCoro::Task<Response> send(Request request);

  QString m_origin;
  std::shared_ptr<Route> m_route;
};

}  // namespace http
