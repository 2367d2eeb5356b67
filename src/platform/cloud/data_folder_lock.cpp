#include "platform/cloud/data_folder_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace cloud {

DataFolderError::DataFolderError(Kind kind, QString folder)
    : std::runtime_error(kind == Kind::InUse ? "The data folder is in use by another program: " + folder.toStdString()
                                             : "The data folder cannot be written to: " + folder.toStdString()),
      m_kind(kind),
      m_folder(std::move(folder)) {}

DataFolderLock::DataFolderLock(const QString& folder)
    : m_lock(std::make_unique<QLockFile>(QDir(folder).filePath(kFileName))) {
  // A program may run for days: only a lock whose process is gone is stale, never an
  // old one.
  m_lock->setStaleLockTime(0);
  if (m_lock->tryLock(0)) return;
  switch (m_lock->error()) {
    case QLockFile::LockFailedError:
      // A lock left by a crash in a folder that has since become read-only cannot be
      // taken over: the folder is the fault, not another program.
      if (QFileInfo(folder).isWritable()) throw DataFolderError(DataFolderError::Kind::InUse, folder);
      break;
    case QLockFile::NoError:
    case QLockFile::PermissionError:
    case QLockFile::UnknownError:
      break;
  }
  throw DataFolderError(DataFolderError::Kind::NotWritable, folder);
}

DataFolderLock::~DataFolderLock() = default;

}  // namespace cloud
