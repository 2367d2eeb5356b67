// The program's start on the large club with a president signed in from an earlier
// run: from the window's first frame to the frame that shows the home page's figure
// cards. Each run is a new process (this benchmark started again as the program),
// so that nothing is warm but the system's file cache, as when the officer opens it.
//   bench_startup [--members=N]
// The child starts as the program's main does; it reports, from its main, the first
// frame, and from the first frame, the figures, then one more statistics read of the
// club (warm) as the floor.
#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>

#include "app/app_setup.h"
#include "app/auth_gate_state.h"
#include "pages/components/session_access.h"
#include "pages/dashboards/club_dashboard_state.h"
#include "large_club_main.h"
#include "platform/cloud/cloud_app.h"
#include "platform/core/file_size_signal.h"
#include "platform/prefs/preferences_store.h"
#include "services/session.h"
#include "services/statistics_service.h"

Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

constexpr double kTargetMs = 300;
const char* const kChildFolder = "VELMARON_STARTUP_BENCH_FOLDER";
const char* const kChildClub = "VELMARON_STARTUP_BENCH_CLUB";

QString g_folder;

// ---- the child: the program's start, watched -------------------------------------

double effectiveOpacity(const QQuickItem* item) {
  double opacity = 1;
  for (; item; item = item->parentItem()) opacity *= item->opacity();
  return opacity;
}

// A figure card drawn whole: there, visible and no longer fading in.
bool figuresShown(QQuickItem* item) {
  if (!item->isVisible()) return false;
  if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("FigureCard")))
    return effectiveOpacity(item) > 0.99;
  const QList<QQuickItem*> children = item->childItems();
  return std::any_of(children.begin(), children.end(), figuresShown);
}

// Every object of type T held by an item of the scene under `item`.
template <typename T>
void collect(QQuickItem* item, QList<T*>& out) {
  out += item->findChildren<T*>(Qt::FindDirectChildrenOnly);
  for (QQuickItem* child : item->childItems()) collect(child, out);
}

template <typename T>
QList<T*> inScene(QQuickWindow* window) {
  QList<T*> out;
  collect(window->contentItem(), out);
  return out;
}

int runChild(int argc, char** argv, QElapsedTimer sinceMain) {
  platform::ignoreFileSizeLimitSignal();
  QApplication application(argc, argv);
  app::configureApplication();
  QQmlApplicationEngine engine;
  const cloud::DeploymentSettings settings =
      cloud::DeploymentSettings::embeddedDefaults(qEnvironmentVariable(kChildFolder));
  prefs::PreferencesStore::setDefaultFile(QDir(settings.dataFolder).filePath(QStringLiteral("preferences.db")));
  try {
    QCoro::waitFor(cloud::CloudApp::initializeDefault(settings));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  pages::attachSession(engine, services::Session::overApp(cloud::CloudApp::instance()));
  if (!app::loadRootView(engine)) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  if (!window) return 1;

  double firstFrameMs = -1;
  QElapsedTimer sinceFirstFrame;
  bool drawingFigures = false;
  double figuresMs = -1;
  // Where the time goes: the session resolved (the shell is being made) and the
  // figures read, from the first frame.
  double resolvedMs = -1;
  double readMs = -1;
  const auto sinceFrame = [&] { return firstFrameMs < 0 ? 0.0 : static_cast<double>(sinceFirstFrame.nsecsElapsed()) / 1e6; };
  for (auto* gate : inScene<app::AuthGateState>(window)) {
    QObject::connect(gate, &app::AuthGateState::viewChanged, gate, [&, gate] {
      if (gate->status() == app::AuthGateState::Status::SignedIn && resolvedMs < 0) resolvedMs = sinceFrame();
    });
  }
  // Checked on the window's thread before each frame; the frame that follows shows them.
  QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
    if (readMs < 0) {
      for (auto* dashboard : inScene<pages::ClubDashboardState>(window))
        if (dashboard->status() == pages::ClubDashboardState::Status::Ready) readMs = sinceFrame();
    }
    if (firstFrameMs >= 0 && figuresMs < 0 && !drawingFigures) drawingFigures = figuresShown(window->contentItem());
  });
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [&] {
        if (firstFrameMs < 0) {
          firstFrameMs = static_cast<double>(sinceMain.nsecsElapsed()) / 1e6;
          sinceFirstFrame.start();
        } else if (drawingFigures && figuresMs < 0) {
          figuresMs = static_cast<double>(sinceFirstFrame.nsecsElapsed()) / 1e6;
          application.exit(0);
        }
      },
      Qt::DirectConnection);
  QTimer::singleShot(60000, &application, [&] { application.exit(2); });
  if (application.exec() != 0) {
    std::fprintf(stderr, "the figures never showed\n");
    return 1;
  }
  // The floor: the dashboard's one read, once the program is warm.
  QElapsedTimer read;
  read.start();
  services::StatisticsService statistics(cloud::CloudApp::instance().firestore());
  QCoro::waitFor(statistics.getClubStatistics(qEnvironmentVariable(kChildClub)));
  const double statisticsMs = static_cast<double>(read.nsecsElapsed()) / 1e6;
  std::printf("startup first_frame_ms=%.2f figures_ms=%.2f statistics_ms=%.2f resolved_ms=%.2f read_ms=%.2f\n",
              firstFrameMs, figuresMs, statisticsMs, resolvedMs, readMs);
  std::fflush(stdout);
  cloud::CloudApp::shutdownAll();
  return 0;
}

