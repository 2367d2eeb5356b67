#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/http/in_process_route.h"

namespace store::embedded {

class EmbeddedStore;

// The embedded store's read-only REST interface, in the paths and JSON of the cloud
// document store's (version 1): GET of a document and paged listing of a collection,
// for the bearer of an identity token that the embedded accounts signed. As the
// cloud's security rules do, an account reads its own profile and, while that profile
// is active, its own club and everything under it; nothing else.
class EmbeddedRestRoute : public http::Route {
 public:
  // `clockMicros`: microseconds since the epoch, for the tokens' expiry (tests move it).
  EmbeddedRestRoute(std::shared_ptr<EmbeddedStore> store, QString projectId,
                    std::function<qint64()> clockMicros = {});

  // Every answer is worked out on the store's worker: the token, the reach and the
  // read in one job, so the calling thread runs no SQL.
  QCoro::Task<http::Response> handle(http::Request request) override;

  static constexpr int kMaxPageSize = 1000;

 private:
  std::shared_ptr<EmbeddedStore> m_store;
  QString m_projectId;
  std::function<qint64()> m_clock;
};

}  // namespace store::embedded
