// Start-up: the toolkit first, then the default cloud app, then the root view.
#include <QApplication>
#include <QDir>
#include <QCoroTask>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>

#include "app/app_setup.h"
#include "platform/cloud/cloud_app.h"
#include "platform/core/errors.h"
#include "platform/prefs/preferences_store.h"

Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

QCoro::Task<void> start(QQmlApplicationEngine& engine) {
  QString failure;
  try {
    const cloud::DeploymentSettings settings = cloud::DeploymentSettings::load();
    // Member photos are kept beside the club's data.
    prefs::PreferencesStore::setDefaultFile(QDir(settings.dataFolder).filePath(QStringLiteral("preferences.db")));
    co_await cloud::CloudApp::initializeDefault(settings);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!failure.isEmpty()) {
    // Without its data the program cannot run: say why instead of an empty window.
    QMessageBox::critical(nullptr, QStringLiteral("Velmaron"),
                          QStringLiteral("Velmaron n’a pas pu démarrer :\n%1").arg(failure));
    QCoreApplication::exit(1);
    co_return;
  }
  if (!app::loadRootView(engine)) QCoreApplication::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  app::configureApplication();
  QQmlApplicationEngine engine;
  auto startup = start(engine);
  const int code = application.exec();
  cloud::CloudApp::shutdownAll();
  return code;
}
