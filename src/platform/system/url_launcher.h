#pragma once

#include <QCoroTask>
#include <QUrl>

namespace platform::system {

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Opens `url` in the application the system has for it (a browser, a messaging
  // app). False when nothing could open it.
  virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
};

}  // namespace platform::system
