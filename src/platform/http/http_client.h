#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

#include "platform/core/errors.h"

class QNetworkAccessManager;

namespace http {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Response {
  int status = 0;
  QByteArray body;
  Headers headers;

  bool isSuccess() const { return status >= 200 && status < 300; }
  QByteArray header(const QByteArray& name) const;
  // The body as text in the character set its content type declares (UTF-8 otherwise).
  QString text() const;
};

// A request that got no usable answer: it stalled or ran past its deadline, the
// network failed, or the answer grew past the size limit.
class HttpException : public platform::AppException {
 public:
  enum class Kind { Timeout, Network, TooLarge };
  HttpException(Kind kind, const QString& message);
  Kind kind() const noexcept { return m_kind; }

 private:
  Kind m_kind;
};

inline constexpr std::chrono::milliseconds kDefaultDeadline{30000};

// A small HTTP client. A response of any status is returned; only a missing answer throws.
// No redirect is followed: a 3xx comes back as it is, and is no success, so that the
// request (and its identity token) never goes to another host.
// The deadline is the longest wait for progress: a request fails when neither a byte
// went out nor a byte came in for that long. Besides it, each request has an overall
// deadline and each answer a size limit (see NetworkHttpClient::Limits).
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual QCoro::Task<Response> get(QUrl url, Headers headers, std::chrono::milliseconds deadline = kDefaultDeadline) = 0;
  virtual QCoro::Task<Response> post(QUrl url, Headers headers, QByteArray body,
                                     std::chrono::milliseconds deadline = kDefaultDeadline) = 0;
};

// HttpClient over QNetworkAccessManager; lives on the thread that made it.
class NetworkHttpClient : public HttpClient {
 public:
  struct Limits {
    // Far above the largest answer the program gets (a whole collection of the
    // largest club in one query answer is below 200 MB), so that only a faulty or
    // hostile server meets it; checked while the answer arrives.
    qint64 maxResponseBytes = qint64(256) << 20;
    // The longest a request may take in all, however steadily its bytes come (a
    // large backup upload on a slow line included).
    std::chrono::milliseconds overallDeadline = std::chrono::minutes(20);
  };

  NetworkHttpClient();
  explicit NetworkHttpClient(Limits limits);
  ~NetworkHttpClient() override;

  QCoro::Task<Response> get(QUrl url, Headers headers, std::chrono::milliseconds deadline = kDefaultDeadline) override;
  QCoro::Task<Response> post(QUrl url, Headers headers, QByteArray body,
                             std::chrono::milliseconds deadline = kDefaultDeadline) override;

 private:
  QCoro::Task<Response> send(QByteArray verb, QUrl url, Headers headers, QByteArray body,
                             std::chrono::milliseconds deadline);
  Limits m_limits;
  std::unique_ptr<QNetworkAccessManager> m_manager;
};

}  // namespace http
