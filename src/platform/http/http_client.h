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

// A request that got no answer: it stalled past its deadline or the network failed.
class HttpException : public platform::AppException {
 public:
  enum class Kind { Timeout, Network };
  HttpException(Kind kind, const QString& message);
  Kind kind() const noexcept { return m_kind; }

 private:
  Kind m_kind;
};

inline constexpr std::chrono::milliseconds kDefaultDeadline{30000};

// A small HTTP client. A response of any status is returned; only a missing answer throws.
// The deadline is the longest wait for progress: a request fails when neither a byte
// went out nor a byte came in for that long, so that a long answer still arriving
// is never cut off.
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
  NetworkHttpClient();
  ~NetworkHttpClient() override;

  QCoro::Task<Response> get(QUrl url, Headers headers, std::chrono::milliseconds deadline = kDefaultDeadline) override;
  QCoro::Task<Response> post(QUrl url, Headers headers, QByteArray body,
                             std::chrono::milliseconds deadline = kDefaultDeadline) override;

 private:
  QCoro::Task<Response> send(QByteArray verb, QUrl url, Headers headers, QByteArray body,
                             std::chrono::milliseconds deadline);
  std::unique_ptr<QNetworkAccessManager> m_manager;
};

}  // namespace http
