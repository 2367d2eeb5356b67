#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace archive {

// Collects named entries and encodes them as one ZIP archive in memory. Entries are
// stored deflated, in the order they were added; names are kept as given (UTF-8).
class ZipWriter {
 public:
  // Throws ArchiveError when an entry of that name is already there.
  void addEntry(const QString& name, const QByteArray& bytes);

  bool isEmpty() const { return m_entries.isEmpty(); }

  // The archive's bytes. Throws ArchiveError when libzip fails.
  QByteArray encode() const;

 private:
  struct Entry {
    QString name;
    QByteArray bytes;
  };
  QList<Entry> m_entries;
};

}  // namespace archive
