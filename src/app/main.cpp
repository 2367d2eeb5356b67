// Start-up: the toolkit first, then the default cloud app, then the root view.
#include <QApplication>
#include <QDir>
#include <QCoroTask>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>

#include "app/app_setup.h"
#include "app/startup_failure.h"
#include "pages/components/session_access.h"
#include "platform/cloud/cloud_app.h"
#include "platform/cloud/data_folder_lock.h"
#include "platform/core/errors.h"
#include "platform/core/file_size_signal.h"
#include "platform/prefs/preferences_store.h"
#include "services/session.h"

Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

// The message of a start-up that cannot go on, or nothing once the root view shows.
QCoro::Task<QString> start(QQmlApplicationEngine& engine) {
  cloud::DeploymentSettings settings;
  try {
    settings = cloud::DeploymentSettings::load();
  } catch (const platform::FormatException& e) {
    // Its message names the file and the fault; the type word is of no use here.
    co_return app::settingsFailureMessage(e.message());
  } catch (const std::exception& e) {
    co_return app::settingsFailureMessage(QString::fromUtf8(e.what()));
  }
  QString failure;
  cloud::CloudApp* cloudApp = nullptr;
  try {
    // Member photos are kept beside the club's data.
    prefs::PreferencesStore::setDefaultFile(QDir(settings.dataFolder).filePath(QStringLiteral("preferences.db")));
    cloudApp = co_await cloud::CloudApp::initializeDefault(settings);
  } catch (const cloud::DataFolderError& e) {
    const QString folder = QDir::toNativeSeparators(e.folder());
    failure = e.kind() == cloud::DataFolderError::Kind::InUse ? app::dataFolderInUseMessage(folder)
                                                              : app::dataFolderNotWritableMessage(folder);
  } catch (const std::exception& e) {
    const QString detail = QString::fromUtf8(e.what());
    failure = settings.backend == cloud::DeploymentSettings::Backend::Embedded
                  ? app::databaseFailureMessage(QDir::toNativeSeparators(settings.databaseFile()), detail)
                  : app::backendFailureMessage(detail);
  }
  if (!failure.isEmpty()) co_return failure;
  // One session for the whole run, there before the first page asks for it.
  pages::attachSession(engine, services::Session::overApp(*cloudApp));
  if (!app::loadRootView(engine)) co_return app::windowFailureMessage();
  co_return QString();
}

// Runs the start-up; on a failure keeps its message and ends the event loop with 1.
// The exit is queued so that it takes effect even when start-up fails before the
// event loop has started.
QCoro::Task<void> run(QQmlApplicationEngine& engine, QString* failure) {
  *failure = co_await start(engine);
  if (!failure->isEmpty())
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

}  // namespace

int main(int argc, char** argv) {
  // A full disk or a file-size limit must fail a save, not end the program.
  platform::ignoreFileSizeLimitSignal();
  QApplication application(argc, argv);
  app::configureApplication();
  QQmlApplicationEngine engine;
  QString failure;
  auto startup = run(engine, &failure);
  int code = application.exec();
  if (!failure.isEmpty()) {
    // Without its data the program cannot run: say why, then end instead of leaving
    // a process without a window.
    qCritical("%s", qPrintable(failure));
    QMessageBox::critical(nullptr, QStringLiteral("Velmaron"), failure);
    code = 1;
  }
  cloud::CloudApp::shutdownAll();
  return code;
}
