// Developer tool: renders a QML view of the program to a PNG file.
//   velmaron_screenshot --out page.png [--qml qrc:/Velmaron/Members/StudentsPage.qml]
//                       [--width 1280] [--height 800] [--wait 800] [--data folder]
//                       [--role president|secretaire|tresorier] [--page Attendance]
// With --role, a demo club and an officer of that role are written to the (new) data
// folder and signed in first, so that the root view opens on that role's shell.
// Run it under xvfb-run (tools/screenshot does) so that the Material style renders.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QEventLoop>
#include <QMetaEnum>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>

#include "app/app_setup.h"
#include "pages/components/session_access.h"
#include "pages/shell/app_shell_page_state.h"
#include "platform/cloud/cloud_app.h"
#include "services/session.h"
#include "services/student_service.h"

Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

// A few members of every kind for the members pages: minors and adults, a black belt
// with its Dan, a grade outside the eleven, guardians with and without a number.
QCoro::Task<void> seedDemoMembers() {
  struct Demo {
    const char* first;
    const char* last;
    QDate born;
    const char* grade;
    const char* kup;
    const char* dan;
    const char* guardian;
    const char* guardianPhone;
  };
  const Demo demos[] = {
      {"Awa", "Diop", QDate(2014, 3, 2), "Jaune", "8e KUP", nullptr, "Ali Diop", "77 111 11 11"},
      {"Moussa", "Fall", QDate(1990, 5, 6), "Jaune", "8e KUP", nullptr, "", ""},
      {"Élodie", "Sow", QDate(2016, 1, 1), "Blanche", "10e KUP", nullptr, "Mariama Sow", "+221 77 222 22 22"},
      {"Ibrahima", "Ndiaye", QDate(1985, 7, 7), "Noire", "", "3e Dan", "", ""},
      {"Fatou", "Kane", QDate(2010, 9, 9), "Verte", "6e KUP", nullptr, "Oumar Kane", "775555555"},
      {"Cheikh", "Ba", QDate(2000, 2, 2), "Orange", "10e KUP", nullptr, "", ""},
  };
  services::StudentService service(cloud::CloudApp::instance().firestore());
  for (const Demo& d : demos) {
    models::Student s;
    s.clubId = QStringLiteral("demo");
    s.firstName = QString::fromUtf8(d.first);
    s.lastName = QString::fromUtf8(d.last);
    s.gender = QStringLiteral("Masculin");
    s.birthDate = models::LocalDateTime(QDateTime(d.born, QTime(0, 0)));
    s.createdAt = models::LocalDateTime(QDateTime(QDate(2025, 9, 15), QTime(10, 0)));
    s.grade = QString::fromUtf8(d.grade);
    s.kup = QString::fromUtf8(d.kup);
    if (d.dan) s.dan = QString::fromUtf8(d.dan);
    s.guardianName = QString::fromUtf8(d.guardian);
    s.guardianPhone = QString::fromUtf8(d.guardianPhone);
    s.phone = QStringLiteral("77 000 00 00");
    s.address = QStringLiteral("Dakar");
    co_await service.createStudent(s);
  }
}

// A demo club with one officer of `role`, signed in.
QCoro::Task<void> seedDemoClub(QString role) {
  cloud::CloudApp& app = cloud::CloudApp::instance();
  const auth::UserCredential credential = co_await app.auth().createUserWithEmailAndPassword(
      QStringLiteral("demo@velmaron.sn"), QStringLiteral("demo-velmaron"));
  const QString uid = credential.user->uid;
  store::DocumentStore firestore = app.firestore();
  // Built apart from the co_await lines: GCC cannot take braced lists of string
  // literals inside a coroutine's awaited expression.
  store::Map club;
  club.insert(QStringLiteral("name"), QStringLiteral("Dojang Velmaron"));
  club.insert(QStringLiteral("presidentId"), uid);
  club.insert(QStringLiteral("createdAt"), QStringLiteral("2026-01-05T10:00:00.000"));
  club.insert(QStringLiteral("active"), true);
  store::Map profile;
  profile.insert(QStringLiteral("uid"), uid);
  profile.insert(QStringLiteral("clubId"), QStringLiteral("demo"));
  profile.insert(QStringLiteral("email"), QStringLiteral("demo@velmaron.sn"));
  profile.insert(QStringLiteral("displayName"), QStringLiteral("Awa Diop"));
  profile.insert(QStringLiteral("phone"), QStringLiteral("770000000"));
  profile.insert(QStringLiteral("role"), role);
  profile.insert(QStringLiteral("active"), true);
  co_await firestore.doc(QStringLiteral("clubs/demo")).set(club);
  co_await firestore.doc(QStringLiteral("users/") + uid).set(profile);
  co_await seedDemoMembers();
}

// Makes the default app over `data`, seeds it for `role` when one is given, and
// returns whether all went well.
QCoro::Task<bool> prepare(QString data, QString role) {
  try {
    co_await cloud::CloudApp::initializeDefault(cloud::DeploymentSettings::embeddedDefaults(data));
    if (!role.isEmpty()) co_await seedDemoClub(role);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    co_return false;
  }
  co_return true;
}

}  // namespace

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
  parser.addOption({QStringLiteral("role"), QStringLiteral("Sign in a demo officer of this role first."),
                    QStringLiteral("role")});
  parser.addOption({QStringLiteral("page"),
                    QStringLiteral("With --role: the route of the rail entry to open before the capture (Attendance, Finance...)."),
                    QStringLiteral("route")});
  parser.process(application);
  if (!parser.isSet(QStringLiteral("out"))) {
    std::fprintf(stderr, "--out is required\n");
    return 2;
  }

  QTemporaryDir scratch;
  const QString data = parser.isSet(QStringLiteral("data")) ? parser.value(QStringLiteral("data")) : scratch.path();
  bool prepared = false;
  bool done = false;
  auto init = [](QString data, QString role, bool* ok, bool* finished) -> QCoro::Task<void> {
    *ok = co_await prepare(data, role);
    *finished = true;
  }(data, parser.value(QStringLiteral("role")), &prepared, &done);
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (!prepared) return 1;

  QQmlApplicationEngine engine;
  pages::attachSession(engine, services::Session::overApp(cloud::CloudApp::instance()));
  app::addModuleImportPath(engine);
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
  if (parser.isSet(QStringLiteral("page"))) {
    // Rail entries are found by their route, not by their text.
    const QMetaEnum routes = QMetaEnum::fromType<pages::Route>();
    bool known = false;
    const int value = routes.keyToValue(parser.value(QStringLiteral("page")).toUtf8().constData(), &known);
    if (!known) {
      std::fprintf(stderr, "No route named %s\n", qPrintable(parser.value(QStringLiteral("page"))));
      return 2;
    }
    const auto route = static_cast<pages::Route>(value);
    // The shell appears once the session is resolved: look for it until it is there.
    auto* poll = new QTimer(&application);
    QObject::connect(poll, &QTimer::timeout, &application, [root, poll, route] {
      auto* shell = root->findChild<pages::AppShellPageState*>();
      if (!shell) return;
      poll->stop();
      const auto items = shell->items();
      bool found = false;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].route != route) continue;
        shell->select(static_cast<int>(i));
        found = true;
      }
      if (!found) std::fprintf(stderr, "The rail of this role has no entry for that route\n");
    });
    poll->start(50);
  }
  QTimer::singleShot(parser.value(QStringLiteral("wait")).toInt(), &application, [&] {
    if (!window->grabWindow().save(out)) code = 1;
    application.quit();
  });
  application.exec();
  cloud::CloudApp::shutdownAll();
  return code;
}
