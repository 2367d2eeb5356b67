/*
 * Writes a whole byte array to a path through QSaveFile, and throws FileSystemException when
 * opening, writing or committing fails.
 */
#include "platform/system/qt_file_writer.h"

#include <QSaveFile>

#include "platform/system/file_system_exception.h"

namespace platform::system {

void QtFileWriter::writeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw FileSystemException(QStringLiteral("Cannot open file"), path, file.errorString());
  }
  if (file.write(bytes) != bytes.size()) {
    // The reason is read before cancelWriting so that the exception carries the write's own error
    // text.
    const QString reason = file.errorString();
    file.cancelWriting();
    throw FileSystemException(QStringLiteral("Cannot write file"), path, reason);
  }
  if (!file.commit()) {
    throw FileSystemException(QStringLiteral("Cannot write file"), path, file.errorString());
  }
}

}  // namespace platform::system
