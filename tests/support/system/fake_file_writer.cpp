/*
 * Keeps written bytes by path, replacing earlier ones; counts every write, failed ones too, which
 * throw FileSystemException instead.
 */
#include "support/system/fake_file_writer.h"

#include "platform/system/file_system_exception.h"

namespace platform::system {

void FakeFileWriter::writeFile(const QString& path, const QByteArray& bytes) {
  ++m_writeCount;
  if (m_failure) throw FileSystemException(QStringLiteral("Cannot open file"), path, *m_failure);
  m_files.insert(path, bytes);
}

}  // namespace platform::system
