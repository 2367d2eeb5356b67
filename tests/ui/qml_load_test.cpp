// Every QML view of the modules loads without a single QML warning.
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include "app/app_setup.h"
#include "pages/components/route.h"
#include "pages/components/session_access.h"
#include "support/session_fixture.h"

Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

// A plain function is installed as the message handler, so what it collects lives in a global;
// SetUp and each view clear it.
QStringList g_messages;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // Debug and info output is ignored; warnings, critical and fatal messages count as failures.
  if (type != QtDebugMsg && type != QtInfoMsg) g_messages << message;
}

class QmlLoadTest : public testsupport::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    app::configureApplication();
    g_messages.clear();
    // The previous handler is kept so that TearDown can put it back.
    m_previous = qInstallMessageHandler(collect);
  }
  void TearDown() override {
    qInstallMessageHandler(m_previous);
    SessionTest::TearDown();
  }
  QtMessageHandler m_previous = nullptr;
};

TEST_F(QmlLoadTest, EveryViewLoadsWithoutWarnings) {
  QStringList views;
  // The module's resource tree is walked recursively, and only .qml files are kept.
  QDirIterator it(QStringLiteral(":/Velmaron"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) views << it.next();
  views.sort();
  // This guards against an empty or misplaced resource tree, in which the loop below would pass on
  // nothing.
  ASSERT_TRUE(views.contains(QStringLiteral(":/Velmaron/VelmaronApp.qml")));
  // The page folders' modules lie below the root module's folder, and are read too.
  for (const pages::RouteView& route : pages::routeTable())
    ASSERT_TRUE(views.contains(QStringLiteral(":") + pages::urlOf(route.route).path())) << route.file;

  for (const QString& view : views) {
    g_messages.clear();
    // Each view gets a fresh engine with the session attached, so no state from one view reaches
    // the next.
    QQmlEngine engine;
    app::addModuleImportPath(engine);
    pages::attachSession(engine, session());
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + view));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << view.toStdString() << ": " << component.errorString().toStdString();
    // Items are given a window and a 1280x800 size, so bindings that depend on a parent or on size
    // are evaluated.
    if (auto* item = qobject_cast<QQuickItem*>(object.get())) {
      QQuickWindow host;
      item->setParentItem(host.contentItem());
      item->setSize({1280, 800});
    }
    // Five event passes let queued work such as deferred bindings run and report.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // The object is destroyed before the check, so messages raised while it is torn down are
    // counted too.
    object.reset();
    EXPECT_TRUE(g_messages.isEmpty()) << view.toStdString() << ": " << g_messages.join(u'\n').toStdString();
  }
}

// Every route leads to a view of the modules that compiles.
TEST_F(QmlLoadTest, EveryRouteUrlLoads) {
  for (const pages::RouteView& route : pages::routeTable()) {
    const QUrl url = pages::urlOf(route.route);
    SCOPED_TRACE(url.toString().toStdString());
    // The qrc URL's path with ":" in front is the resource path that QFile reads.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":") + url.path()));
    QQmlEngine engine;
    app::addModuleImportPath(engine);
    QQmlComponent component(&engine, url);
    // isReady only checks that the view compiles; nothing is created.
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
  }
}

TEST_F(QmlLoadTest, RootViewIsTheVelmaronWindow) {
  QQmlApplicationEngine engine;
  ASSERT_TRUE(app::loadRootView(engine));
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title(), QStringLiteral("Velmaron"));
  // The locale and the font are process-wide values, set by the application setup done in SetUp or
  // while loading the root view.
  EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
  EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("Roboto"));
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(u'\n').toStdString();
}

}  // namespace
