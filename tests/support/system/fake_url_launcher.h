#pragma once

#include <QList>

#include "platform/system/url_launcher.h"

namespace platform::system {

// Test double: records the links and answers with a preset result.
class FakeUrlLauncher : public UrlLauncher {
 public:
  void setResult(bool opened) { m_result = opened; }
  const QList<QUrl>& opened() const { return m_opened; }

  QCoro::Task<bool> openUrl(QUrl url) override;

 private:
  bool m_result = true;
  QList<QUrl> m_opened;
};

}  // namespace platform::system
