#pragma once

#include <QHash>
#include <optional>

#include "platform/system/file_writer.h"

namespace platform::system {

// Test double: keeps written files in memory; fails every write while a failure
// reason is set.
class FakeFileWriter : public FileWriter {
 public:
  void setFailure(std::optional<QString> reason) { m_failure = std::move(reason); }
  const QHash<QString, QByteArray>& files() const { return m_files; }
  int writeCount() const { return m_writeCount; }

  void writeFile(const QString& path, const QByteArray& bytes) override;

 private:
  std::optional<QString> m_failure;
  QHash<QString, QByteArray> m_files;
  int m_writeCount = 0;
};

}  // namespace platform::system
