#pragma once

#include "platform/core/errors.h"

namespace platform::system {

// A local file could not be read or written. Reads
// "FileSystemException: <message>, path = '<path>' (<reason>)".
class FileSystemException : public AppException {
 public:
  FileSystemException(const QString& message, const QString& path, const QString& reason);
  const QString& path() const noexcept { return m_path; }

 private:
  QString m_path;
};

}  // namespace platform::system