// ---- the parent: the club, the officer, the runs ---------------------------------

void BM_StartupFirstFrameToFigures(benchmark::State& state) {
  bench::LargeClub& large = bench::LargeClub::get();
  std::vector<double> figures, firstFrames, statistics, resolvedAt, readAt;
  for (auto _ : state) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildFolder), g_folder);
    env.insert(QString::fromLatin1(kChildClub), large.clubId());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
      state.SkipWithError("the program did not start on the large club");
      return;
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    double frame = 0, shown = 0, read = 0, resolved = 0, ready = 0;
    if (std::sscanf(out.toUtf8().constData(),
                    "startup first_frame_ms=%lf figures_ms=%lf statistics_ms=%lf resolved_ms=%lf read_ms=%lf", &frame,
                    &shown, &read, &resolved, &ready) != 5) {
      state.SkipWithError("the program's timings are missing");
      return;
    }
    figures.push_back(shown);
    firstFrames.push_back(frame);
    statistics.push_back(read);
    resolvedAt.push_back(resolved);
    readAt.push_back(ready);
  }
  state.counters["main_to_first_frame_ms"] = bench::median(firstFrames);
  state.counters["session_resolved_ms"] = bench::median(resolvedAt);
  state.counters["figures_read_ms"] = bench::median(readAt);
  bench::report(state, "start-up: first frame to the figures", large.members(), figures, kTargetMs,
                bench::median(statistics));
}
BENCHMARK(BM_StartupFirstFrameToFigures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceMain;
  sinceMain.start();
  if (qEnvironmentVariableIsSet(kChildFolder)) return runChild(argc, argv, sinceMain);

  QTemporaryDir folder;
  g_folder = folder.path();
  bench::MainOptions options;
  options.prepare = [&folder] {
    QCoreApplication::setOrganizationName(QStringLiteral("Velmaron"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmaron"));
    // The large club's store as the program's database in a data folder, with its
    // president signed in and the session saved, as an earlier run leaves it.
    bench::LargeClub& large = bench::LargeClub::get();
    large.copyStoreTo(folder.path());
    const bench::Officer president{QStringLiteral("president@velmaron.sn"), QStringLiteral("Président Velmaron"),
                                   QStringLiteral("president")};
    QCoro::waitFor(bench::openWithSignedInOfficer(folder.path(), large.clubId(), president));
    // The data folder is the child's alone.
    cloud::CloudApp::shutdownAll();
  };
  return bench::benchmarkMain(argc, argv, options);
}
