#pragma once

#include "platform/system/url_launcher.h"

namespace platform::system {

// QDesktopServices, for web links only: the links are built from stored data, and a
// file or custom-scheme link could start a program.
class QtUrlLauncher : public UrlLauncher {
 public:
  QCoro::Task<bool> openUrl(QUrl url) override;
};

}  // namespace platform::system
