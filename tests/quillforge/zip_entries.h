#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Reads an archive back with libzip itself, independently of the writer under test.
struct ZipEntry {
  QString name;
  QByteArray bytes;
  int compressionMethod = -1;
};

// The entries in archive order; an unreadable archive fails the current test and
// gives nothing.
QList<ZipEntry> readZipEntries(const QByteArray& archive);
