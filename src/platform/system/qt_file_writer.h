#pragma once

#include "platform/system/file_writer.h"

namespace platform::system {

// Writes through QSaveFile: a temporary file beside the target, renamed over it once
// complete and synced.
class QtFileWriter : public FileWriter {
 public:
  void writeFile(const QString& path, const QByteArray& bytes) override;
};

}  // namespace platform::system
