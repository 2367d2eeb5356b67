/*
 * Builds the exception message from the message, the path and an optional reason, and keeps the
 * path for callers to read.
 */
#include "platform/system/file_system_exception.h"

namespace platform::system {

static QString describe(const QString& message, const QString& path, const QString& reason) {
  QString text = QStringLiteral("FileSystemException: %1, path = '%2'").arg(message, path);
  // An empty reason leaves out the parenthesised part.
  if (!reason.isEmpty()) text += QStringLiteral(" (%1)").arg(reason);
  return text;
}

FileSystemException::FileSystemException(const QString& message, const QString& path, const QString& reason)
    : AppException(describe(message, path, reason)), m_path(path) {}

}  // namespace platform::system
