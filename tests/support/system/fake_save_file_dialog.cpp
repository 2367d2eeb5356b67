/*
 * Records each request's file type group and suggested name, then returns a copy of the preset
 * path or cancellation.
 */
#include "support/system/fake_save_file_dialog.h"

namespace platform::system {

QCoro::Task<std::optional<QString>> FakeSaveFileDialog::getSavePath(FileTypeGroup group, QString suggestedName) {
  m_requests.append(Request{std::move(group), std::move(suggestedName)});
  co_return std::optional<QString>(m_answer);
}

}  // namespace platform::system
