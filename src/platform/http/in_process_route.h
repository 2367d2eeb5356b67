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

// What a route can hand a caller inside the program besides its answer: the answer's
// content already decoded, in place of the body's text.
class Payload {
 public:
  virtual ~Payload() = default;
};

// An answer with, for callers inside the program, its content as a payload; a route
// that gives a payload leaves the body empty.
struct InProcessAnswer {
  Response response;
  std::shared_ptr<const Payload> payload;
};

// Something that answers HTTP requests inside the program (the embedded store's
// REST interface), so that its callers speak to it as they would to a server.
class Route {
 public:
  virtual ~Route() = default;
  virtual QCoro::Task<Response> handle(Request request) = 0;
  // The same answer, with its content as a payload where the route has one; by
  // default the answer of handle() alone.
  virtual QCoro::Task<InProcessAnswer> handleInProcess(Request request);
};

// An HttpClient whose requests under `origin` ("http://host") go to `route`; any
// other address has no server and fails as an unreachable one would.
class InProcessHttpClient : public HttpClient {
 public:
  InProcessHttpClient(QString origin, std::shared_ptr<Route> route);

  QCoro::Task<Response> get(QUrl url, Headers headers, std::chrono::milliseconds deadline = kDefaultDeadline) override;
  QCoro::Task<Response> post(QUrl url, Headers headers, QByteArray body,
                             std::chrono::milliseconds deadline = kDefaultDeadline) override;

  // A GET whose answer may carry its content decoded (see Route::handleInProcess),
  // for callers that would only parse the body back.
  QCoro::Task<InProcessAnswer> getInProcess(QUrl url, Headers headers);

  const QString& origin() const { return m_origin; }

 private:
  QCoro::Task<Response> send(Request request);
  void checkOrigin(const QUrl& url) const;

  QString m_origin;
  std::shared_ptr<Route> m_route;
};

}  // namespace http
