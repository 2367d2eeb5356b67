// Developer tool: renders a QML view of the program to a PNG file.
//   velmaron_screenshot --out page.png [--qml qrc:/Velmaron/SomePage.qml]
//                       [--width 1280] [--height 800] [--wait 800] [--data folder]
// Run it under xvfb-run (tools/screenshot does) so that the Material style renders.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>

#include "app/app_setup.h"
#include "platform/cloud/cloud_app.h"

Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  app::configureApplication();

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file to write."), QStringLiteral("file")});
  parser.addOption({QStringLiteral("qml"), QStringLiteral("QML view to render."), QStringLiteral("url"), app::kRootViewUrl});
  parser.addOption({QStringLiteral("width"), QStringLiteral("Window width."), QStringLiteral("px"), QStringLiteral("1280")});
  parser.addOption({QStringLiteral("height"), QStringLiteral("Window height."), QStringLiteral("px"), QStringLiteral("800")});
  parser.addOption({QStringLiteral("wait"), QStringLiteral("Milliseconds before the capture."), QStringLiteral("ms"),
                    QStringLiteral("800")});
  parser.addOption({QStringLiteral("data"), QStringLiteral("Data folder (default: a new empty one)."), QStringLiteral("folder")});
  parser.process(application);
  if (!parser.isSet(QStringLiteral("out"))) {
    std::fprintf(stderr, "--out is required\n");
    return 2;
  }

  QTemporaryDir scratch;
  const QString data = parser.isSet(QStringLiteral("data")) ? parser.value(QStringLiteral("data")) : scratch.path();
  auto init = cloud::CloudApp::initializeDefault(cloud::DeploymentSettings::embeddedDefaults(data));

  QQmlApplicationEngine engine;
  engine.load(QUrl(parser.value(QStringLiteral("qml"))));
  if (engine.rootObjects().isEmpty()) return 1;
  QObject* root = engine.rootObjects().constFirst();
  auto* window = qobject_cast<QQuickWindow*>(root);
  std::unique_ptr<QQuickWindow> host;
  if (!window) {
    // A page: show it alone in a window of the requested size.
    auto* item = qobject_cast<QQuickItem*>(root);
    if (!item) return 1;
    host = std::make_unique<QQuickWindow>();
    item->setParentItem(host->contentItem());
    QObject::connect(host.get(), &QQuickWindow::widthChanged, item, [item, &host] { item->setWidth(host->width()); });
    QObject::connect(host.get(), &QQuickWindow::heightChanged, item, [item, &host] { item->setHeight(host->height()); });
    window = host.get();
  }
  window->resize(parser.value(QStringLiteral("width")).toInt(), parser.value(QStringLiteral("height")).toInt());
  window->show();

  const QString out = parser.value(QStringLiteral("out"));
  int code = 0;
  QTimer::singleShot(parser.value(QStringLiteral("wait")).toInt(), &application, [&] {
    if (!window->grabWindow().save(out)) code = 1;
    application.quit();
  });
  application.exec();
  cloud::CloudApp::shutdownAll();
  return code;
}
