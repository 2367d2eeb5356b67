/*
 * Records each URL, then returns the preset result without opening anything.
 */
#include "support/system/fake_url_launcher.h"

namespace platform::system {

QCoro::Task<bool> FakeUrlLauncher::openUrl(QUrl url) {
  m_opened.append(std::move(url));
  co_return bool(m_result);
}

}  // namespace platform::system
