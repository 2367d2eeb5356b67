/*
 * Opens only valid http and https URLs with the system handler; any other scheme returns false
 * without launching anything.
 */
#include "platform/system/qt_url_launcher.h"

#include <QDesktopServices>

namespace platform::system {

QCoro::Task<bool> QtUrlLauncher::openUrl(QUrl url) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) co_return false;
  co_return QDesktopServices::openUrl(url);
}

}  // namespace platform::system
