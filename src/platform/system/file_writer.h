#pragma once

#include <QByteArray>
#include <QString>

namespace platform::system {

class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // Replaces the file at `path` with `bytes`, flushed to disk before it returns. A
  // failed write leaves the file that was there as it was and throws
  // FileSystemException.
  virtual void writeFile(const QString& path, const QByteArray& bytes) = 0;
};

}  // namespace platform::system
