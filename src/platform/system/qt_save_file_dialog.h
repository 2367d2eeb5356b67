#pragma once

#include "platform/system/save_file_dialog.h"

namespace platform::system {

// The native save dialog through QFileDialog, opened in the user's documents folder.
class QtSaveFileDialog : public SaveFileDialog {
 public:
  QCoro::Task<std::optional<QString>> getSavePath(FileTypeGroup group, QString suggestedName) override;
};

}  // namespace platform::system
