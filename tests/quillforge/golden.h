#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Compares a part's text with tests/quillforge/golden/<name>. With
// QUILLFORGE_UPDATE_GOLDEN=1 the file is rewritten instead; review the diff before
// committing it.
inline void expectGolden(const QString& name, const QByteArray& actual) {
  const QString path = QStringLiteral(QUILLFORGE_GOLDEN_DIR "/") + name;
  if (qEnvironmentVariableIntValue("QUILLFORGE_UPDATE_GOLDEN") == 1) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(actual);
    return;
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden file " << path.toStdString();
  EXPECT_EQ(actual.toStdString(), file.readAll().toStdString()) << "golden file " << name.toStdString();
}
