#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace platform::system {

// The one kind of file a save dialog offers: "Document PDF" with the extension "pdf".
struct FileTypeGroup {
  QString label{};
  QString extension{};  // without the dot
};

class SaveFileDialog {
 public:
  virtual ~SaveFileDialog() = default;
  // Asks where to save, offering `group` and proposing `suggestedName`. The chosen
  // path, or none when the user cancelled.
  virtual QCoro::Task<std::optional<QString>> getSavePath(FileTypeGroup group, QString suggestedName) = 0;
};

}  // namespace platform::system
