#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

class QLockFile;

namespace cloud {

// Why the embedded back end cannot take its data folder.
class DataFolderError : public std::runtime_error {
 public:
  enum class Kind {
    // Another running program holds the folder.
    InUse,
    // Nothing can be written in the folder (read-only, another user's, missing and
    // not creatable).
    NotWritable,
  };
  DataFolderError(Kind kind, QString folder);
  Kind kind() const { return m_kind; }
  const QString& folder() const { return m_folder; }

 private:
  Kind m_kind;
  QString m_folder;
};

// The data folder held by one program at a time: two programs writing the same
// database would each believe its own reads (attendance saved twice, transactions
// giving up on each other). The lock is a file that names its process, so a lock
// left by a program that crashed is taken over instead of blocking the folder.
class DataFolderLock {
 public:
  static inline const QString kFileName = QStringLiteral("velmaron.lock");

  // Takes the folder (which must exist); throws DataFolderError.
  explicit DataFolderLock(const QString& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  std::unique_ptr<QLockFile> m_lock;
};

}  // namespace cloud
