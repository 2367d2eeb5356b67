#pragma once

// An HttpClient that answers from a function and keeps every request, for the
// behaviour of the cloud clients on answers that the emulators never give.
#include <QCoroTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/http/http_client.h"

namespace testsupport {

class FakeHttpClient : public http::HttpClient {
 public:
  struct Request {
    QByteArray verb;
    QUrl url;
    http::Headers headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const {
      for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
      }
      return {};
    }
  };
  // May throw http::HttpException for a request that gets no answer.
  using Handler = std::function<http::Response(const Request&)>;

  explicit FakeHttpClient(Handler handler) : m_handler(std::move(handler)) {}

  static http::Response answer(int status, const std::string& body = "{}") {
    http::Response r;
    r.status = status;
    r.body = QByteArray::fromStdString(body);
    r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=UTF-8")});
    return r;
  }

  QCoro::Task<http::Response> get(QUrl url, http::Headers headers, std::chrono::milliseconds) override {
    return respond({QByteArrayLiteral("GET"), std::move(url), std::move(headers), {}});
  }
  QCoro::Task<http::Response> post(QUrl url, http::Headers headers, QByteArray body,
                                   std::chrono::milliseconds) override {
    return respond({QByteArrayLiteral("POST"), std::move(url), std::move(headers), std::move(body)});
  }

  const std::vector<Request>& requests() const { return m_requests; }
  // The requests whose path ends with `suffix`.
  int count(const QString& suffix) const {
    int n = 0;
    for (const Request& r : m_requests) n += r.url.path().endsWith(suffix) ? 1 : 0;
    return n;
  }
  // Each answer comes after this long, so that calls made together overlap.
  void setLatency(std::chrono::milliseconds latency) { m_latency = latency; }

 private:
  QCoro::Task<http::Response> respond(Request request) {
    m_requests.push_back(request);
    if (m_latency.count() > 0) co_await QCoro::sleepFor(m_latency);
    co_return m_handler(request);
  }

  Handler m_handler;
  std::vector<Request> m_requests;
  std::chrono::milliseconds m_latency{0};
};

}  // namespace testsupport
