#pragma once

#include <QTemporaryDir>

#include "support/qt_printers.h"
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString path(const QString& name = {}) const {
    return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
  }

 private:
  QTemporaryDir m_dir;
};

}  // namespace testsupport
