// Test entry point: a QApplication on the offscreen platform so that coroutines,
// fonts, images and painting behave as they do in the program.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("VelmaronTests"));
  QCoreApplication::setApplicationName(QStringLiteral("velmaron-tests"));
  return RUN_ALL_TESTS();
}
