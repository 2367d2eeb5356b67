#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/http/in_process_route.h"
#include "platform/store/store_types.h"

namespace store::embedded {

class EmbeddedStore;

// A listing's page as the route hands it to callers inside the program: the
// documents as read, the database's resource name that their names and references
// begin with, and the next page's token (empty on the last page).
struct RestListing : http::Payload {
  QString databaseName;
  std::vector<DocumentSnapshot> documents;
  QString nextPageToken;
};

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

  // Every answer is worked out on one of the store's readers: the token, the reach
  // and the read in one job, so the calling thread runs no SQL.
  QCoro::Task<http::Response> handle(http::Request request) override;
  // The same checks and reads; a listing's page comes as a RestListing, not as text.
  QCoro::Task<http::InProcessAnswer> handleInProcess(http::Request request) override;

  static constexpr int kMaxPageSize = 1000;

 private:
  QCoro::Task<http::InProcessAnswer> answer(http::Request request, bool textBody);

  std::shared_ptr<EmbeddedStore> m_store;
  QString m_projectId;
  std::function<qint64()> m_clock;
};

}  // namespace store::embedded
